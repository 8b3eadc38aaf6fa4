#pragma once
// On-screen touch controls: a widget (with a RectTransform, usually under the scene's
// controller panel) that turns touches on its rectangle into the touch-input kit's buttons and
// axes. The windowed backend hit-tests touches (and the mouse while the cursor is free) against
// them like any interactable widget; headless they are plain state.
//
//  - Button: the named button is held while a finger is down on the rectangle (the finger may
//    slide off and stays its own until it lifts).
//  - Stick: the two range axes follow the finger's offset from the rectangle's centre, -1..1
//    over `radius` canvas units; lifting the finger puts them back to 0.
//  - LookArea: the finger's motion, times `sensitivity`, is added to the two pointer axes.
//
// A control also tells the input kit whether it is on screen, so that one the player cannot see
// (its object hidden, its panel hidden with it, or the component disabled) drives nothing: while
// every on-screen control of a button or axis is hidden, the kit reads that button as released
// and that axis as at rest, whatever its sources hold (the scripted source and the keyboard
// included). A control counts from its first activation on, or from announce() (which scene
// builders call so that a panel built hidden, or hidden before it first showed, still takes its
// controls out of the player's hands); its names are read again at every change. A scene load
// forgets every control of the scene it tears down.
//
//   auto& fire = fireButton.addComponent<eng::TouchControl>();
//   fire.button = "Fire";
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/input/input.h"

namespace eng {

enum class TouchControlKind { Button, Stick, LookArea };

class TouchControl : public Behaviour<TouchControl> {
 public:
  using Kind = TouchControlKind;
  TouchControlKind kind = TouchControlKind::Button;
  std::string button;             // Button: the input kit's button name
  std::string axisX, axisY;       // Stick and LookArea: axis names (either may be empty)
  float radius = 0;               // Stick: canvas units for a full deflection; 0: half the rectangle
  float sensitivity = 0.1f;       // LookArea: axis units per canvas unit of motion
  bool invertY = false;           // LookArea: dragging down looks up
  bool interactable = true;

  TouchControl() = default;
  // A copy is a control of its own: it tells the kit about itself when it first shows.
  TouchControl(const TouchControl& o)
      : Behaviour(o), kind(o.kind), button(o.button), axisX(o.axisX), axisY(o.axisY), radius(o.radius),
        sensitivity(o.sensitivity), invertY(o.invertY), interactable(o.interactable) {}

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Tells the kit about the control now, as hidden until it first shows, if it has not told it
  // yet (set its names first).
  void announce();

  // Whether a finger is down on the control now (written by the backend).
  bool pressed() const { return pressed_; }
  void setPressed(bool p) { pressed_ = p; }

  // Whether the kit counts this control as shown (false before it first showed and after it
  // went away).
  bool shown() const { return state_ == State::Shown; }

 private:
  enum class State { Unknown, Shown, Hidden };
  void moveTo(State next);
  void tell(State state, bool add);
  bool namesChanged() const;

  bool pressed_ = false;
  State state_ = State::Unknown;
  // What the kit was told: the kind and names, and their handles.
  TouchControlKind toldKind_ = TouchControlKind::Button;
  std::string toldButton_, toldAxisX_, toldAxisY_;
  std::vector<ButtonId> buttonIds_;
  std::vector<AxisId> axisIds_;
};

}  // namespace eng
