#pragma once
// Cheats for testing: `god`, `kill OBJECT`, `aim OBJECT`, `give SLOT | all | ammo`, `weapon`, `hp`
// and `score`. Each says plainly what it did, and what it could not do. `god` toggles the active
// player's invulnerability (the player is the first active object tagged "Player" with the
// vitals); `kill` deals lethal damage through the object's own damage path (the player's
// ApplyDamage, anything else's "Damage" message); `aim` turns the player's view toward an object
// (a squad agent's torso); `give` and `weapon` act on the inventory on "FPS Weapons"; `hp` prints
// the player's hit points; `score` prints the match's two team scores and its clock.
namespace app {

class Console;

// The lethal amount `kill` deals.
inline constexpr float kLethalDamage = 100000.0f;

void registerCheats(Console& console);

}  // namespace app
