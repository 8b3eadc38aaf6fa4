#pragma once
// The cover of each mission's storey: waist-high walls between the player's start and the
// soldiers' rows (level geometry, always there, so the navigation mesh goes round them), the
// cover nodes behind them (inside the mission's level content, so they switch on with it), a
// table the soldiers push over to hide behind, and a couple of explosive barrels.
#include <span>
#include <string>
#include <vector>

#include "core/mission_table.h"
#include "platform/base/math.h"

namespace eng {
class GameObject;
}
namespace kit {
class SceneMaker;
}

namespace mission_cover {

// A low wall of a mission's layout, relative to its floor point (the spawn point on its floor,
// the player looking along +z): its centre on the floor, its length along x, the side (-1 or +1
// along x) of its end that a soldier peeks from, how far in from that end he hides and how high he
// rises to fire, and which way its cover nodes face: -1 toward the start (a soldier's wall, the
// nodes behind it), +1 away from it (the player's wall, the nodes on the start's side).
struct CoverWall {
  std::string name;
  eng::Vec3 centre;
  float length;
  float peekSide;
  float peekInset;
  float peekHeight;
  float facing;
};
inline constexpr float kWallHeight = 1;
inline constexpr float kWallThickness = 0.3f;
// The walls of mission `mission`: one before each of its soldiers' spots and the player's; none
// outside the table.
std::vector<CoverWall> wallsOf(int mission);
// The explosive barrels, beside the soldiers' walls.
inline constexpr eng::Vec3 kBarrels[] = {{-13, 0, 10}, {13, 0, 11}};
// The table the soldiers push over (layouts with props), and where one stands to push it.
inline constexpr eng::Vec3 kTable{6.5f, 0, 11.5f};

// Missions share floors, so a wall of one mission's layout can stand where another mission's
// player starts or soldier stands; such a wall is left out, with its nodes. `missions` is the
// mission table (every mission's spawn point and soldiers); `mission` indexes it.
bool wallFits(std::span<const mission_table::Mission> missions, int mission, const CoverWall& wall);

// "Cover Wall <mission> <name>" for every wall of the layout that fits, under `geometry`.
void buildCoverWalls(kit::SceneMaker& m, eng::GameObject& geometry, std::span<const mission_table::Mission> missions,
                     int mission);

// The cover nodes tagged "Cover" behind those walls and, where the mission's layout has props,
// the table and the barrels of one mission, under its level content.
void placeMissionCover(kit::SceneMaker& m, eng::GameObject& level, std::span<const mission_table::Mission> missions,
                       int mission);

}  // namespace mission_cover
