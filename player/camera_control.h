#pragma once
// On the main camera: follows a smoothed copy of the body with the walker's lean and posture
// height, adds the camera bob and roll, runs the optional third-person view (orbit, zoom,
// line-of-sight pull-in) and drives the weapon's landing dip.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/physics/types.h"

namespace eng {
class Animator;
}
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
class GunSway;
class PlayerWeapons;
class Ironsights;
class CamAndWeapAnims;
class WorldRecenter;
class PlayerCharacter;

class CameraControl : public eng::Behaviour<CameraControl> {
 public:
  // After the look has turned, so the camera places itself with this frame's rotation.
  static constexpr int kExecutionOrder = -130;

  // Links: `playerObj` is set in the scene, the rest resolved from it at start.
  eng::ObjectRef playerObj;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::ObjectRef weaponObj;
  eng::Ref<SmoothMouseLook> MouseLookComponent;
  eng::Ref<GunSway> GunSwayComponent;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<WorldRecenter> WorldRecenterComponent;
  eng::Ref<eng::Animator> AnimatorComponent;
  eng::Ref<PlayerCharacter> PlayerCharacterComponent;  // registered by the character model
  eng::ObjectRef PlayerCharacterObj;
  eng::ObjectRef gun;  // the drawn weapon's slot, pointed at by the inventory

  // Settings.
  float camSmoothSpeed = 0.075f;
  float returnSpeedAmt = 4;
  float landTime = 0.35f;
  float landAmt = 1;
  bool allowThirdPerson = true;
  bool allowFirstPerson = true;
  float horizontalRotateSpeed = 5;
  float verticalRotateSpeed = 5;
  float minZoom = 1.45f;
  float maxZoom = 10;
  float verticalMin = -25;
  float verticalMax = 85;
  float sphereSizeTpCol = 0.3f;
  float rayTestPadding = -0.5f;
  float fpZoomHeadHeight = 1.27f;
  float tpModeSwitchZoomDist = 0.65f;
  eng::Vec2 offset;  // set in the scene
  eng::Vec2 offsetAmt;
  bool constantLooking = false;
  uint32_t clipMask = eng::kDefaultRaycastLayers;  // set in the scene

  // State.
  bool thirdPersonActive = false;
  bool tpState = false;
  bool tpSwitching = false;
  bool tpScopeState = false;
  float tpPressTime = -16;
  bool tpPressState = false;  // this press of the toggle control has already switched the view
  bool rotating = false;
  bool idleRotating = false;
  bool rotated = false;
  bool angleState = false;
  float zoomDistance = 0;
  float previousZoomDist = 0;
  bool zoomState = false;
  float smoothedDistance = 0;
  float currentDistance = 0;
  eng::Vec3 direction;
  eng::Quat camRotation;
  float horizontal = 0;
  float vertical = 0;
  eng::Vec3 targetPos;
  eng::Vec3 targetPos2;
  eng::Vec3 camPos;
  eng::Vec3 tempLerpPos;
  eng::Vec3 dampVel;
  float lerpSpeedAmt = 0;
  float dampOrg = 0;
  float dampVelocity = 0;
  float stancePos = 0;
  float stancePosAmt = 0;
  float rollAmt = 0;
  float lookRollAmt = 0;
  float deltaAmt = 0;
  eng::Vec3 CameraAnglesAnim;
  eng::Vec3 tempCamAngles;
  bool landState = false;
  float landStartTime = -16;
  float landValue = 0;
  float gunDown = 0;
  float movingTime = -16;  // the camera follows rigidly for 0.75 s after this
  bool viewUnderwater = false;

  static void describe(eng::ClassBuilder<CameraControl>& c) { c.order(kExecutionOrder); }

  void start() override;
  void update() override;

  static float ClampAngle(float angle, float min, float max);
  // How far the camera must come in from `zoomDistance` so that nothing stands between the
  // target and it: 0 when the view is clear, negative otherwise.
  float AdjustLineOfSight(eng::Vec3 target, eng::Vec3 direction);

 private:
  void resolveLinks();
  void viewModeStep(float now);
  void followStep(float now, float dt, float smoothDt);
  void firstPersonStep(float now, float dt);
  void thirdPersonStep(float now, float dt, float smoothDt);
  void landingDipStep(float now, float dt);
  void enterFirstPerson(float now);

  bool zoomWasHeld_ = false;  // aimed last frame (third-person zoom)
  bool wasGrounded_ = true;
  float currentDistanceVel_ = 0;
};
