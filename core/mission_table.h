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

// How a mission's floor is laid out for the fight, relative to the spawn point's floor with the
// player looking along +z. content/mission_soldiers.cpp places the soldiers and the command post,
// content/mission_cover.cpp the low walls, their cover nodes and the props.
//
// A soldier starts crouched behind a low wall of his own (kSpotWallLength long, its centre
// kSpotWallAhead in front of him), out of the start's sight and far enough off to be seen
// coming; he peeks out round the wall's end on `peekSide` (-1 or +1 along x), the outer end, so
// that the start's slanting view stays behind the wall.
struct SoldierSpot {
  eng::Vec3 at;
  float peekSide;
};
inline constexpr float kSpotWallLength = 3;
inline constexpr float kSpotWallAhead = 1;

// A command post: while a target of the player's side stands in its watched area (the ground
// between the start and the soldiers' walls, not the start itself) the captain sends the squad
// round the flanks and into the suppressing positions; once the area is empty the orders end.
// Each route runs wide round the walls and ends at a corner the soldier can hold.
struct CommandPost {
  eng::Vec3 area;
  float radius;
  eng::Vec3 left[3], right[3];
  eng::Vec3 suppressing[2];
  int fromSoldiers;  // the post is built when the mission has this many soldiers or more
};

// A floor's layout: the soldiers' spots (a mission of n soldiers uses the first n), the low wall
// a few metres ahead of the start that the player and his companion hide behind, whether the
// soldiers have a table to push over and two explosive barrels, and the command post.
struct Layout {
  const SoldierSpot* spots;
  int spotCount;
  eng::Vec3 playerWall;  // its centre; kSpotWallLength long, its nodes on the start's side
  bool props;
  CommandPost post;
};

// The spots of every layout, in the order the missions fill them: the first ones spread either
// side of the centre, later ones further out and further back, every soldier on a bearing of his
// own from the start (none stands in another's line of fire at it), between 17 and 27 m off.
inline constexpr SoldierSpot kSpots[] = {
    {{-4, 0, 20}, -1},    {{5, 0, 26}, +1},      {{-8.5f, 0, 18.5f}, -1}, {{11.5f, 0, 24}, +1},
    {{0, 0, 23.5f}, +1},  {{-10.5f, 0, 14}, -1}, {{10.5f, 0, 14}, +1},    {{-8, 0, 25}, -1},
    {{6.5f, 0, 19.5f}, +1}, {{1.5f, 0, 20.5f}, +1}, {{-1.5f, 0, 26.5f}, -1}, {{-14, 0, 22.5f}, -1},
    {{11, 0, 17.5f}, +1}, {{-2, 0, 17.5f}, -1},  {{2, 0, 17.5f}, +1},     {{-6.5f, 0, 16.5f}, -1},
    {{6.5f, 0, 16.5f}, +1}, {{-11.5f, 0, 20.5f}, -1}, {{11.5f, 0, 20.5f}, +1}, {{-6, 0, 23}, -1},
    {{6, 0, 23}, +1},
};
inline constexpr int kSpotCount = static_cast<int>(std::size(kSpots));

// The flanks run out past the walls' outer ends and in to the corners beside the barrels; the
// suppressing soldiers kneel at the ends of the nearest walls.
inline constexpr CommandPost kSquadPost{
    .area = {0, 0, 9},
    .radius = 6,
    .left = {{-15, 0, 24}, {-15.5f, 0, 16}, {-12.5f, 0, 11.5f}},
    .right = {{15, 0, 24}, {15.5f, 0, 16}, {12.5f, 0, 12}},
    .suppressing = {{-3, 0, 17.5f}, {3, 0, 17.5f}},
    .fromSoldiers = 4,
};

// The lobby: a couple of soldiers nearer the start, clear of the props lying ahead of it, and
// nothing to push or blow up; the halls and floors give the soldiers the table and the barrels,
// and from four soldiers on a command post.
inline constexpr SoldierSpot kLobbySpots[] = {
    {{-3.5f, 0, 15.8f}, -1},
    {{5.5f, 0, 16.5f}, +1},
    {{-9.5f, 0, 13.5f}, -1},
};
inline constexpr Layout kLobby{.spots = kLobbySpots, .spotCount = 3, .playerWall = {2.5f, 0, 2.5f}, .props = false,
                               .post = kSquadPost};
inline constexpr Layout kHall{.spots = kSpots, .spotCount = 9, .playerWall = {2.5f, 0, 2.5f}, .props = true,
                              .post = kSquadPost};
inline constexpr Layout kFloor{.spots = kSpots, .spotCount = kSpotCount, .playerWall = {2.5f, 0, 2.5f},
                               .props = true, .post = kSquadPost};

// How hard a mission's soldiers fight, rising smoothly with the mission: the mean seconds a gun
// takes to open fire once it may and once it sees a target (each draw between half and one and
// a half times it), the spread in degrees, the damage per bullet and the odds of a grenade per
// firing cycle. Their guns' rhythm (rate, volleys, pauses) is the mission's `EnemyGun`.
// Only a few soldiers fire at a time (more in later missions): a whole squad firing at once
// kills a player in cover within seconds, however well he plays.
// The grenade odds stay low: a blast hurts the player in full wherever in its reach he stands,
// and with twenty soldiers a few tenths of a percent is a grenade every few seconds.
struct Difficulty {
  float reactionTime;
  float inaccuracy;
  float damage;
  float grenadeOdds;
  int firingAtOnce;  // soldiers that fire at a time; the rest hold their cover until one falls
};

struct Mission {
  eng::Vec3 spawn;         // the point of the floor the player starts on (his body centre stands above it)
  bool bomb;               // a bomb to defuse under a countdown; defusing it wins the mission too
  int enemies;             // the soldiers placed, and the kills that win the mission
  EnemyGun enemyGun;
  int pickupSlot;          // the weapon slot of the pick-up lying near the start, one not owned at first
  const Layout* layout;    // how its floor is laid out; it has a spot for every enemy
  Difficulty difficulty;
  std::string_view briefing;  // typed out over the mission's camera; a bomb mission's says "defuse"
};

// clang-format off
inline constexpr Mission kMissions[] = {
    {.spawn = {0, 0, 0}, .bomb = false, .enemies = 2, .enemyGun = EnemyGun::Recruit, .pickupSlot = 2,
     .layout = &kLobby,
     .difficulty = {.reactionTime = 1.2f, .inaccuracy = 6.0f, .damage = 5.4f, .grenadeOdds = 0, .firingAtOnce = 2},
     .briefing = "Ranger, two hostiles hold the lobby. Put them down before the clock runs out."},
    {.spawn = {40, 0, 0}, .bomb = false, .enemies = 3, .enemyGun = EnemyGun::Trained, .pickupSlot = 3,
     .layout = &kLobby,
     .difficulty = {.reactionTime = 1.19f, .inaccuracy = 5.98f, .damage = 5.41f, .grenadeOdds = 0, .firingAtOnce = 3},
     .briefing = "They sent three to the east hall. Clear all three and keep your partner breathing."},
    {.spawn = {40, 0, -44}, .bomb = true, .enemies = 4, .enemyGun = EnemyGun::Trained, .pickupSlot = 4,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.18f, .inaccuracy = 5.96f, .damage = 5.42f, .grenadeOdds = 0.002f, .firingAtOnce = 4},
     .briefing = "Bomb on site. Defuse it before the countdown ends, or drop four hostiles trying."},
    {.spawn = {40, 0, 40}, .bomb = false, .enemies = 5, .enemyGun = EnemyGun::Regular, .pickupSlot = 5,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.17f, .inaccuracy = 5.94f, .damage = 5.43f, .grenadeOdds = 0.0022f, .firingAtOnce = 5},
     .briefing = "Five shooters dug in by the loading bay. Flush them out, one by one."},
    {.spawn = {-40, 0, 40}, .bomb = false, .enemies = 6, .enemyGun = EnemyGun::Regular, .pickupSlot = 6,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.16f, .inaccuracy = 5.92f, .damage = 5.44f, .grenadeOdds = 0.0024f, .firingAtOnce = 5},
     .briefing = "The west wing is crawling. Six kills and the floor is ours."},
    {.spawn = {0, 3.2f, 40}, .bomb = false, .enemies = 7, .enemyGun = EnemyGun::Regular, .pickupSlot = 7,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.15f, .inaccuracy = 5.9f, .damage = 5.45f, .grenadeOdds = 0.0026f, .firingAtOnce = 5},
     .briefing = "Upstairs now. Seven hostiles on the mezzanine. Watch the stairwells."},
    {.spawn = {40, 3.2f, 40}, .bomb = false, .enemies = 8, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 8,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.14f, .inaccuracy = 5.88f, .damage = 5.46f, .grenadeOdds = 0.0028f, .firingAtOnce = 5},
     .briefing = "Eight targets in the offices. Check every corner, trust nothing."},
    {.spawn = {40, 3.2f, 0}, .bomb = true, .enemies = 9, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 9,
     .layout = &kHall,
     .difficulty = {.reactionTime = 1.13f, .inaccuracy = 5.86f, .damage = 5.47f, .grenadeOdds = 0.003f, .firingAtOnce = 5},
     .briefing = "Another device, second floor. Defuse it in time or clear nine hostiles."},
    {.spawn = {-40, 0, 0}, .bomb = false, .enemies = 10, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 2,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.12f, .inaccuracy = 5.84f, .damage = 5.48f, .grenadeOdds = 0.0032f, .firingAtOnce = 5},
     .briefing = "Back at ground level: ten of them regrouping at the car park. End it."},
    {.spawn = {0, 0, -44}, .bomb = false, .enemies = 11, .enemyGun = EnemyGun::Seasoned, .pickupSlot = 3,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.11f, .inaccuracy = 5.82f, .damage = 5.49f, .grenadeOdds = 0.0034f, .firingAtOnce = 5},
     .briefing = "Eleven hostiles holding the south yard. Move fast, move quiet."},
    {.spawn = {0, 6.4f, -44}, .bomb = true, .enemies = 12, .enemyGun = EnemyGun::Veteran, .pickupSlot = 4,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.1f, .inaccuracy = 5.8f, .damage = 5.5f, .grenadeOdds = 0.0036f, .firingAtOnce = 5},
     .briefing = "Third floor, a bomb wired to the stairwell. Defuse it or take out twelve."},
    {.spawn = {40, 6.4f, -44}, .bomb = false, .enemies = 13, .enemyGun = EnemyGun::Veteran, .pickupSlot = 5,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.09f, .inaccuracy = 5.78f, .damage = 5.51f, .grenadeOdds = 0.0038f, .firingAtOnce = 5},
     .briefing = "Thirteen shooters behind the server racks. Keep your head down."},
    {.spawn = {-40, 0, -44}, .bomb = false, .enemies = 14, .enemyGun = EnemyGun::Veteran, .pickupSlot = 6,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.08f, .inaccuracy = 5.76f, .damage = 5.52f, .grenadeOdds = 0.004f, .firingAtOnce = 5},
     .briefing = "The atrium has fourteen of them. Use the cover and clear it."},
    {.spawn = {0, 0, 40}, .bomb = true, .enemies = 15, .enemyGun = EnemyGun::Veteran, .pickupSlot = 7,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.07f, .inaccuracy = 5.74f, .damage = 5.53f, .grenadeOdds = 0.0042f, .firingAtOnce = 5},
     .briefing = "They planted a charge by the fire exit. Defuse it, or bring down fifteen."},
    {.spawn = {-40, 3.2f, 40}, .bomb = false, .enemies = 16, .enemyGun = EnemyGun::Elite, .pickupSlot = 8,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.06f, .inaccuracy = 5.72f, .damage = 5.54f, .grenadeOdds = 0.0044f, .firingAtOnce = 5},
     .briefing = "Sixteen hostiles on the upper walkway. Nowhere for them to run."},
    {.spawn = {0, 9.6f, 40}, .bomb = false, .enemies = 17, .enemyGun = EnemyGun::Elite, .pickupSlot = 9,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.05f, .inaccuracy = 5.7f, .damage = 5.55f, .grenadeOdds = 0.0046f, .firingAtOnce = 5},
     .briefing = "Top floor. Seventeen targets, no backup coming. Make it count."},
    {.spawn = {40, 9.6f, 40}, .bomb = true, .enemies = 18, .enemyGun = EnemyGun::Elite, .pickupSlot = 2,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.04f, .inaccuracy = 5.68f, .damage = 5.56f, .grenadeOdds = 0.0048f, .firingAtOnce = 5},
     .briefing = "One more bomb on the roof access. Defuse it before it blows, or clear eighteen."},
    {.spawn = {-40, 6.4f, 0}, .bomb = false, .enemies = 19, .enemyGun = EnemyGun::Commando, .pickupSlot = 3,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.03f, .inaccuracy = 5.66f, .damage = 5.57f, .grenadeOdds = 0.005f, .firingAtOnce = 5},
     .briefing = "Nineteen of their best in the east tower. Stay sharp, Ranger."},
    {.spawn = {-40, 3.2f, -44}, .bomb = false, .enemies = 20, .enemyGun = EnemyGun::Commando, .pickupSlot = 4,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.02f, .inaccuracy = 5.64f, .damage = 5.58f, .grenadeOdds = 0.0052f, .firingAtOnce = 5},
     .briefing = "Twenty hostiles guard the command floor. Break them."},
    {.spawn = {40, 9.6f, 0}, .bomb = false, .enemies = 21, .enemyGun = EnemyGun::Commando, .pickupSlot = 5,
     .layout = &kFloor,
     .difficulty = {.reactionTime = 1.01f, .inaccuracy = 5.62f, .damage = 5.59f, .grenadeOdds = 0.0054f, .firingAtOnce = 5},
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
static_assert([] {
  for (const Mission& m : kMissions)
    // (A row without a layout does not compile: the pointer is read here.)
    if (m.enemies > m.layout->spotCount || m.layout->spotCount > kSpotCount) return false;
  return true;
}(), "every mission's layout has a spot for each of its soldiers");

}  // namespace mission_table
