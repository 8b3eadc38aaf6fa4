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
// The squad AI's sight lines: everything solid but the characters, the player's body, shells,
// water and what ignores ray casts. Cover nodes test with it too.
uint32_t sightMask();
// Where soldier `index` (from 0) of a mission laid out as `layout` starts, relative to the spawn
// point's floor; the floor point itself for an index the layout has no spot for.
eng::Vec3 soldierOffset(const mission_table::Layout& layout, int index);

// The registry ("AI Controller") and the scene's navigation mesh; made before any target.
void buildSquadWorld(kit::SceneMaker& m);
// The companion "CompanionAi", inactive until the mission starts; tagged "Player1".
void buildCompanion(kit::SceneMaker& m);
// The mission's soldiers "Enemy 1", "Enemy 2", ... (as many as its row of the mission table
// says) inside its `Levels` container, on the storey of its spawn point, facing it, their guns
// tuned for the mission, each on his spot of the mission's layout; with as many soldiers as the
// layout's command post asks for, a command post "Command Post" watching its target area, with
// two flanking routes and two suppressing positions, Enemy 1 its captain. Nothing for a mission
// outside the table.
void placeMissionSoldiers(kit::SceneMaker& m, eng::GameObject& level, int mission);
// Makes the player's root a target of the squad AI.
void makePlayerTarget(eng::GameObject& playerRoot);
// In a story mission the soldiers go for the player before his companion: his target weighs
// this much more when they choose.
inline constexpr float kStoryPlayerPriority = 10;
void makeStoryPlayerTarget(eng::GameObject& playerRoot);

}  // namespace mission_soldiers
