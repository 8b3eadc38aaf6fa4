#pragma once
// The aiming view on the player's root object: every frame it decides where the held weapon sits
// in front of the camera (hip, aimed down the sights, backstab, running), the field of view of
// the main and weapon cameras, the idle, strafe and jump motion of the weapon, the recoil kick
// back, and how strongly the camera and the weapon bob in each movement state. It also carries
// the aim state the weapons write (`reloading`, `climbMove`, `switchMove`) and the roll settings
// the camera reads.
//
// Runs after the weapons (they set `reloading` and the shot time this frame), so the weapon's
// placement it writes is final for the frame.
#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Animator;
class Camera;
}  // namespace eng
class WeaponPivot;
class WeaponBehavior;
class SmoothMouseLook;
class PlayerWeapons;
class FPSRigidBodyWalker;
class FPSPlayer;
class InputControl;
class CamAndWeapAnims;
class CameraControl;

enum class zoomType { hold = 0, toggle = 1, both = 2 };

class Ironsights : public eng::Behaviour<Ironsights> {
 public:
  static constexpr int kExecutionOrder = -95;

  // Links, set in the scene or resolved at start.
  eng::ObjectRef playerObj;
  eng::ObjectRef weaponObj;
  eng::ObjectRef CameraObj;
  eng::ObjectRef gunObj;
  eng::ObjectRef gun;    // the weapon-view transform that is moved (the drawn slot)
  eng::ObjectRef pivot;  // the point the weapon turns about
  eng::ObjectRef WeapCameraObj;
  eng::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<WeaponPivot> WeaponPivotComponent;
  eng::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
  eng::Ref<eng::Animator> CamAndWeapAnimator;  // the bob animator
  eng::Ref<CameraControl> CameraControlComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;
  eng::Ref<eng::AudioSource> aSource;

  // Settings.
  float defaultFov = 75;
  float sprintFov = 85;
  float weaponCamFovDiff = 20;
  float FovSmoothSpeed = 0.15f;
  zoomType zoomMode = zoomType::both;
  eng::ClipRef sightsUpSnd;
  eng::ClipRef sightsDownSnd;
  eng::Vec3 walkPositionBob = eng::Vec3::one();
  eng::Vec3 walkAngleBob = eng::Vec3::one();
  float walkBobSpeed = 1;
  eng::Vec3 sprintPositionBob = eng::Vec3::one();
  eng::Vec3 sprintAngleBob = eng::Vec3::one();
  float sprintBobSpeed = 1;
  eng::Vec3 crouchPositionBob = eng::Vec3::one();
  eng::Vec3 crouchAngleBob = eng::Vec3::one();
  float crouchBobSpeed = 1;
  eng::Vec3 pronePositionBob = eng::Vec3::one();
  eng::Vec3 proneAngleBob = eng::Vec3::one();
  float proneBobSpeed = 1;
  eng::Vec3 zoomPositionBob = eng::Vec3::one();
  eng::Vec3 zoomAngleBob = eng::Vec3::one();
  float zoomBobSpeed = 1;
  float zoomBobSpeedCrouch = 1;
  float swimBobSpeedFactor = 0.6f;
  float sprintStrafeRoll = 2;
  float walkStrafeRoll = 1;
  float lookRoll = 1;
  float btLookRoll = 1;
  float swimLookRoll = 1;
  float rollReturnSpeed = 4;
  float rollReturnSpeedSwim = 2;
  float idleBobAmt = 1;
  float swimBobAmt = 1;
  float horizontalGunPosAmt = -0.02f;
  float gunup = 0.015f;
  float gunRunUp = 1;
  float bobDampSpeed = 0.1f;

  // Working state, much of it read and written by other player components.
  eng::Vec3 nextPos;
  eng::Vec3 newPos;
  eng::Vec3 dampVel;
  float zPosRecNext = 0;
  float zPosRec = 0;
  float recZDamp = 0;
  float nextFov = 75;
  float newFov = 75;
  float dampFOV = 0;
  float yDampSpeed = 0.18f;
  float yDampSpeedAmt = 0.18f;
  float zDampSpeed = 0.1f;
  bool zoomSfxState = true;  // true: the sights are down
  bool reloading = false;
  bool dzAiming = false;
  eng::Vec3 camPositionBobAmt;
  eng::Vec3 camAngleBobAmt;
  eng::Vec3 weapPositionBobAmt;
  eng::Vec3 weapAngleBobAmt;
  float moveInputAmt = 0;
  float moveInputSpeed = 0;
  float swimBobSpeedAmt = 1;
  float strafeSideAmt = 0;
  float sprintXPositionAmt = 0;
  float bobMove = 0;
  float sideMove = 0;
  float switchMove = 0;
  float climbMove = 0;
  float jumpmove = 0;
  float jumpAmt = 0;  // the landing dip, written by the camera
  float idleX = 0;
  float idleY = 0;
  float side = 0;  // look sway, written by the gun sway
  float raise = 0;
  eng::Vec3 tempGunPos;
  eng::Vec3 pivotAmt;
  eng::Vec3 dampVel2;
  eng::Vec3 rotateAmtNeutral;

  static void describe(eng::ClassBuilder<Ironsights>& c);

  void start() override;
  void update() override;

  void PlayIdleAnim();
  void PlayWalkingAnim();
  void PlaySprintingAnim();

  // The main camera's field of view less `weaponCamFovDiff`, never below 1 degree: a scope's
  // narrow view would otherwise give the weapon camera a negative one.
  float weaponCameraFov(float mainFov) const;

 private:
  void resolveLinks();
  void setBob(bool walking, bool sprinting, bool idle);
  void movementPose(const WeaponBehavior& w, float now, float dt, bool aimed);
  void aimedOrHip(const WeaponBehavior& w, float now, float dt, float smoothDt);
  void placeWeapon(const WeaponBehavior& w, float smoothDt);
  void playSights(const eng::ClipRef& clip, const WeaponBehavior& w);
  float cameraHeight() const;
  void moveBob(eng::Vec3 camPos, eng::Vec3 camAng, eng::Vec3 weapPos, eng::Vec3 weapAng, float camRate, float dt);
  eng::Camera* mainCamera() const;

  bool linked_ = false;
};
