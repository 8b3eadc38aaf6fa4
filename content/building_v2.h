#pragma once
// The mission scene "Building_v2": one scene for every story mission of both story families.
// It holds the mission controller "GameController" with its HUD, notices, banners, result and
// pause screens (buttons named after the operation they call), the player rig "FpsPlyer" with
// the weapon inventory "FPS Weapons", the companion, the building's floors and walls on the
// ground layer, and one inactive mission container "Levels 0" ... "Levels 19" per row of the
// mission table (core/mission_table.h) with its spawn point "Spawnpoints 0" ... "Spawnpoints 19"
// (where the player's body centre stands). The missions whose row has a bomb carry one to
// defuse under a countdown.
namespace eng {
class Engine;
}

inline constexpr const char* kBuildingV2Scene = "Building_v2";

void registerBuildingV2(eng::Engine& engine);
