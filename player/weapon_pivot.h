#pragma once
// The weapon pivot under "FPS Weapons" (its first child holds the weapon models): returns the
// weapon to the centre of the view after every disturbance, and runs deadzone aiming, in which
// the look input moves the weapon inside a box in front of the camera and turns the view only
// once the weapon reaches the box's edge. It also starts the weapon's jump and landing motions.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Animator;
}
class GunSway;
class SmoothMouseLook;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class PlayerWeapons;
class Ironsights;
class WeaponBehavior;

class WeaponPivot : public eng::Behaviour<WeaponPivot> {
 public:
  // After the gun sway has turned the weapon object, before the weapons cast along the pivot.
  static constexpr int kExecutionOrder = -115;

  // Links, resolved at start (`pivot` is set in the scene).
  eng::Ref<GunSway> GunSwayComponent;
  eng::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  eng::ObjectRef playerObj;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // refreshed every frame
  eng::Ref<eng::Animator> PivotAnimatorComponent;
  eng::ObjectRef myTransform;
  eng::ObjectRef childTransform;  // the first child
  eng::ObjectRef pivot;           // the point the weapon turns about

  bool noDeadzoneAiming = false;
  bool deadzoneLooking = false;
  bool deadzoneZooming = false;
  bool swayLeadingMode = false;
  bool swayLeadingFollowCrosshair = true;
  float horizontalSpeed = 1;
  float verticalSpeed = 1;
  float swayAmount = 1;
  float neutralSpeed = 0.2f;
  float maxFreeAimFOV = 15;

  // State.
  float x = 0;  // this frame's yaw and pitch step, degrees
  float y = 0;
  float sumX = 0;  // the offset inside the box
  float sumY = 0;
  eng::Vec2 rotateAmtNeutral;  // (pitch, yaw) back to the centre
  float cameraParentYaw = 0;   // the child's signed pitch
  float swayAmt = 1;           // the gun sway's swayAmount at start
  bool init = true;            // the normal mode has been set up
  bool dzSprintState = false;
  bool dzProneState = false;
  bool dzClimbState = false;
  bool dzAimState = false;
  bool dzZoomState = false;
  bool wasDeadzoneZooming = false;
  float xVel = 0;
  float yVel = 0;
  eng::Vec3 animOffsetTarg;  // driven by the pivot animator's jump and landing motions

  static void describe(eng::ClassBuilder<WeaponPivot>& c) {
    c.order(kExecutionOrder);
    c.op("PlayJumpAnim", &WeaponPivot::PlayJumpAnim);
    c.op("PlayLandAnim", &WeaponPivot::PlayLandAnim);
    c.op("ToggleDeadzoneZooming", &WeaponPivot::ToggleDeadzoneZooming);
    c.op("ToggleSwayLeadingMode", &WeaponPivot::ToggleSwayLeadingMode);
  }

  void start() override;
  void update() override;

  // The weapon's jump and landing motions (the walker calls these).
  void PlayJumpAnim();
  void PlayLandAnim();
  void ToggleDeadzoneZooming();
  void ToggleSwayLeadingMode();

  // A local Euler angle in [0, 360) as a signed angle in (-180, 180].
  static float signedLocal(float a) { return a < 180 ? a : a - 360; }

 private:
  void resolveLinks();
  void modeStep(const WeaponBehavior& w, bool aimed, float now);
  void hideCrosshair();
  bool jumpingAnims() const;

  bool linked_ = false;
};
