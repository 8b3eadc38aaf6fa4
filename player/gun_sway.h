#pragma once
// Weapon sway on "FPS Weapons". Declared with what the camera writes; the weapon-view
// behaviour fills it in under these names.
#include "platform/core/component.h"

class GunSway : public eng::Behaviour<GunSway> {
 public:
  float swayAmount = 1;
  float dampSpeed = 0.001f;
  float swayVal = 0;
  float swingAmt = 0;
  float swingSpeed = 0;
  float localSide = 0;   // the camera clears both when the view mode changes
  float localRaise = 0;
  bool dzAiming = false;
};
