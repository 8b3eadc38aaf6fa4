#pragma once
// The cover of each mission's storey: waist-high walls between the player's start and the
// soldiers' rows (level geometry, always there, so the navigation mesh goes round them), the
// cover nodes behind them (inside the mission's level content, so they switch on with it), a
// table the soldiers push over to hide behind, and a couple of explosive barrels.
#include <span>
#include <string>

#include "platform/base/math.h"

namespace eng {
class GameObject;
}
namespace kit {
class SceneMaker;
}

namespace mission_cover {

// A low wall of the layout, relative to a mission's floor point (the spawn point on its floor,
// the player looking along +z): its centre on the floor, its length along x, and the side (-1
// or +1 along x) of its end that a soldier peeks round.
struct CoverWall {
  const char* name;
  eng::Vec3 centre;
  float length;
  float peekSide;
};
inline constexpr float kWallHeight = 1;
inline constexpr float kWallThickness = 0.3f;
inline constexpr CoverWall kWalls[] = {
    {"L", {-4, 0, 6.5f}, 3.4f, +1},
    {"R", {3.2f, 0, 6.2f}, 2.4f, -1},
    {"LL", {-9.5f, 0, 8}, 3, +1},
    {"RR", {9.5f, 0, 8}, 3, -1},
};
// The explosive barrels, beside the soldiers' rows.
inline constexpr eng::Vec3 kBarrels[] = {{-13, 0, 10}, {13, 0, 11}};
// The table the soldiers push over (missions from 1 on), and where one stands to push it.
inline constexpr eng::Vec3 kTable{-6.5f, 0, 11.5f};

// "Cover Wall <mission> <name>" for every wall of the layout, under `geometry`.
void buildCoverWalls(kit::SceneMaker& m, eng::GameObject& geometry, eng::Vec3 floor, int mission);

// The cover nodes tagged "Cover" behind the walls, the table and the barrels of one mission,
// under its level content (the first mission has the nodes alone).
void placeMissionCover(kit::SceneMaker& m, eng::GameObject& level, eng::Vec3 floor, int mission);

}  // namespace mission_cover
