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
#include <string>

#include "platform/core/component.h"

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

  // Whether a finger is down on the control now (written by the backend).
  bool pressed() const { return pressed_; }
  void setPressed(bool p) { pressed_ = p; }

 private:
  bool pressed_ = false;
};

}  // namespace eng
