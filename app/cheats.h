#pragma once
// Cheats for testing: `god`, `kill OBJECT`, `aim OBJECT`, `give SLOT | all | ammo`, `weapon`, `hp`
// and `score`. Each says plainly what it did, and what it could not do. `god` toggles the active
// player's invulnerability (the player is the first active object tagged "Player" with the
// vitals); `kill` deals lethal damage through the object's own damage path (the player's
// ApplyDamage, anything else's "Damage" message); `aim` turns the player's view toward an object
// (a squad agent's torso); `give` and `weapon` act on the inventory on "FPS Weapons"; `hp` prints
// the player's hit points; `score` prints the match's two team scores and its clock.
#include <string>

namespace eng {
class Engine;
}
class FPSPlayer;
class PlayerWeapons;

namespace app {

class Console;

// What the cheats and the console's checks act on. The player: the first active object tagged
// "Player" with the vitals; its weapons: the inventory on "FPS Weapons", else the first in the
// scene. Null when there is none.
FPSPlayer* activePlayer(eng::Engine& e);
PlayerWeapons* playerInventory(eng::Engine& e);
// "Falcon AR (slot 18): 23 / 180", as `weapon` prints the weapon in a slot.
std::string describeWeapon(const PlayerWeapons& inv, int slot);
// Hit points as the player would read them: whole numbers plainly, else to two decimals.
std::string hitPointsText(float hp);

// The lethal amount `kill` deals.
inline constexpr float kLethalDamage = 100000.0f;

void registerCheats(Console& console);

}  // namespace app
