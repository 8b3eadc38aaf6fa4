#pragma once
// Cheats for testing: `god`, `kill OBJECT`, `give SLOT`. Each says plainly what it did. `god`
// toggles the active player's invulnerability (the player is the object tagged "Player" with
// the vitals); game code makes the others real by registering its own handlers over the ones
// here once damage and weapons exist.
namespace app {

class Console;

// The lethal amount `kill` sends with the by-name "Damage" message.
inline constexpr float kLethalDamage = 100000.0f;

void registerCheats(Console& console);

}  // namespace app
