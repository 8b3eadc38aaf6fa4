#pragma once
// Weapon sway on "FPS Weapons": turns the weapon object with the view every frame (so the weapons
// aim where the player looks), adds the lean roll and the roll kick of a shot, and turns the speed
// of looking into a small positional lag of the weapon that it hands to the aim view (`side`,
// `raise`), limited by the weapon's sway factors and the stance.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class CameraControl;
class FPSRigidBodyWalker;
class Ironsights;
class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class WeaponBehavior;

class GunSway : public eng::Behaviour<GunSway> {
 public:
  // After the camera has placed itself, before the weapons read the view.
  static constexpr int kExecutionOrder = -120;

  // Links, resolved at start.
  eng::ObjectRef myTransform;
  eng::Ref<CameraControl> CameraControlComponent;
  eng::ObjectRef playerObj;
  eng::ObjectRef cameraObj;  // the main camera's parent: the look object
  eng::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // refreshed every frame

  float swayAmount = 1;  // the weapon pivot overwrites it
  float dampSpeed = 0.001f;
  float swayVal = 0;
  float swingAmt = 0;
  float swingSpeed = 0;
  eng::Vec3 targetRotation;   // the view's pitch, yaw and roll this frame
  eng::Vec3 targetRotation2;  // its smoothed pitch and yaw
  float dampVelocity1 = 0;
  float dampVelocity2 = 0;
  float zAxis1 = 0;  // camera roll
  float zAxis2 = 0;  // look-object roll
  float localSide = 0;  // the camera clears both when the view mode changes
  float localRaise = 0;
  float zDamp = 0;
  float zDampVel = 0;
  eng::Vec3 tempEulerAngles;
  bool dzAiming = false;

  static void describe(eng::ClassBuilder<GunSway>& c) { c.order(kExecutionOrder); }

  void start() override;
  void update() override;

 private:
  void resolveLinks();
  bool linked_ = false;
};
