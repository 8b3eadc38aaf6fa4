#include "platform/ui/on_screen_control.h"

#include "platform/core/engine.h"

namespace eng {

void OnScreenControl::onEnable() { moveTo(State::Shown); }

void OnScreenControl::onDisable() {
  if (state_ != State::Unknown) moveTo(State::Hidden);
}

void OnScreenControl::onDestroy() { moveTo(State::Unknown); }

// Adds or removes this control's buttons and axes, in `state`'s view, to or from the kit.
void OnScreenControl::tell(State state, bool add) {
  if (state == State::Unknown) return;
  TouchInput& in = engine().input();
  const ControlView view = state == State::Shown ? ControlView::Shown : ControlView::Hidden;
  for (ButtonId id : buttonIds_) add ? in.addControl(id, view) : in.removeControl(id, view);
  for (AxisId id : axisIds_) add ? in.addControl(id, view) : in.removeControl(id, view);
}

void OnScreenControl::moveTo(State next) {
  const bool renamed = toldButtons_ != buttons || toldAxes_ != axes;
  if (next == state_ && !renamed) return;
  tell(state_, false);
  if (renamed) {
    // The lists were set or changed since the kit was last told: take them as they are now.
    TouchInput& in = engine().input();
    toldButtons_ = buttons;
    toldAxes_ = axes;
    buttonIds_.clear();
    axisIds_.clear();
    for (const std::string& b : buttons)
      if (ButtonId id = in.buttonId(b); id.valid()) buttonIds_.push_back(id);
    for (const std::string& a : axes)
      if (AxisId id = in.axisId(a); id.valid()) axisIds_.push_back(id);
  }
  tell(next, true);
  state_ = next;
}

}  // namespace eng
