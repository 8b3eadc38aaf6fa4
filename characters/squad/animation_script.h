/*
 * Declares the meeting point between an agent's decisions and its animator. Short calls such as
 * StartSprinting or StartAdvancedCover record a state that later frames act on, while the Play
 * calls fire a trigger at once. The longer actions are routines that span many frames and return
 * the turning control when they finish. None of the per-frame work happens until start has found
 * the body, the core and the animator, which ready() reports.
 */
#pragma once
// The agent's body: follows the base, turns, feeds the animator's movement blend from the base's
// velocity, crouches and leans in cover, and plays the one-shot animations behaviours ask for.
#include <string>

#include "characters/squad/ai_types.h"
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace Brisvane {

class BaseScript;
class GunScript;
class RotateToAimGunScript;
class NavmeshInterface;
class DynamicObject;

// The body object is separate from the object that carries this component; both are reached
// through handles, which are tested before use because either may vanish.
class AnimationScript : public eng::Behaviour<AnimationScript> {
 public:
  // Parameter names, hashed once.
  static constexpr int kCrouching = eng::Animator::stringToHash("Crouching");
  static constexpr int kEngaging = eng::Animator::stringToHash("Engaging");
  static constexpr int kSprinting = eng::Animator::stringToHash("Sprinting");
  static constexpr int kCover = eng::Animator::stringToHash("Cover");
  static constexpr int kCoverCenter = eng::Animator::stringToHash("CoverCenter");
  static constexpr int kCoverLeft = eng::Animator::stringToHash("CoverLeft");
  static constexpr int kCoverRight = eng::Animator::stringToHash("CoverRight");
  static constexpr int kForwards = eng::Animator::stringToHash("Forwards");
  static constexpr int kHorizontal = eng::Animator::stringToHash("Horizontal");
  static constexpr int kReloading = eng::Animator::stringToHash("Reloading");
  static constexpr int kMelee = eng::Animator::stringToHash("Melee");
  static constexpr int kFire = eng::Animator::stringToHash("Fire");
  static constexpr int kDodgeRight = eng::Animator::stringToHash("DodgeRight");
  static constexpr int kDodgeLeft = eng::Animator::stringToHash("DodgeLeft");
  static constexpr int kLeap = eng::Animator::stringToHash("Leap");
  static constexpr int kVault = eng::Animator::stringToHash("Vault");
  static constexpr int kStagger = eng::Animator::stringToHash("Stagger");
  static constexpr int kGrenade = eng::Animator::stringToHash("Grenade");

  eng::Ref<BaseScript> myBaseScript;
  eng::ObjectRef myAIBodyTransform;
  eng::Ref<GunScript> gunScript;
  eng::Ref<eng::Animator> animator;
  // The base the body follows; start fills in this component's own object when it is empty.
  eng::ObjectRef myTransform;
  eng::Ref<RotateToAimGunScript> rotateGunScript;
  float animationDampTime = 0.1f;
  eng::Ref<NavmeshInterface> navi;
  eng::Vec3 bodyOffset;
  // Set as a plain distance; start replaces it with its square, so a value written later must
  // already be squared.
  float minDistToCrouch = 1;
  // Speed that counts as a full 1 in the movement blend. A negative value means the core's maximum
  // speed is taken at start.
  float maxMovementSpeed = -1;
  float animatorSpeed = 1;
  float maxAngleDeviation = 10;
  // While true, directionToFace overrides both target and travel. Whoever sets it must clear it,
  // or the body stays locked to that direction.
  bool useCustomRotation = false;
  eng::Vec3 directionToFace;
  // Must stay below 90: from there on the forward and backward ranges meet and strafing no longer
  // occurs.
  float minAngleToRotateBase = 65;
  eng::Quat newRotation;
  float turnSpeed = 4;
  float meleeAnimationLength = 3;
  bool sprinting = false;
  bool useAdvancedCover = false;
  // Side to lean out on: -1 left, 0 centre, 1 right. Other values give no lean.
  int coverFaceDirection = 0;
  eng::Vec3 coverStandDirection;
  float coverTransitionTime = 0.5f;
  // Seconds left until aiming is released after leaning out; reloaded from coverTransitionTime.
  float timeToAimRotate = 0;
  bool enteredCover = false, startedFireCycle = false;
  // Cleared on quitting so that StartMelee's wait loop ends.
  bool isPlaying = true;
  bool currentlyRotating = true;
  // True for the whole of Parkour; it stops the body from following the base and the blend from
  // being fed.
  bool onLink = false;
  float leapAnimationLength = 1.5f, vaultAnimationLength = 1.5f;
  float leapMaxAngle = 15, vaultMaxAngle = 10;
  eng::Vec3 lerpTargPos, startPos;
  // lerpAmt is the fraction of the slide already covered, from 0 to 1, and lerpSpeed is in units
  // per second.
  float lerpSpeed = 0, lerpAmt = 0;
  bool isVLerping = false;

  static void describe(eng::ClassBuilder<AnimationScript>& c);

  void start() override;
  void lateUpdate() override;
  void onApplicationQuit() override { isPlaying = false; }

  void StartSprinting();
  void StopSprinting();
  bool isSprinting() const { return sprinting; }
  void PlayReloadAnimation();
  void PlayFiringAnimation();
  void PlayDodgingAnimation(bool dodgeRight);
  void PlayStaggerAnimation();
  void PlayGrenadeAnimation();
  void StartRot() { currentlyRotating = true; }
  void StopRot() { currentlyRotating = false; }
  eng::Routine StartMelee();
  // The name is passed by value because the routine suspends and still needs it after the caller's
  // string may be gone.
  eng::Routine DynamicObjectAnimation(std::string transitionName, eng::Vec3 dir, DynamicObject* behaviour,
                                      float timeToWait);
  void SetEngaging();
  void SetDisengage();
  void StartAdvancedCover(eng::Vec3 standDir, int faceDir);
  void EndAdvancedCover();
  eng::Routine Parkour(eng::Vec3 dir, std::string transitionName, eng::Vec3 lerPos);

  // The turning rule's answer for the angle `a` between travel and target: +1 walk forwards
  // facing travel, -1 walk backwards facing travel, 0 strafe facing the target.
  static int TurnMode(float a, float minAngleToRotateBase);
  bool ready() const { return ready_; }

 private:
  eng::Animator* anim() const;
  void setBoolIf(int hash, bool v);
  void triggerIfPresent(int hash);
  void slideStep(float dt);
  void coverPosture();
  void turning(float dt);
  bool ready_ = false;
};

}  // namespace Brisvane
