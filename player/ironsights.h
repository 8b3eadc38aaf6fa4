#pragma once
// The aiming view on the player's root object: where the held weapon sits, the field of view,
// the bob amounts and the roll settings the camera uses. Declared here with what the vitals,
// look and camera read and write; the weapon-view behaviour fills it in under these names.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

class WeaponPivot;
class WeaponBehavior;

enum class zoomType { hold = 0, toggle = 1, both = 2 };

class Ironsights : public eng::Behaviour<Ironsights> {
 public:
  eng::ObjectRef playerObj;
  eng::ObjectRef weaponObj;
  eng::ObjectRef CameraObj;
  eng::ObjectRef gunObj;
  eng::ObjectRef gun;
  eng::ObjectRef pivot;
  eng::ObjectRef WeapCameraObj;
  eng::Ref<WeaponPivot> WeaponPivotComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;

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

  // Working state read and written by other player components.
  bool zoomSfxState = true;
  bool reloading = false;
  bool dzAiming = false;
  eng::Vec3 camPositionBobAmt;
  eng::Vec3 camAngleBobAmt;
  eng::Vec3 weapPositionBobAmt;
  eng::Vec3 weapAngleBobAmt;
  float switchMove = 0;
  float climbMove = 0;
  float jumpmove = 0;
  float jumpAmt = 0;  // the landing dip, written by the camera
  float side = 0;     // look sway, written by the gun sway
  float raise = 0;
};
