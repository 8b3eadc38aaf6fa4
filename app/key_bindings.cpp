#include "app/key_bindings.h"

namespace app {

namespace {

using eng::BindingAction;

// The buttons that carry the player on, by their object names; only one shows at a time.
// Space jumps once a briefing hands the controls over (a key still down then shows as a fresh
// press), so it goes on only where no player stands ready.
constexpr const char* kGoOnWithoutPlay =
    "Nextbutton|tapToStart|moveToNextLevel|replay (fail)|goToNextMatch|goToNextMatch (fail)|goToNextMatch (draw)";
constexpr const char* kGoOn =
    "onOff|Nextbutton|tapToStart|moveToNextLevel|replay (fail)|goToNextMatch|goToNextMatch (fail)|goToNextMatch (draw)";

// Keys are SDL key names; the targets are the touch-input kit's names, the same the on-screen
// controls drive, so the game cannot tell a key from a finger.
constexpr eng::KeyBinding kBindings[] = {
    {"W", BindingAction::Hold, "Forward"},
    {"Up", BindingAction::Hold, "Forward"},
    {"S", BindingAction::Hold, "Back"},
    {"Down", BindingAction::Hold, "Back"},
    {"A", BindingAction::Hold, "Left"},
    {"Left", BindingAction::Hold, "Left"},
    {"D", BindingAction::Hold, "Right"},
    {"Right", BindingAction::Hold, "Right"},
    {"Mouse Left", BindingAction::Hold, "Fire"},
    {"Mouse Right", BindingAction::Hold, "Zoom"},
    {"Space", BindingAction::Hold, "Jump"},
    {"C", BindingAction::Hold, "Crouch"},
    {"Left Shift", BindingAction::Hold, "Sprint"},
    {"Right Shift", BindingAction::Hold, "Sprint"},
    {"R", BindingAction::Hold, "Reload"},
    {"E", BindingAction::Hold, "Use"},
    {"Q", BindingAction::Hold, "Lean Left"},
    {"Z", BindingAction::Hold, "Lean Right"},
    {"G", BindingAction::Hold, "Throw Grenade"},
    {"F", BindingAction::Hold, "Toggle Flashlight"},
    {"V", BindingAction::Hold, "Melee Attack"},
    {"T", BindingAction::Hold, "Toggle Camera"},
    {"B", BindingAction::Hold, "Fire Mode"},
    {"1", BindingAction::Hold, "Select Weapon 1"},
    {"2", BindingAction::Hold, "Select Weapon 2"},
    {"3", BindingAction::Hold, "Select Weapon 3"},
    {"4", BindingAction::Hold, "Select Weapon 4"},
    {"5", BindingAction::Hold, "Select Weapon 5"},
    {"6", BindingAction::Hold, "Select Weapon 6"},
    {"7", BindingAction::Hold, "Select Weapon 7"},
    {"8", BindingAction::Hold, "Select Weapon 8"},
    {"9", BindingAction::Hold, "Select Weapon 9"},
    {"Wheel Up", BindingAction::Tap, "Select Next Weapon"},
    {"Wheel Down", BindingAction::Tap, "Select Previous Weapon"},
    {"Escape", BindingAction::Hold, "Pause"},
    // Escape also presses the pause or resume button of a mission or match, whichever is
    // showing (over a result screen neither is).
    {"Escape", BindingAction::Click, "ResumeGame|PauseGame"},
    // Enter presses the button that goes on: a briefing's or a cutscene's skip, the lobby's
    // start, a result screen's first choice; Space too, but for the briefing's skip.
    {"Return", BindingAction::Click, kGoOn},
    {"Keypad Enter", BindingAction::Click, kGoOn},
    {"Space", BindingAction::Click, kGoOnWithoutPlay},
};

}  // namespace

std::span<const eng::KeyBinding> keyBindingTable() { return kBindings; }

}  // namespace app
