#pragma once
// The squad AI of the mission scene: the registry, the navigation mesh, the companion beside the
// player and, in each mission's level content, the soldiers the mission needs killed.
#include <cstdint>

#include "core/mission_table.h"
#include "platform/base/math.h"

namespace eng {
class GameObject;
}
namespace kit {
class SceneMaker;
}

namespace mission_soldiers {

// Enemies of mission `mission` (the kills it needs), as its row of the mission table says; 0
// outside the table.
int enemiesFor(int mission);
// Missions laid out in rows with this many soldiers or more get a command post that sends them
// flanking.
inline constexpr int kSquadPostSoldiers = 4;
// The squad AI's sight lines: everything solid but the characters, the player's body, shells,
// water and what ignores ray casts. Cover nodes test with it too.
uint32_t sightMask();
// Where soldier `index` (from 0) of a mission laid out as `layout` starts, relative to the spawn
// point's floor.
eng::Vec3 soldierOffset(mission_table::SoldierLayout layout, int index);

// The registry ("AI Controller") and the scene's navigation mesh; made before any target.
void buildSquadWorld(kit::SceneMaker& m);
// The companion "CompanionAi", inactive until the mission starts; tagged "Player1".
void buildCompanion(kit::SceneMaker& m);
// The mission's soldiers "Enemy 1", "Enemy 2", ... (as many as its row of the mission table
// says) inside its `Levels` container, on the storey of its spawn point, facing it, their guns
// tuned for the mission, standing as its soldier layout has them; laid out in rows and four or
// more, with a command post "Command Post" with two flanking routes and two suppressing
// positions, Enemy 1 its captain. Nothing for a mission outside the table.
void placeMissionSoldiers(kit::SceneMaker& m, eng::GameObject& level, int mission);
// Makes the player's root a target of the squad AI.
void makePlayerTarget(eng::GameObject& playerRoot);
// In a story mission the soldiers go for the player before his companion: his target weighs
// this much more when they choose.
inline constexpr float kStoryPlayerPriority = 10;
void makeStoryPlayerTarget(eng::GameObject& playerRoot);

}  // namespace mission_soldiers
