#pragma once
// Cheats for testing: `god`, `kill OBJECT`, `give SLOT`. Each says plainly what it did. This
// is the one place where game code makes them real, by registering its own handlers over the
// ones here once the player, damage and weapons exist.
namespace app {

class Console;

// The lethal amount `kill` sends with the by-name "Damage" message.
inline constexpr float kLethalDamage = 100000.0f;

void registerCheats(Console& console);

}  // namespace app
