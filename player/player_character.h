#pragma once
// The player's own body model, on the model object under the player. In third person the whole
// model is drawn: it stands under the player, faces where the player moves or aims, plays the
// locomotion, prone, swimming, reload, switch and attack states, turns spine and chest with the
// view pitch and holds a third-person copy of the drawn weapon. In first person the model only
// casts the player's shadow, and a copy of it with head and arms shrunk away is drawn below the
// camera (when `displayVisibleBody`), so looking down shows a body and legs.
//
// Runs after the aim view (its reload flag is this frame's) and before animation; the bone
// overrides run late in the frame, after animation has posed the bones.
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Animator;
struct AnimatorController;
struct Material;
class Renderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng
class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class GunSway;
class InputControl;
class Ironsights;
class PlayerWeapons;
class SmoothMouseLook;
class ThirdPersonWeapons;
class WeaponBehavior;

class PlayerCharacter : public eng::Behaviour<PlayerCharacter> {
 public:
  static constexpr int kExecutionOrder = -94;
  // The humanoid bones the model is driven by, found by name under its animator.
  static constexpr const char* kHeadBone = "Head";
  static constexpr const char* kChestBone = "Chest";
  static constexpr const char* kSpineBone = "Spine";
  static constexpr const char* kLeftUpperArmBone = "LeftUpperArm";
  static constexpr const char* kRightUpperArmBone = "RightUpperArm";
  static constexpr const char* kLeftHandBone = "LeftHand";
  static constexpr const char* kRightHandBone = "RightHand";
  static constexpr const char* kWeaponModelsName = "Weapon Models";  // the holder put in the right hand

  // --- links, resolved at start
  eng::Ref<eng::Animator> anim;
  eng::ObjectRef headBone, chestBone, spineBone;
  eng::ObjectRef mainCamTransform;
  eng::Ref<CameraControl> CameraControlComponent;
  eng::ObjectRef playerObj, playerTransform, weaponObj;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<FPSRigidBodyWalker> walkerComponent;
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<GunSway> GunSwayComponent;
  eng::Ref<SmoothMouseLook> SmoothMouseLookComponent;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the drawn weapon, refreshed every frame
  eng::ObjectRef myTransform;
  std::vector<eng::Ref<eng::Renderer>> AllSkinnedMeshes;  // skinned renderers under the model
  std::vector<eng::Ref<eng::Renderer>> AllMeshRenderers;  // the other renderers under it
  eng::Ref<ThirdPersonWeapons> weaponModels;
  eng::ObjectRef fpBodyObj;  // the first-person body copy
  eng::ObjectRef fpBodyTransform;
  eng::Ref<eng::Animator> fpBodyAnim;
  eng::Ref<eng::SkinnedMeshRenderer> fpBodySkinnedMesh;

  // --- settings
  bool displayVisibleBody = true;
  std::shared_ptr<const eng::AnimatorController> fpBodyController;
  std::shared_ptr<eng::Material> alternateBodyMaterial;
  int materialToReplace = 0;
  eng::Vec3 weaponModelParentAngles{355.03f, 276.66f, 269.42f};
  float modelStandScale = 1.4f, modelCrouchScale = 1.1f;
  float tpMeshScale = 0.95f;
  float modelUp = 1.8f;
  float modelUpFP = -0.15f, modelUpCrouch = 1.1f, modelUpCrouchUnarmed = 0.05f, modelUpRun = 1.1f;
  float modelForward = -0.35f, modelForwardSprint = -0.35f, modelForwardCrouch = -0.3f, modelForwardDown = -4.5f;
  float modelPitch = -7, modelPitchCrouch = -7, modelPitchRun = -20;
  float forwardYawAng = 0, idleYawAng = 0, idleYawAngUnarmed = 0, sprintStrafeRight = 0;  // set in the scene
  float yawAngUnarmedCrouchStrafe = -25;
  float slerpSpeed = 14, boneSpeed = 4;
  float inputSmoothingSpeed = 4;
  float fireUpTime = 2, fireShotTime = 0.4f, offhandMeleeTime = 0.14f;
  float headRotation = 0.7f, headRotationCrouch = 0.4f;
  float proneTransitionLength = 0.7f;
  float reloadDurationRifle = 2.25f, reloadDurationPistol = 1, reloadDurationShotgun = 1;
  float switchDuration = 0.3f;
  float arrowVisibleDelay = 0.4f;
  float aimOffset = 0, swimFireAng = 0, angOffset = 0;  // set in the scene / 0
  float mLookAng = 0, mLookAng2 = 0, mLookAngProne = 0, mLookAngProne2 = 0, mLookAngBow = 0, mLookAngBow2 = 0;
  bool fpTorsoAlwaysAims = false;

  // --- run-time state
  int moveDir = 0, moveState = 0, proneTransition = 0;
  float forwardSpeedAmt = 0;
  eng::Vec2 moveInputs, moveSmoothed;
  float swimBlend = 0;
  float rotAngleAmt = 0, modelForwardAmt = 0, modelRightAmt = 0, modelPitchAmt = 0, modelUpAmt = 0;
  float modelScaleAmt = 1, bodyAngAmt = 0, swimFireAngAmt = 0;
  float bodyAng = 0;
  float facingAngleDelta = 0;
  float turnTimer = 0;
  float boneAng1 = 0, boneAng1Amt = 0;
  float aimOffsetAmt = 0;
  float boneSpeedAmt = 4;
  float torsoLayerWeight = 0, torsoLayerWeight2 = 0;
  eng::Vec3 spineAngles, chestAngles, spineAnglesTarg, chestAnglesTarg;
  float idleTime = -32, moveTime = -32, fireTime = -32, sprintTime = -32, proneMoveTime = -32,
        proneStanceTime = -32, reloadStartTime = -32, weapDownTime = -32;
  float crawlTime = -32;
  float reloadDuration = 2.25f;
  float modelPosSmoothSpeed = 0.0001f;
  float tpswitchTime = 0;  // when the view last returned to first person
  int lastWeapon = -1;     // nothing shown yet, so the starting weapon is shown
  bool tpModeState = false;
  bool deadState = false;
  bool rotateHead = false;
  bool offhandState = false;
  bool meleeMove = false;

  static void describe(eng::ClassBuilder<PlayerCharacter>& c);

  void start() override;
  void update() override;
  void lateUpdate() override;

  // Shows the drawn slot's third-person models and hides the others (after a switch).
  void SelectCurrentWeapon();

 private:
  void resolveLinks();
  void buildBodyCopy();
  void wireWeaponModels();
  void placeModel(float dt, float smoothDt, float now);
  void applyViewMode();
  void setLocomotion(float dt, float smoothDt, float now);
  void aimAndFire(float dt, float now);
  void reloadTriggers(float now);
  void arms(float dt, float smoothDt, float now);
  void hideAllWeaponModels();
  bool aimedOrAttacking(float now) const;
  void setBothInt(int hash, int v);
  void setBothFloat(int hash, float v, float damp, float dt);

  bool linked_ = false;
  bool viewModeKnown_ = false;
  bool lastThirdPerson_ = false;
  bool lastProne_ = false, lastCrouchOrStand_ = true;
  bool wasReloading_ = false;
  bool wasOffhand_ = false;
  bool wasTurning_ = false;
  float proneDownTime_ = -32, proneUpTime_ = -32;
  bool proneUpToCrouch_ = false;
  // The bones' rest poses: animation does not pose them here, so the overrides apply to these
  // rather than adding up frame after frame.
  eng::Quat headRest_, spineRest_, chestRest_;
  eng::Vec3 modelPosVel_;
  eng::Vec3 modelPos_;
  bool modelPosSeeded_ = false;
};
