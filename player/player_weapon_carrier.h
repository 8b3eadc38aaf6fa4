#pragma once
// The player's side of the weapons' carrier interface, on the player's root object: reads the
// controls, stance and view the weapons need from the input, the vitals, the walker, the aim
// view, the look and the camera, and makes the changes a switch, a shot or a reload asks for.
#include "platform/core/handle.h"
#include "weapons/weapon_carrier.h"

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class CameraControl;
class SmoothMouseLook;
class WeaponPivot;

class PlayerWeaponCarrier : public eng::Behaviour<PlayerWeaponCarrier, WeaponCarrier> {
 public:
  // Resolved from the player on first use.
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<CameraControl> CameraControlComponent;
  eng::Ref<SmoothMouseLook> MouseLookComponent;
  eng::Ref<WeaponPivot> WeaponPivotComponent;

  void readControls(CarrierControls& out) const override;
  void readStance(CarrierStance& out) const override;
  eng::Transform* viewTransform() const override;
  eng::Transform* weaponPivot() const override;
  eng::Animator* cameraAnimator() const override;
  eng::Animator* bodyAnimator() const override;
  eng::Collider* bodyCollider() const override;
  eng::Rigidbody* body() const override;
  void hideWeapon() override;
  void setZoomed(bool zoomed) override;
  void setReloading(bool reloading) override;
  void setSwitchMove(float offset) override;
  void setClimbMove(float offset) override;
  void drawWeapon(WeaponBehavior* weapon, eng::GameObject* slot) override;
  void zeroCameraAngles() override;
  void addRecoil(float x, float y) override;
  void UpdateHitTime() override;

 private:
  void resolve() const;
  mutable bool resolved_ = false;
};
