#pragma once
// Cheats for testing: `god`, `kill OBJECT`, `give SLOT | all | ammo`, and `weapon`. Each says
// plainly what it did. `god` toggles the active player's invulnerability (the player is the
// object tagged "Player" with the vitals); `give` and `weapon` act on the inventory on
// "FPS Weapons".
namespace app {

class Console;

// The lethal amount `kill` sends with the by-name "Damage" message.
inline constexpr float kLethalDamage = 100000.0f;

void registerCheats(Console& console);

}  // namespace app
