#pragma once
// Keyboard and mouse bindings for desktop play: a table of (key, action) rows turned into the
// touch-input kit's button and axis names, so that the game reads the same names whether a
// finger, a key or the mouse moved it. The table itself is game data (the app's
// keyBindingTable()); this is the machinery, free of SDL so that tests drive it directly.
//
// Key names are SDL's ("W", "Up", "Space", "Left Shift", "Escape", "1"), plus the mouse:
// "Mouse Left", "Mouse Right", "Mouse Middle", "Wheel Up", "Wheel Down". Several keys may
// drive one button: it is held while any of them is down.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace eng {

enum class BindingAction : std::uint8_t {
  Hold,   // the button is held while the key is down
  Tap,    // each key press is one press of the button (the wheel's notches)
  Axis,   // the range axis reads `value` while the key is down (0 when no key drives it)
  Click,  // each press clicks the first active, interactable button among `target`'s names
          // (separated by '|'), as a tap on it would
};

struct KeyBinding {
  std::string_view key;
  BindingAction action = BindingAction::Hold;
  std::string_view target;  // an input button or axis name, or object names for Click
  float value = 0;          // Axis: the value while held
};

class KeyBindings {
 public:
  // Input-kit names that do not exist are warned about once and their rows do nothing.
  KeyBindings(TouchInput& input, std::span<const KeyBinding> table);

  std::span<const KeyBinding> table() const { return table_; }
  // Rows bound to a key name (slow; the backend resolves its key codes to rows once).
  void rowsForKey(std::string_view key, std::vector<std::uint32_t>& out) const;

  // A key (or mouse button, or wheel notch) went down or up; repeats of a held key are ignored.
  void keyEvent(std::string_view key, bool down);
  void rowEvent(std::uint32_t row, bool down);
  // Mouse motion in pixels, added to "Mouse X" / "Mouse Y" times the input's mouse scale
  // (y up).
  void mouseMotion(float dx, float dy);

  // Lets go of everything held (the window lost focus, the console opened).
  void releaseAll();

  // Click rows that fired since the last call, in order (the backend clicks them).
  std::span<const std::uint32_t> pendingClicks() const { return clicks_; }
  void clearClicks() { clicks_.clear(); }

 private:
  struct Row {
    ButtonId button;
    AxisId axis;
    bool down = false;
  };
  void refreshAxis(AxisId axis);

  TouchInput& input_;
  std::span<const KeyBinding> table_;
  std::vector<Row> rows_;
  std::vector<std::uint32_t> clicks_;
  AxisId mouseX_, mouseY_;
};

}  // namespace eng
