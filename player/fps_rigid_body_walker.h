#pragma once
// The player's body: a rigid capsule with frozen rotation, moved by velocity changes once per
// physics step. Owns posture (standing, crouched, prone, leaning), running with a stamina
// budget, jumping and landing, fall damage, swimming and drowning, ladders and edges, riding
// moving platforms and the choice of landing sound by surface.
//
// Runs after the input and the player (they publish this frame's controls and vitals) and
// before the look and the camera (they read the posture heights and lean written here).
#include <cstdint>
#include <memory>

#include "characters/npc/npc_player_view.h"
#include "core/layers.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/base/math.h"
#include "platform/physics/types.h"

namespace eng {
class Animator;
class CapsuleCollider;
class Collider;
class PhysicsWorld;
class SphereCollider;
class Rigidbody;
}  // namespace eng

class SmoothMouseLook;
class FPSPlayer;
class InputControl;
class Footsteps;
class WeaponBehavior;
class PlayerWeapons;
class CameraControl;
class Ironsights;
class PlayerCharacter;

class FPSRigidBodyWalker : public eng::Behaviour<FPSRigidBodyWalker>, public NpcPlayerView {
 public:
  static constexpr int kExecutionOrder = -150;

  enum class sprintType { hold = 0, toggle = 1, both = 2 };

  // --- links, set in the scene or resolved at start
  eng::Ref<SmoothMouseLook> SmoothMouseLookComponent;  // on CameraObj
  eng::Ref<FPSPlayer> FPSPlayerComponent;              // same object
  eng::Ref<InputControl> InputComponent;               // same object
  eng::Ref<Footsteps> FootstepsComponent;              // on CameraObj
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;    // the current weapon, every physics step
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;      // on weaponObj
  eng::Ref<Ironsights> IronsightsComponent;            // same object; its weapon pivot plays the jump motions
  eng::ObjectRef mainObj;
  eng::ObjectRef weaponObj;
  eng::ObjectRef CameraObj;
  eng::ObjectRef myTransform;       // own object
  eng::ObjectRef mainCamTransform;  // the main camera's object
  eng::Ref<eng::Animator> CameraAnimatorComponent;
  eng::Ref<CameraControl> CameraControlComponent;
  eng::Ref<eng::Rigidbody> RigidbodyComponent;
  eng::Ref<eng::CapsuleCollider> capsule;
  eng::Ref<eng::SphereCollider> sphereCol;  // on the body, shifted sideways when leaning
  eng::ObjectRef leanObj;
  eng::Ref<eng::CapsuleCollider> leanCol;   // on leanObj
  eng::ObjectRef PlayerCharacterObj;
  eng::Ref<PlayerCharacter> PlayerCharacterComponent;
  std::shared_ptr<eng::PhysicMaterial> playerPhysicMaterial;  // the capsule's own material

  // --- tuning
  float walkSpeed = 4;
  float sprintSpeed = 9;
  float swimSpeed = 4;
  float jumpSpeed = 4;  // jump height; rescaled at start by the body height
  float climbSpeed = 4;
  float InputLerpSpeed = 12;
  float moveSpeedMult = 1;  // bullet time's walking-speed multiplier
  float diagonalStrafeAmt = 0.7071f;
  float backwardSpeedPercentage = 0.6f;
  float crouchSpeedPercentage = 0.55f;
  float proneSpeedPercentage = 0.45f;
  float strafeSpeedPercentage = 0.8f;
  float zoomSpeedPercentage = 0.6f;
  bool allowSprinting = true;
  sprintType sprintMode = sprintType::hold;
  float sprintDelay = 0.4f;  // replaced at start from sprintMode
  bool limitedSprint = true;
  bool sprintRegenWait = true;
  float sprintRegenTime = 3;
  float staminaForSprint = 5;
  bool catchBreathSound = true;
  bool forwardSprintOnly = true;
  bool sprintReload = false;
  bool allowProne = true;
  bool allowJumping = true;
  bool allowCrouch = true;
  bool allowLeaning = true;
  float leanDistance = 0.75f;
  float standLeanAmt = 1;
  float crouchLeanAmt = 1;
  bool lowerGunForClimb = true;
  bool lowerGunForSwim = true;
  bool lowerGunForHold = true;
  float holdBreathDuration = 15;
  float drownDamage = 7;
  int slopeLimit = 40;
  float maxStepHeight = 0.8f;
  float stepDelay = 0.1f;
  bool lowerMoveFriction = true;
  float verticalSpeedLimit = 9;
  float fallDamageThreshold = 5.5f;
  float fallDamageMultiplier = 2;
  float antiBunnyHopFactor = 0.35f;
  float crouchDelay = 0.57f;
  float proneDelay = 0.8f;
  float eyeHeight = -0.4f;
  float standingCamHeight = 0.89f;
  float crouchingCamHeight = 0.45f;
  float proneCamHeight = -0.2f;
  float standingCapsuleheight = 2;
  float crouchingCapsuleHeight = 1.25f;
  int maxVelocityChange = 5;
  // Layers the probes and clearance checks test; the scene sets it. Never the player's own
  // layer or shells, which would find the body itself.
  uint32_t clipMask = eng::kDefaultRaycastLayers & ~(layers::bit(layers::kPlayer) | layers::bit(layers::kShells));
  bool jumpingAnims = true;  // the weapon pivot plays its jump and landing motions

  // --- derived at start
  float playerHeightMod = 0;
  float capsuleCheckRadius = 0;
  float capsuleCastHeight = 0;
  float rayCastHeight = 0;
  eng::Vec3 upVec = eng::Vec3::up();
  eng::Vec3 myUpVec = eng::Vec3::up();
  float cameraSmoothSpeedAmt = 0.075f;

  // --- input
  float inputXSmoothed = 0, inputYSmoothed = 0;
  float inputX = 0, inputY = 0;
  float InputXLerpSpeed = 0, InputYLerpSpeed = 0;

  // --- speed
  float speed = 0;
  float speedAmtX = 1, speedAmtY = 1;
  float crouchSpeedAmt = 1, proneSpeedAmt = 1, zoomSpeedAmt = 1;
  float limitStrafeSpeed = 0;
  bool zoomSpeed = false;  // the aim component sets it while aimed

  // --- posture
  bool crouched = false, prone = false;
  bool crouchRisen = false, proneRisen = false;
  bool crouchState = false, proneState = false;
  bool proneMove = false;
  float lastCrouchTime = 0, lastProneTime = 0;
  float midPos = 0.9f;  // target camera height above the body position
  float camDampSpeed = 0;

  // --- movement
  bool moving = false;
  bool frictionState = false;  // the low moving friction is set
  bool grounded = false;
  bool rayTooSteep = false, capsuleTooSteep = false;
  eng::Vec3 velocity, moveDirection, velocityChange, checkDirection;

  // --- air
  float airTime = 0;
  bool airTimeState = false;
  bool falling = false;
  float fallStartLevel = 0;
  float fallingDistance = 0;
  bool jumping = false;
  float jumpTimer = 0;
  bool jumpBtn = true;
  bool jumpfxstate = true;
  float landStartTime = 0;
  bool landState = false;
  eng::ClipRef landfx;

  // --- running
  bool sprintActive = false;  // the player's wish to run
  bool canRun = true;         // actually running this step
  bool cancelSprint = false;
  float sprintStart = -2, sprintEnd = 0;
  bool sprintStartState = false, sprintEndState = false;
  float sprintStopTime = 0;
  bool sprintStopState = true;
  float staminaForSprintAmt = 0;
  bool staminaDepleted = false;
  bool breathFxState = false;

  // --- steps
  float lastStepTime = -64;
  float stepDist = 0;

  // --- lean
  float leanAmt = 0, leanPos = 0, leanVel = 0, leanFactorAmt = 0;
  eng::Vec3 leanCheckPos, leanCheckPos2;

  // --- weapon lowering
  bool hideWeapon = false, hideState = false;
  bool holdingObject = false;  // set by the object-carrying component
  float dropTime = 0;          // when a carried object was last let go (set by the same)

  // --- water and climbing (level volumes write most of these)
  bool inWater = false, swimming = false, belowWater = false, holdingBreath = false;
  bool canWaterJump = true;
  float swimmingVerticalSpeed = 0;
  float swimStartTime = 0, diveStartTime = 0;
  bool drowning = false;
  float drownStartTime = 0;
  bool climbing = false, noClimbingSfx = false;
  float verticalSpeedAmt = 4;

  // --- platforms
  bool playerParented = false, parentState = false;
  float lowpos = 0;

  // --- probe geometry
  eng::Vec3 p1, p2, sweepBase, sweepHeight;
  float capsuleCastDist = 0;
  eng::Vec3 eyePos;

  void senseForNpcs(NpcPlayerSense& out) const override;  // what the simple NPCs see and hear

  static void describe(eng::ClassBuilder<FPSRigidBodyWalker>& c) {
    c.order(kExecutionOrder);
    c.op("CalculateFallingDamage", &FPSRigidBodyWalker::CalculateFallingDamage);
  }

  void onEnable() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const eng::Collision& collision) override;
  void onCollisionStay(const eng::Collision& collision) override;
  void onCollisionExit(const eng::Collision& collision) override;

  void CalculateFallingDamage(float fallDistance);

  // The lowest point of the capsule (its world bounds).
  float bottom() const;

 private:
  struct Room {
    bool standFromCrouch = true, standFromProne = true, crouchFromProne = true;
  };
  Room clearance(float r) const;
  void crouchControl(const InputControl& in, const Room& room, float now);
  void proneControl(const InputControl& in, const Room& room, float now);
  void jumpAndLanding(const InputControl& in, float now, bool controls);
  void updateFriction();

  void inputTargets(const InputControl& in, float now, float dt, float pitch);
  void weaponLowering();
  void airAndLanding(float now);
  void stepLift(float now);
  void running(const InputControl& in, float now, float dt);
  void postureHeights(float dt);
  void leaning(const InputControl& in, float dt);
  void ladderAndSwimSpeed(const InputControl& in, float pitch);
  void drowningStep(float now);
  void groundProbe(float now);
  void slopeTest();
  void drive(const InputControl& in);
  void gravityStep(const InputControl& in, float now, float dt);

  void playAtCamera(const eng::ClipRef& clip);
  void cameraTrigger(int triggerHash);
  void playLandEffects();
  bool alive() const;
  float lookPitch() const;
  float now() const;
  bool isPlatform(const eng::Collision& c) const;
  eng::Routine afterSteps();
  void keepOnSurface();
  bool surfaceBelow(float lift, float reach, float& gap, eng::Vec3& normal) const;
  eng::GameObject* platformOf(const eng::Collision& c) const;

  eng::PhysicsWorld* physics_ = nullptr;  // the engine's module; lives as long as the engine
  bool started_ = false;
  bool reloadLatch_ = false;     // a reload press waiting for the next physics step
  bool lookOffByWalker_ = false;  // the look was switched off at death, back on when alive
  eng::RoutineHandle afterSteps_;  // keeps the body on the surface it meets, after every step
  float stepStartY_ = 0;         // the body's height as the physics step began
  bool stepStarted_ = false;     // ... recorded for the step now running
  // Too-steep surfaces. capsuleTooSteep is worked out afresh from each physics step's contacts
  // (any low contact on a too-steep surface the body was pushed up), not reset by an unrelated
  // contact ending. Once the body has been refused drive on a surface, it is not driven into it
  // again while it touches it, so that it does not ride up it again from its foot.
  eng::Ref<eng::Collider> steepCollider_;  // the surface of this step's too-steep contact
  eng::Vec3 steepAway_;                    // its horizontal normal, away from it
  bool steepSeen_ = false;                 // a too-steep contact in this step's contacts
  eng::Ref<eng::Collider> steepRefused_;   // the surface drive was refused on, while touched
  eng::Vec3 steepRefusedAway_;
};
