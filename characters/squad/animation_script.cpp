/*
 * Moves and poses an agent's body separately from the base object it follows. Once start has
 * detached the body and set ready_, lateUpdate works in a fixed order: place the body, slide it
 * along a link, feed the movement blend, settle the cover posture, then turn. The melee, dynamic
 * object and parkour routines do not rotate the body themselves; they set directionToFace and
 * useCustomRotation and wait for turning to bring it round. These flags are shared, so two such
 * routines running together would overwrite each other's direction.
 */
#include "characters/squad/animation_script.h"

#include <cmath>

#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

void AnimationScript::describe(eng::ClassBuilder<AnimationScript>& c) { c.order(ai_order::kAnimation); }

eng::Animator* AnimationScript::anim() const { return animator.get(); }

void AnimationScript::setBoolIf(int hash, bool v) {
  if (eng::Animator* a = anim(); a && a->hasParameter(hash)) a->setBool(hash, v);
}

// For animations that an animator may lack: a missing parameter makes the request do nothing.
void AnimationScript::triggerIfPresent(int hash) {
  if (eng::Animator* a = anim(); a && a->hasParameter(hash)) a->setTrigger(hash);
}

void AnimationScript::start() {
  eng::GameObject* body = myAIBodyTransform.get();
  if (!body) {
    eng::log::warning("No transform set for 'myAIBodyTransform'.  Please assign a transform in the inspector!");
    setEnabled(false);
    return;
  }
  // The core is checked before anything is read from it.
  BaseScript* core = myBaseScript.get();
  if (!core) {
    eng::log::warning("No Base Script found!  Please add one in the inspector!");
    setEnabled(false);
    return;
  }
  if (!myTransform) myTransform = &gameObject();
  eng::Transform& base = myTransform->transform();
  // Read before the body is detached, since afterwards localPosition would be its world position.
  // The scale turns it into an unscaled offset: a local y of -1 under a base scaled by 2 gives -2.
  bodyOffset = eng::scale(body->transform().localPosition(), base.localScale());
  if (body->transform().parent()) body->transform().setParent(nullptr, true);
  navi = core->navI();
  // Squared once here because coverPosture compares it with a squared distance: a setting of 2
  // becomes 4.
  minDistToCrouch *= minDistToCrouch;
  lerpSpeed = core->MaxSpeed();
  if (maxMovementSpeed < 0) maxMovementSpeed = core->MaxSpeed();
  eng::Animator* a = anim();
  if (!a) {
    eng::log::warning("No animator component found!  Please add one in the inspector!");
    setEnabled(false);
    return;
  }
  a->speed = animatorSpeed;
  newRotation = body->transform().rotation();
  ready_ = true;
}

// With minAngle 65, angles up to 65 give 1, angles from 115 give -1, and those between give 0.
int AnimationScript::TurnMode(float a, float minAngle) {
  if (a <= minAngle) return 1;
  if (a >= 180 - minAngle) return -1;
  return 0;
}

void AnimationScript::lateUpdate() {
  if (!ready_) return;
  eng::GameObject* body = myAIBodyTransform.get();
  BaseScript* core = myBaseScript.get();
  eng::GameObject* baseObj = myTransform.get();
  if (!body || !core || !baseObj) return;
  const float dt = engine().deltaTime();
  eng::Transform& bt = body->transform();
  eng::Transform& base = baseObj->transform();
  // Outside these three states the body is put back on the base every frame. On a link slideStep
  // moves both objects instead, so following here would fight the slide.
  if (!onLink && !core->isStaggered && !(useAdvancedCover && enteredCover)) bt.setPosition(base.position() + bodyOffset);
  if (isVLerping) slideStep(dt);
  eng::Animator* a = anim();
  const float damp = core->inCover ? 0.01f : animationDampTime;
  // Guards the divisions below against a maximum speed of zero.
  const float speedRef = maxMovementSpeed > 0 ? maxMovementSpeed : 1;
  if (a && !onLink && !core->isStaggered && dt > 0) {
    const NavmeshInterface* n = navi.get();
    const eng::Vec3 v = n ? n->GetDesiredVelocity() : eng::Vec3();
    // Velocity is split along the body's own axes, not the base's, so strafing shows as sideways
    // movement. At a maximum of 4, a velocity of 2 straight to the body's right aims for
    // Horizontal 0.5 and Forwards 0.
    a->setFloat(kForwards, eng::dot(bt.forward(), v) / speedRef, damp, dt);
    a->setFloat(kHorizontal, eng::dot(bt.right(), v) / speedRef, damp, dt);
  }
  coverPosture();
  // Runs after the blend is fed, because turning may overwrite Forwards and Horizontal for this
  // frame.
  if (currentlyRotating) turning(dt);
}

// Simple cover only crouches, and stands up to fire. Advanced cover has two stages: the agent
// first arrives and enters, then leans out while firing and back in when it stops.
void AnimationScript::coverPosture() {
  eng::Animator* a = anim();
  BaseScript* core = myBaseScript.get();
  if (!a || !core) return;
  GunScript* gun = gunScript.get();
  const bool firingFromCover = gun && gun->IsFiring() && core->shouldFireFromCover;
  RotateToAimGunScript* aim = rotateGunScript.get();
  if (!useAdvancedCover) {
    if (!core->inCover) {
      a->setBool(kCrouching, false);
    } else if (firingFromCover) {
      a->setBool(kCrouching, false);
    } else {
      // Crouching waits until the agent is close to its node, so it runs upright towards cover.
      a->setBool(kCrouching, (myTransform->transform().position() - core->currentCoverNodePos).sqrMagnitude() <
                                 minDistToCrouch);
    }
    return;
  }
  if (!core->inCover) {
    a->setBool(kCover, false);
    if (aim) aim->stopForCover = false;
    return;
  }
  if (!enteredCover) {
    NavmeshInterface* n = navi.get();
    if (n && n->ReachedDestination()) {
      useCustomRotation = true;
      directionToFace = coverStandDirection;
      // An agent that arrives while firing faces the stand direction but does not enter yet; this
      // branch is tried again each frame until the firing stops.
      if (!firingFromCover) {
        a->setBool(kCover, true);
        enteredCover = true;
      }
    }
    return;
  }
  if (firingFromCover) {
    // The flag loads the timer once per spell of firing. With the default 0.5, stopForCover is
    // cleared half a second after the lean begins, which leaves time for the transition.
    if (!startedFireCycle) {
      startedFireCycle = true;
      timeToAimRotate = coverTransitionTime;
    }
    timeToAimRotate -= engine().deltaTime();
    if (timeToAimRotate <= 0 && aim) aim->stopForCover = false;
    if (coverFaceDirection == 0) a->setBool(kCoverCenter, true);
    else if (coverFaceDirection == 1) a->setBool(kCoverRight, true);
    else if (coverFaceDirection == -1) a->setBool(kCoverLeft, true);
  } else {
    if (aim) aim->stopForCover = true;
    a->setBool(kCoverCenter, false);
    a->setBool(kCoverLeft, false);
    a->setBool(kCoverRight, false);
    startedFireCycle = false;
    timeToAimRotate = coverTransitionTime;
  }
}

// Picks the facing by priority: a direction set by a routine or by cover, then the target while
// engaging and not sprinting, then the base's forward. The result is flattened and approached
// gradually.
void AnimationScript::turning(float dt) {
  BaseScript* core = myBaseScript.get();
  eng::GameObject* body = myAIBodyTransform.get();
  if (!core || !body) return;
  eng::Transform& bt = body->transform();
  eng::Transform& base = myTransform->transform();
  eng::Animator* a = anim();
  const float damp = core->inCover ? 0.01f : animationDampTime;
  const float speedRef = maxMovementSpeed > 0 ? maxMovementSpeed : 1;
  eng::GameObject* target = core->targetTransform.get();
  if (useCustomRotation) {
    newRotation = eng::lookRotation(directionToFace);
    if (a && dt > 0) {
      a->setFloat(kForwards, 0, damp, dt);
      a->setFloat(kHorizontal, 0, damp, dt);
    }
  } else if (core->engaging && target && !sprinting) {
    const eng::Vec3 travel = base.forward();
    eng::Vec3 toTarget = target->transform().position() - bt.position();
    const float angle = eng::angle(travel, toTarget);
    const int mode = TurnMode(angle, minAngleToRotateBase);
    const NavmeshInterface* n = navi.get();
    const float speed = n ? n->GetDesiredVelocity().magnitude() : 0;
    // Near the line of travel the body keeps to that line instead of strafing. With the target 150
    // degrees off travel, speed 2 and a maximum of 4, the body faces away from travel and Forwards
    // is -0.5, a backward walk that still looks towards the target.
    if (mode != 0) {
      newRotation = eng::lookRotation(mode > 0 ? travel : -travel);
      if (a) {
        a->setFloat(kForwards, (mode > 0 ? speed : -speed) / speedRef);
        a->setFloat(kHorizontal, 0);
      }
    } else {
      toTarget.y = 0;
      newRotation = eng::lookRotation(toTarget);
    }
  } else {
    newRotation = eng::lookRotation(base.forward());
  }
  // Only the turn about the vertical axis.
  const eng::Vec3 f = newRotation * eng::Vec3::forward();
  const eng::Vec3 flat(f.x, 0, f.z);
  // A facing that points almost straight up or down has no usable heading, so it is left
  // unflattened.
  if (flat.sqrMagnitude() > 1e-8f) newRotation = eng::lookRotation(flat);
  // With pMode set, turns of 10 degrees or less are skipped. By default StartMelee and the vault
  // wait for a deviation of at most 10, so a larger threshold here could halt the body before they
  // are satisfied.
  if (ControllerScript::pMode && eng::angle(bt.rotation(), newRotation) <= 10) return;
  // Covers a share of the remaining angle each frame, so the turn slows as it closes: at turnSpeed
  // 4 and a 0.02 second frame the share is 0.08.
  if (dt > 0) bt.setRotation(eng::slerp(bt.rotation(), newRotation, turnSpeed * dt));
}

// Advances lerpAmt as a fraction of the path, which keeps the speed constant whatever the length.
// Over 2 units at speed 4, a 0.05 second frame adds 0.1, so the slide takes half a second.
void AnimationScript::slideStep(float dt) {
  eng::GameObject* body = myAIBodyTransform.get();
  if (!body) {
    isVLerping = false;
    return;
  }
  const float len = eng::distance(startPos, lerpTargPos);
  // A link starting where the agent stands has nothing to slide: it ends at once.
  if (!(len > 1e-4f)) lerpAmt = 1;
  else if (dt > 0) lerpAmt += lerpSpeed / len * dt;
  const float t = eng::clamp01(lerpAmt);
  body->transform().setPosition(startPos + (lerpTargPos - startPos) * t);
  // Here the base follows the body, the reverse of normal movement, so the two are together when
  // the link ends.
  if (eng::GameObject* base = myTransform.get()) base->transform().setPosition(body->transform().position());
  if (lerpAmt >= 1) {
    isVLerping = false;
    lerpAmt = 0;
    if (eng::Animator* a = anim()) {
      a->setFloat(kForwards, 0);
      a->setFloat(kHorizontal, 0);
    }
  }
}

void AnimationScript::StartSprinting() {
  sprinting = true;
  setBoolIf(kSprinting, true);
}

void AnimationScript::StopSprinting() {
  sprinting = false;
  setBoolIf(kSprinting, false);
}

void AnimationScript::PlayReloadAnimation() {
  if (eng::Animator* a = anim()) a->setTrigger(kReloading);
}

void AnimationScript::PlayFiringAnimation() {
  if (eng::Animator* a = anim()) a->setTrigger(kFire);
}

void AnimationScript::PlayDodgingAnimation(bool dodgeRight) { triggerIfPresent(dodgeRight ? kDodgeRight : kDodgeLeft); }

// The zeroed blend values hold while the core is staggered, because lateUpdate does not feed them
// then.
void AnimationScript::PlayStaggerAnimation() {
  eng::Animator* a = anim();
  if (!a || !a->hasParameter(kStagger)) return;
  a->setTrigger(kStagger);
  a->setFloat(kForwards, 0);
  a->setFloat(kHorizontal, 0);
}

void AnimationScript::PlayGrenadeAnimation() {
  eng::Animator* a = anim();
  if (!a || !a->hasParameter(kGrenade)) return;
  a->setTrigger(kGrenade);
  a->setFloat(kForwards, 0);
  a->setFloat(kHorizontal, 0);
}

void AnimationScript::SetEngaging() {
  if (eng::Animator* a = anim()) a->setBool(kEngaging, true);
}

void AnimationScript::SetDisengage() {
  if (eng::Animator* a = anim()) a->setBool(kEngaging, false);
}

// Clearing enteredCover makes coverPosture wait for arrival at the new spot before it plays the
// cover pose.
void AnimationScript::StartAdvancedCover(eng::Vec3 standDir, int faceDir) {
  coverStandDirection = standDir;
  coverFaceDirection = faceDir;
  useAdvancedCover = true;
  enteredCover = false;
}

void AnimationScript::EndAdvancedCover() {
  useAdvancedCover = false;
  useCustomRotation = false;
  enteredCover = false;
}

// Turns the body to the target, plays the attack and waits out its length. The core is told to
// stop on each path that runs to the end.
eng::Routine AnimationScript::StartMelee() {
  BaseScript* core = myBaseScript.get();
  // Looks everything up afresh on each call, since the body or the target may be destroyed while
  // the routine is suspended.
  auto bodyAndTarget = [this](eng::Vec3& dir) {
    BaseScript* c = myBaseScript.get();
    eng::GameObject* body = myAIBodyTransform.get();
    eng::GameObject* target = c ? c->targetTransform.get() : nullptr;
    if (!body || !target) return false;
    dir = target->transform().position() - body->transform().position();
    dir.y = 0;
    return true;
  };
  eng::Vec3 dir;
  if (isPlaying && core && bodyAndTarget(dir)) {
    useCustomRotation = true;
    directionToFace = dir;
    // The direction is refreshed every frame so the turn tracks a moving target; losing the target
    // ends the wait.
    while (isPlaying && bodyAndTarget(dir) &&
           eng::angle(dir, myAIBodyTransform->transform().forward()) > maxAngleDeviation) {
      directionToFace = dir;
      co_await eng::nextFrame();
    }
    if (isPlaying && bodyAndTarget(dir)) {
      if (eng::Animator* a = anim()) a->setTrigger(kMelee);
      co_await eng::wait(meleeAnimationLength);
    }
  }
  // The attack always ends, even when it killed or lost its target.
  useCustomRotation = false;
  if (BaseScript* c = myBaseScript.get()) c->StopMelee();
}

eng::Routine AnimationScript::DynamicObjectAnimation(std::string transitionName, eng::Vec3 dir,
                                                     DynamicObject* behaviour, float timeToWait) {
  // Held as a handle because the behaviour may be gone by the time the waits below finish.
  eng::Ref<DynamicObject> user(behaviour);
  dir.y = 0;
  useCustomRotation = true;
  directionToFace = dir;
  // The frame limit, about ten seconds at 60 frames per second, keeps a blocked turn from holding
  // the agent forever; after it the action goes ahead from the current facing.
  for (int frames = 0; frames < 600; ++frames) {
    eng::GameObject* body = myAIBodyTransform.get();
    if (!body || eng::angle(dir, body->transform().forward()) <= maxAngleDeviation) break;
    co_await eng::nextFrame();
  }
  // Freezes the facing so the body does not turn during the animation. It must be set back below.
  currentlyRotating = false;
  co_await eng::wait(0.25f);
  if (DynamicObject* d = user.get()) d->AffectDynamicObject();
  eng::Animator* a = anim();
  const int hash = eng::Animator::stringToHash(transitionName);
  // Without the parameter there is no animation to wait for, and the usage ends right away.
  if (a && a->hasParameter(hash)) {
    a->setTrigger(hash);
    co_await eng::wait(timeToWait);
  }
  currentlyRotating = true;
  useCustomRotation = false;
  if (DynamicObject* d = user.get()) d->EndDynamicObjectUsage();
}

// Carries the agent over a link: slide to the start point, face along it, let the gun finish, then
// play the animation. lateUpdate does the sliding and turning while this routine waits.
eng::Routine AnimationScript::Parkour(eng::Vec3 dir, std::string transitionName, eng::Vec3 lerPos) {
  onLink = true;
  if (RotateToAimGunScript* r = rotateGunScript.get()) r->Deactivate();
  eng::GameObject* base = myTransform.get();
  startPos = base ? base->transform().position() : eng::Vec3();
  // The slide is level: from (0, 1, 0) with lerPos (3, 5, 0) it ends at (3, 1, 0).
  lerpTargPos = eng::Vec3(lerPos.x, startPos.y, lerPos.z);
  // Used for a transition that is neither Vault nor Leap.
  float length = 3, tolerance = 15;
  if (transitionName == "Vault") {
    length = vaultAnimationLength;
    tolerance = vaultMaxAngle;
  } else if (transitionName == "Leap") {
    length = leapAnimationLength;
    tolerance = leapMaxAngle;
  }
  lerpAmt = 0;
  isVLerping = true;
  co_await eng::wait(0.1f);
  dir.y = 0;
  useCustomRotation = true;
  directionToFace = dir;
  for (int frames = 0; frames < 600; ++frames) {
    eng::GameObject* body = myAIBodyTransform.get();
    GunScript* g = gunScript.get();
    const bool facing = !body || eng::angle(dir, body->transform().forward()) <= tolerance;
    // Needs the facing, the finished slide and an idle gun all at once, so the animation does not
    // cut into a shot or a reload.
    if (facing && !isVLerping && !(g && (g->IsFiring() || g->IsReloading()))) break;
    co_await eng::nextFrame();
  }
  currentlyRotating = false;
  eng::Animator* a = anim();
  const int hash = eng::Animator::stringToHash(transitionName);
  if (a && a->hasParameter(hash)) {
    a->setTrigger(hash);
    co_await eng::wait(length);
  }
  useCustomRotation = false;
  currentlyRotating = true;
  // From the next lateUpdate the body follows the base again.
  onLink = false;
}

}  // namespace Brisvane
