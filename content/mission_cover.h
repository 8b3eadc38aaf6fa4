#pragma once
// The cover of each mission's storey: waist-high walls between the player's start and the
// soldiers' rows (level geometry, always there, so the navigation mesh goes round them), the
// cover nodes behind them (inside the mission's level content, so they switch on with it), a
// table the soldiers push over to hide behind, and a couple of explosive barrels.
#include <span>
#include <string>

#include "core/mission_table.h"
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
// or +1 along x) of its end that a soldier peeks from, how far in from that end he hides and how
// high he rises to fire (the outer walls are seen at a slant: their soldiers hide further in and
// fire over the inner walls).
struct CoverWall {
  const char* name;
  eng::Vec3 centre;
  float length;
  float peekSide;
  float peekInset;
  float peekHeight;
};
inline constexpr float kWallHeight = 1;
inline constexpr float kWallThickness = 0.3f;
inline constexpr CoverWall kWalls[] = {
    {"L", {-4, 0, 6.5f}, 3.4f, +1, 0.5f, 0.6f},
    {"R", {3.2f, 0, 6.2f}, 2.4f, -1, 0.5f, 0.6f},
    {"LL", {-9.5f, 0, 8}, 3, +1, 1.1f, 1.1f},
    {"RR", {9.5f, 0, 8}, 3, -1, 1.1f, 1.1f},
};
// The explosive barrels, beside the soldiers' rows.
inline constexpr eng::Vec3 kBarrels[] = {{-13, 0, 10}, {13, 0, 11}};
// The table the soldiers push over (missions from 1 on), and where one stands to push it.
inline constexpr eng::Vec3 kTable{6.5f, 0, 11.5f};

// Missions share floors, so a wall of one mission's layout can stand where another mission's
// player starts or soldier stands; such a wall is left out, with its nodes. `missions` is the
// mission table (every mission's spawn point and soldiers); `mission` indexes it.
bool wallFits(std::span<const mission_table::Mission> missions, int mission, const CoverWall& wall);

// "Cover Wall <mission> <name>" for every wall of the layout that fits, under `geometry`.
void buildCoverWalls(kit::SceneMaker& m, eng::GameObject& geometry, std::span<const mission_table::Mission> missions,
                     int mission);

// The cover nodes tagged "Cover" behind those walls and, as the mission's cover layout has it,
// the table and the barrels of one mission, under its level content.
void placeMissionCover(kit::SceneMaker& m, eng::GameObject& level, std::span<const mission_table::Mission> missions,
                       int mission);

}  // namespace mission_cover
