#pragma once
// The mission scene "Building_v2": one scene for every story mission of both story families.
// It holds the mission controller "GameController" with its HUD, notices, banners, result and
// pause screens (buttons named after the operation they call), the player rig "FpsPlyer" with
// the weapon inventory "FPS Weapons", the companion, the building's floors and walls on the
// ground layer, and 20 inactive mission containers "Levels 0" ... "Levels 19" with their spawn
// points "Spawnpoints 0" ... "Spawnpoints 19" (where the player's body centre stands).
// Missions 2, 7, 10, 13 and 16 carry a bomb to defuse under a countdown.
namespace eng {
class Engine;
}

inline constexpr const char* kBuildingV2Scene = "Building_v2";
inline constexpr int kBombMissions[] = {2, 7, 10, 13, 16};

void registerBuildingV2(eng::Engine& engine);
