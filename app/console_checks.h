#pragma once
// The console's checks of what a player sees move, beside `expect scene|key|active|text`:
// where objects are (`near`, `far`), what a squad agent is doing (`ai`), what was heard and
// logged (`sound`, `log`, and their `no` forms), the player's hit points, view angles and
// weapon in hand (`hp`, `look`, `weapon`); and `look`, which prints the view angles. Each
// failure says what it found.
namespace app {

class Console;

void registerConsoleChecks(Console& console);

}  // namespace app
