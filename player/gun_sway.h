#pragma once
// Weapon sway on "FPS Weapons": turns the weapon object with the view every frame, so the weapons
// aim where the player looks. The sway itself (the lag behind fast looking, the lean and shot
// roll) is the weapon-view work's, under these names.
#include "platform/core/component.h"

class GunSway : public eng::Behaviour<GunSway> {
 public:
  // After the camera has placed itself, before the weapons read the view.
  static constexpr int kExecutionOrder = -120;

  float swayAmount = 1;
  float dampSpeed = 0.001f;
  float swayVal = 0;
  float swingAmt = 0;
  float swingSpeed = 0;
  float localSide = 0;   // the camera clears both when the view mode changes
  float localRaise = 0;
  bool dzAiming = false;

  static void describe(eng::ClassBuilder<GunSway>& c) { c.order(kExecutionOrder); }

  void update() override;
};
