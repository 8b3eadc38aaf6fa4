#pragma once
// An on-screen touch control (the move stick, the look area, the fire or jump button...): the
// touch-input buttons and axes it produces. It tells the input kit whether it is on screen, so
// that a control the player cannot see (its object hidden, its panel hidden with it, or the
// component disabled) drives nothing: while every on-screen control of a button or axis is
// hidden, the kit reads that button as released and that axis as at rest, whatever its sources
// hold. A control counts from its first activation on; its lists are read at every change.
//
//   auto& fire = fireButton.addComponent<eng::OnScreenControl>();
//   fire.buttons = {"Fire"};
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/input/input.h"

namespace eng {

class OnScreenControl : public Behaviour<OnScreenControl> {
 public:
  std::vector<std::string> buttons;  // names in the input kit
  std::vector<std::string> axes;

  OnScreenControl() = default;
  // A copy is a control of its own: it tells the kit about itself when it first shows.
  OnScreenControl(const OnScreenControl& o) : Behaviour(o), buttons(o.buttons), axes(o.axes) {}

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Whether the kit counts this control as shown (false before it first showed and after it
  // went away).
  bool shown() const { return state_ == State::Shown; }

 private:
  enum class State { Unknown, Shown, Hidden };
  void moveTo(State next);
  void tell(State state, bool add);
  State state_ = State::Unknown;
  // The names as the kit was told them, and their handles.
  std::vector<std::string> toldButtons_, toldAxes_;
  std::vector<ButtonId> buttonIds_;
  std::vector<AxisId> axisIds_;
};

}  // namespace eng
