#include "platform/ui/touch_control.h"

#include "platform/core/engine.h"

namespace eng {

void TouchControl::onEnable() { moveTo(State::Shown); }

void TouchControl::onDisable() {
  if (state_ != State::Unknown) moveTo(State::Hidden);
}

void TouchControl::onDestroy() { moveTo(State::Unknown); }

void TouchControl::announce() {
  // Hidden until its enable hook shows it: a control deactivated before that hook ran (while
  // its scene is built) gets no disable hook either.
  if (state_ == State::Unknown) moveTo(State::Hidden);
}

bool TouchControl::namesChanged() const {
  return toldKind_ != kind || toldButton_ != button || toldAxisX_ != axisX || toldAxisY_ != axisY;
}

// Adds or removes this control's buttons and axes, in `state`'s view, to or from the kit.
void TouchControl::tell(State state, bool add) {
  if (state == State::Unknown) return;
  TouchInput& in = engine().input();
  const ControlView view = state == State::Shown ? ControlView::Shown : ControlView::Hidden;
  for (ButtonId id : buttonIds_) add ? in.addControl(id, view) : in.removeControl(id, view);
  for (AxisId id : axisIds_) add ? in.addControl(id, view) : in.removeControl(id, view);
}

void TouchControl::moveTo(State next) {
  if (next == State::Unknown && state_ == State::Unknown) return;
  const bool renamed = state_ == State::Unknown || namesChanged();
  if (next == state_ && !renamed) return;
  tell(state_, false);
  if (renamed) {
    // The names were set or changed since the kit was last told: take them as they are now.
    TouchInput& in = engine().input();
    toldKind_ = kind;
    toldButton_ = button;
    toldAxisX_ = axisX;
    toldAxisY_ = axisY;
    buttonIds_.clear();
    axisIds_.clear();
    if (kind == TouchControlKind::Button) {
      if (ButtonId id = button.empty() ? ButtonId{} : in.buttonId(button); id.valid()) buttonIds_.push_back(id);
    } else {
      for (const std::string* a : {&axisX, &axisY})
        if (AxisId id = a->empty() ? AxisId{} : in.axisId(*a); id.valid()) axisIds_.push_back(id);
    }
  }
  tell(next, true);
  state_ = next;
}

}  // namespace eng
