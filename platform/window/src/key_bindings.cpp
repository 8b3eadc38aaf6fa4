/*
 * Turns key and mouse events into button and axis changes on a TouchInput, following a table of
 * bindings. The constructor resolves the targets to ids once; after that an event flips its row's
 * down flag and the row's action decides what reaches the input. rows_ runs parallel to table_, so
 * one index serves both.
 */
#include "platform/window/key_bindings.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"

namespace eng {

KeyBindings::KeyBindings(TouchInput& input, std::span<const KeyBinding> table)
    : input_(input), table_(table), rows_(table.size()) {
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const KeyBinding& b = table_[i];
    switch (b.action) {
      case BindingAction::Hold:
      case BindingAction::Tap:
        rows_[i].button = input_.buttonId(b.target);
        break;
      case BindingAction::Axis:
        rows_[i].axis = input_.axisId(b.target);
        break;
      case BindingAction::Click:
        break;
    }
  }
  mouseX_ = input_.axisId("Mouse X");
  mouseY_ = input_.axisId("Mouse Y");
  clicks_.reserve(8);
}

void KeyBindings::rowsForKey(std::string_view key, std::vector<std::uint32_t>& out) const {
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (table_[i].key == key) out.push_back(static_cast<std::uint32_t>(i));
}

void KeyBindings::keyEvent(std::string_view key, bool down) {
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (table_[i].key == key) rowEvent(static_cast<std::uint32_t>(i), down);
}

// Adds up the held rows of the axis, so +1 and -1 held together give 0, and two rows of +1 are
// clamped to 1.
void KeyBindings::refreshAxis(AxisId axis) {
  float v = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].down && rows_[i].axis == axis) v += table_[i].value;
  input_.setAxis(axis, std::clamp(v, -1.0f, 1.0f));
}

void KeyBindings::rowEvent(std::uint32_t row, bool down) {
  if (row >= rows_.size()) return;
  Row& r = rows_[row];
  if (r.down == down) return;  // key repeat
  r.down = down;
  const KeyBinding& b = table_[row];
  switch (b.action) {
    case BindingAction::Hold: {
      if (!r.button.valid()) return;
      bool held = false;
      // The button stays held while another row with the same target is down: letting go of one of
      // two keys does not release it.
      for (const Row& o : rows_) held = held || (o.down && o.button == r.button);
      input_.setButton(r.button, held);
      return;
    }
    case BindingAction::Tap:
      if (down && r.button.valid()) input_.pressButton(r.button);
      return;
    case BindingAction::Axis:
      if (r.axis.valid()) refreshAxis(r.axis);
      return;
    case BindingAction::Click:
      if (down) clicks_.push_back(row);
      return;
  }
}

void KeyBindings::mouseMotion(float dx, float dy) {
  // Drops the whole motion if either part is NaN or infinite, so neither axis moves alone.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  const float scale = input_.mouseScale();
  input_.addAxis(mouseX_, dx * scale);
  input_.addAxis(mouseY_, dy * scale);
}

void KeyBindings::releaseAll() {
  // Goes through rowEvent() so that buttons and axes are worked out again; clearing the flags
  // alone would leave them set in the input.
  for (std::uint32_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].down) rowEvent(i, false);
  clicks_.clear();
}

}  // namespace eng
