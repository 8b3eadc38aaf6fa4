#pragma once
// The squad AI of the mission scene: the registry, the navigation mesh, the companion beside the
// player and, in each mission's level content, the soldiers the mission needs killed.
#include "platform/base/math.h"

namespace eng {
class GameObject;
}
namespace kit {
class SceneMaker;
}

namespace mission_soldiers {

// Enemies of mission `mission` (the kills it needs: the mission's index plus two).
int enemiesFor(int mission);

// The registry ("AI Controller") and the scene's navigation mesh; made before any target.
void buildSquadWorld(kit::SceneMaker& m);
// The companion "CompanionAi", inactive until the mission starts; tagged "Player1".
void buildCompanion(kit::SceneMaker& m);
// The mission's soldiers "Enemy 1", "Enemy 2", ... inside its `Levels` container, on the storey
// of its spawn point, facing it.
void placeMissionSoldiers(kit::SceneMaker& m, eng::GameObject& level, eng::Vec3 spawn, int mission);
// Makes the player's root a target of the squad AI.
void makePlayerTarget(eng::GameObject& playerRoot);

}  // namespace mission_soldiers
