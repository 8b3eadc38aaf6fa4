#pragma once
// On the look object (the main camera's parent): turns the look axes into yaw and pitch, folds
// in weapon recoil, clamps the pitch and smooths the view's rotation.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/input/input.h"

class InputControl;
class FPSPlayer;
class CameraControl;

class SmoothMouseLook : public eng::Behaviour<SmoothMouseLook> {
 public:
  // After the player and its walker, before the camera places itself.
  static constexpr int kExecutionOrder = -140;

  eng::Ref<InputControl> InputComponent;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<CameraControl> CameraControlComponent;  // on the main camera, a child of this object

  float sensitivity = 4;
  float sensitivityAmt = 4;  // `sensitivity` at start; the aim view lowers it while aimed
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -85;
  float maximumY = 85;
  float rotationX = 0;  // accumulated yaw, degrees
  float rotationY = 0;  // accumulated pitch, degrees, positive looking up
  float inputY = 0;     // the pitch as others see it, recoil included
  float horizontalDelta = 0;  // yaw change this frame
  float smoothSpeed = 0.35f;
  float playerMovedTime = 0;  // the view snaps for a moment after this
  eng::Quat originalRotation;
  float recoilX = 0;
  float recoilY = 0;
  bool dzAiming = false;  // deadzone aiming: the look axes move the weapon, not the view
  bool invertVerticalLook = false;
  bool thirdPerson = false;
  bool tpIdleCamRotate = false;
  eng::Quat xQuaternion;
  eng::Quat yQuaternion;

  static void describe(eng::ClassBuilder<SmoothMouseLook>& c) { c.order(kExecutionOrder); }

  void start() override;
  void update() override;

  // The angle's remainder after division by 360 (sign kept), clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);

 private:
  eng::AxisId lookAxis_;  // "Mouse X": hidden with the on-screen look, when play stops
};
