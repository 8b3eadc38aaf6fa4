#pragma once
// The story missions, one row each: everything that tells one mission from another. Both story
// families play these missions in the one mission scene; the scene builders, the mission
// controller and the briefing all read them from here, and the number of missions per family is
// the number of rows. Plain data, so that every folder can read it; what a row names by kind
// (the enemies' gun, the layouts) is built in content, in tables sized by the kind's count.
#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/base/math.h"

namespace mission_table {

// How well the enemy soldiers of a mission shoot; content/agent_weapons.cpp holds each one's gun.
enum class EnemyGun {
  Recruit,   // a new player's first fight: weak, wild shots, long pauses, no grenades
  Trained,
  Regular,
  Seasoned,
  Veteran,
  Elite,
  Commando,  // hits hard, often and accurately, and throws grenades
};
inline constexpr int kEnemyGunCount = static_cast<int>(EnemyGun::Commando) + 1;

// Where the soldiers stand: content/mission_soldiers.cpp places each layout.
enum class SoldierLayout {
  Rows,  // rows of eight ahead of the start, with a command post from four soldiers on
};

// The mission's cover on its storey: content/mission_cover.cpp builds each layout.
enum class CoverLayout {
  Walls,           // the low walls and their cover nodes alone
  WallsAndProps,   // the walls, a table to push over and two explosive barrels
};

struct Mission {
  eng::Vec3 spawn;         // the point of the floor the player starts on (his body centre stands above it)
  bool bomb;               // a bomb to defuse under a countdown; defusing it wins the mission too
  int enemies;             // the soldiers placed, and the kills that win the mission
  EnemyGun enemyGun;
  int pickupSlot;          // the weapon slot of the pick-up lying near the start, one not owned at first
  SoldierLayout soldiers;
  CoverLayout cover;
  std::string_view briefing;  // typed out over the mission's camera; a bomb mission's says "defuse"
};

// clang-format off
inline constexpr Mission kMissions[] = {
    {.spawn = {0, 0, 0}, .bomb = false, .enemies = 2, .enemyGun = EnemyGun::Recruit, .pickupSlot = 2,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::Walls,
     .briefing = "Ranger, two hostiles hold the lobby. Put them down before the clock runs out."},
    {.spawn = {12, 0, 4}, .bomb = false, .enemies = 3, .enemyGun = EnemyGun::Trained, .pickupSlot = 3,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "They sent three to the east hall. Clear all three and keep your partner breathing."},
    {.spawn = {24, 0, -6}, .bomb = true, .enemies = 4, .enemyGun = EnemyGun::Trained, .pickupSlot = 4,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Bomb on site. Defuse it before the countdown ends, or drop four hostiles trying."},
    {.spawn = {36, 0, 2}, .bomb = false, .enemies = 5, .enemyGun = EnemyGun::Regular, .pickupSlot = 5,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Five shooters dug in by the loading bay. Flush them out, one by one."},
    {.spawn = {-10, 0, 18}, .bomb = false, .enemies = 6, .enemyGun = EnemyGun::Regular, .pickupSlot = 6,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "The west wing is crawling. Six kills and the floor is ours."},
    {.spawn = {4, 3.2f, 20}, .bomb = false, .enemies = 7, .enemyGun = EnemyGun::Regular, .pickupSlot = 7,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Upstairs now. Seven hostiles on the mezzanine. Watch the stairwells."},
    {.spawn = {18, 3.2f, 26}, .bomb = false, .enemies = 8, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 8,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Eight targets in the offices. Check every corner, trust nothing."},
    {.spawn = {30, 3.2f, 16}, .bomb = true, .enemies = 9, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 9,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Another device, second floor. Defuse it in time or clear nine hostiles."},
    {.spawn = {-20, 0, -12}, .bomb = false, .enemies = 10, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 2,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Back at ground level: ten of them regrouping at the car park. End it."},
    {.spawn = {-6, 0, -24}, .bomb = false, .enemies = 11, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 3,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Eleven hostiles holding the south yard. Move fast, move quiet."},
    {.spawn = {10, 6.4f, -18}, .bomb = true, .enemies = 12, .enemyGun = EnemyGun::Veteran, .pickupSlot = 4,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Third floor, a bomb wired to the stairwell. Defuse it or take out twelve."},
    {.spawn = {26, 6.4f, -28}, .bomb = false, .enemies = 13, .enemyGun = EnemyGun::Veteran, .pickupSlot = 5,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Thirteen shooters behind the server racks. Keep your head down."},
    {.spawn = {40, 0, -14}, .bomb = false, .enemies = 14, .enemyGun = EnemyGun::Veteran, .pickupSlot = 6,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "The atrium has fourteen of them. Use the cover and clear it."},
    {.spawn = {-30, 0, 8}, .bomb = true, .enemies = 15, .enemyGun = EnemyGun::Veteran, .pickupSlot = 7,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "They planted a charge by the fire exit. Defuse it, or bring down fifteen."},
    {.spawn = {-26, 3.2f, 30}, .bomb = false, .enemies = 16, .enemyGun = EnemyGun::Elite, .pickupSlot = 8,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Sixteen hostiles on the upper walkway. Nowhere for them to run."},
    {.spawn = {0, 9.6f, 36}, .bomb = false, .enemies = 17, .enemyGun = EnemyGun::Elite, .pickupSlot = 9,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Top floor. Seventeen targets, no backup coming. Make it count."},
    {.spawn = {16, 9.6f, 40}, .bomb = true, .enemies = 18, .enemyGun = EnemyGun::Elite, .pickupSlot = 2,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "One more bomb on the roof access. Defuse it before it blows, or clear eighteen."},
    {.spawn = {34, 6.4f, 34}, .bomb = false, .enemies = 19, .enemyGun = EnemyGun::Commando, .pickupSlot = 3,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Nineteen of their best in the east tower. Stay sharp, Ranger."},
    {.spawn = {-38, 0, -30}, .bomb = false, .enemies = 20, .enemyGun = EnemyGun::Commando, .pickupSlot = 4,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "Twenty hostiles guard the command floor. Break them."},
    {.spawn = {44, 9.6f, 0}, .bomb = false, .enemies = 21, .enemyGun = EnemyGun::Commando, .pickupSlot = 5,
     .soldiers = SoldierLayout::Rows, .cover = CoverLayout::WallsAndProps,
     .briefing = "This is it: twenty-one, the whole crew, at the roof. Finish the job."},
};
// clang-format on

inline constexpr int kCount = static_cast<int>(std::size(kMissions));

// The row of `mission`, or nullptr for an index outside the table (a stored value is outside
// data).
constexpr const Mission* find(int mission) {
  return mission >= 0 && mission < kCount ? &kMissions[static_cast<std::size_t>(mission)] : nullptr;
}
constexpr bool hasBomb(int mission) {
  const Mission* m = find(mission);
  return m && m->bomb;
}

// Every mission gives its soldiers' kills something to count.
static_assert([] {
  for (const Mission& m : kMissions)
    if (m.enemies < 1 || m.briefing.empty()) return false;
  return true;
}(), "every mission needs at least one enemy and a briefing");

}  // namespace mission_table
