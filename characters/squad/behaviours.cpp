/*
 * Implements what an agent can be doing, as components that steer it by writing `targetVector`,
 * which `BaseScript::MoveAI` hands to navigation. Standing behaviours such as charging, cover or
 * patrol update the goal in `AICycle`. Timed actions such as dodging, staggering, throwing and
 * parkour start a routine from `Initiate`, which takes over aim or movement and finishes with
 * `KillBehaviour`. They share flags with the core (`inCover`, `isDodging`, `isStaggered`,
 * `inParkour`, `usingDynamicObject`), which have to be put back even when an action is cut short.
 * An end hook can run more than once, so its work must be repeatable.
 */
#include "characters/squad/behaviours.h"

#include <algorithm>
#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/dynamic_object_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/tactical_nav_link.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace Brisvane {

namespace {

// The animated body can be a separate object from the agent's base. Without an animation script or
// body the base stands in, so the result is never null.
eng::Transform* bodyOf(const BaseScript& b) {
  if (AnimationScript* a = b.animationScript.get())
    if (eng::GameObject* body = a->myAIBodyTransform.get()) return &body->transform();
  return &b.transform();
}

// Puts the base where the body stands, through the navigation agent when there is one.
void baseToBody(BaseScript& b) {
  // Needed after an animation has moved the body while the base stayed behind. An active agent is
  // warped so that navigation knows the new place; if there is none or the warp fails, the
  // transform is set directly.
  eng::Transform* body = bodyOf(b);
  if (body == &b.transform()) return;
  if (eng::NavMeshAgent* agent = b.GetAgent(); agent && agent->isActiveAndEnabled() && agent->warp(body->position()))
    return;
  b.transform().setPosition(body->position());
}

}  // namespace

// --- ChargeTarget ----------------------------------------------------------------------------

void ChargeTarget::AICycle() {
  BaseScript* b = core();
  if (!b) return;
  // An assigned key transform outranks the enemy: the agent goes there and does not look at the
  // enemy at all.
  if (eng::GameObject* key = b->keyTransform.get()) {
    targetVector = key->transform().position();
    return;
  }
  eng::Vec3 enemy;
  // With no known enemy position the previous goal stays in force.
  if (!enemyPosition(enemy)) return;
  const float hold = b->minDistToTargetIfNotInCover;
  // Stops once the enemy is near and in view. With a hold distance of 5, an enemy 4 away (16 < 25)
  // in plain sight makes the agent stand; behind a wall at the same distance it is still
  // approached.
  if ((enemy - myPos()).sqrMagnitude() < hold * hold && !lineBlocked(engine(), b->GetEyePos(), enemy, layerMask))
    targetVector = myPos();
  else
    targetVector = enemy;
}

// --- Cover -----------------------------------------------------------------------------------

void Cover::Initiate() {
  CustomAIBehaviour::Initiate();
  if (BaseScript* b = core()) {
    // These are copies, so a later change on the core does not reach a running behaviour. The
    // distance is stored squared, 5 becoming 25, to match the comparison in `holdOrCharge`.
    maxTimeInCover = b->maxTimeInCover;
    minTimeInCover = b->minTimeInCover;
    minDistToTargetIfNotInCover = b->minDistToTargetIfNotInCover * b->minDistToTargetIfNotInCover;
  }
  timeTilNoCoverCharge = maxTimeTilNoCoverCharge;
}

bool Cover::haveCover() const {
  BaseScript* b = core();
  return b && b->HaveCover();
}

// Used when no cover has been found for a while. Like `ChargeTarget`, it stands when the enemy is
// close and visible and otherwise closes in, but the distance here is already squared.
void Cover::holdOrCharge() {
  BaseScript* b = core();
  eng::Vec3 enemy;
  if (!b || !enemyPosition(enemy)) return;
  if ((enemy - myPos()).sqrMagnitude() < minDistToTargetIfNotInCover &&
      !lineBlocked(engine(), b->GetEyePos(), enemy, layerMask))
    targetVector = myPos();
  else
    targetVector = enemy;
}

// Works in two phases. With cover held, it moves between the hiding and firing positions and notes
// the arrival; without it, it asks the finder for a new spot and reserves it.
void Cover::AICycle() {
  BaseScript* b = core();
  if (!b) return;
  NavmeshInterface* nav = navI.get();
  if (haveCover()) {
    GunScript* g = gunScript.get();
    // The agent steps out to the firing position only while its gun is firing, and goes back to
    // the hiding position when it stops. Advanced cover leaves it at the hiding position.
    const bool fire = g && g->IsFiring() && b->shouldFireFromCover && !b->useAdvancedCover;
    targetVector = fire ? b->currentCoverNodeFiringPos : b->currentCoverNodePos;
    // A partial path means that the spot cannot be reached, so it is given up and the next cycle
    // searches again.
    if (nav && nav->PathPartial()) {
      LeaveCover();
    } else if (!b->inCover && nav && nav->ReachedDestination()) {
      b->inCover = true;
      // The stay is drawn on arrival, between 5 and 10 seconds by default, and replaces the
      // allowance that was set for the walk.
      timeLeftInCover = engine().random().range(minTimeInCover, maxTimeInCover);
    }
    return;
  }
  CoverFinderScript* finder = coverFinderScript.get();
  CoverData found;
  if (finder) found = finder->FindStaticCover(b->targetTransform.get(), b->keyTransform.get());
  if (found.foundCover) {
    timeTilNoCoverCharge = maxTimeTilNoCoverCharge;
    b->currentCoverNodePos = found.hidingPosition;
    b->currentCoverNodeFiringPos = found.firingPosition;
    // Cover positions are exact, so the agent must not stop short of them. `LeaveCover` restores
    // the original distance.
    if (nav) nav->SetStoppingDistance(0);
    if (CoverNodeScript* node = found.coverNodeScript.get(); node && !found.isDynamicCover) {
      // Marks the node as taken; `LeaveCover` frees it again through `currentCoverNodeScript`, so
      // the two have to be set together.
      node->setOccupied(true);
      b->currentCoverNodeScript = node;
      if (b->useAdvancedCover)
        if (AnimationScript* a = animationScript.get()) a->StartAdvancedCover(node->advancedCoverDirection, node->faceDir);
    } else {
      b->foundDynamicCover = true;
      // A dynamic spot has no node to mark, so its firing position is registered with the
      // controller instead. `LeaveCover` removes it using the same position.
      if (ControllerScript* c = ControllerScript::Current()) c->AddACoverSpot(found.firingPosition);
    }
    targetVector = found.hidingPosition;
    timeLeftInCover = maxTimeInCover;
    // One timer serves successive covers. If a spot is lost and another taken during the timer's
    // one-second wait, the running timer carries on with the new one.
    if (!timerRunning_) startRoutine(ops::CoverTimer);
    if (SoundScript* s = soundScript.get()) s->PlayCoverAudio();
  } else if (timeTilNoCoverCharge < 0) {
    holdOrCharge();
  }
}

void Cover::EachFrame() {
  // Counts down only without cover, and finding a spot resets it to the full value.
  if (!haveCover()) timeTilNoCoverCharge -= engine().deltaTime();
}

eng::Routine Cover::CoverTimer() {
  timerRunning_ = true;
  while (haveCover()) {
    co_await eng::wait(1.0f);
    BaseScript* b = core();
    // Everything is looked up again after the wait, as cover may have been left in that second.
    if (!b || !b->HaveCover()) break;
    // The walk to cover is charged at a quarter of the rate. An allowance of 10 lasts 40 ticks on
    // the way but only 10 once in cover, which still ends a walk that never arrives.
    timeLeftInCover -= b->inCover ? 1.0f : 0.25f;
    eng::Vec3 enemy;
    if (enemyPosition(enemy)) {
      CoverNodeScript* node = b->currentCoverNodeScript.get();
      // A node judges for itself whether it still protects against the enemy. A dynamic spot has
      // no such judge, so it counts as exposed when nothing blocks the line from it to the enemy.
      if (node && !node->CheckForSafety(enemy)) {
        LeaveCover();
        break;
      }
      if (!node && b->foundDynamicCover && !lineBlocked(engine(), b->currentCoverNodePos, enemy, layerMask)) {
        LeaveCover();
        break;
      }
    }
    if (timeLeftInCover <= 0) {
      LeaveCover();
      break;
    }
  }
  // Without this reset `AICycle` would not start a timer for the next cover, which could then be
  // held without limit.
  timerRunning_ = false;
}

void Cover::LeaveCover() {
  BaseScript* b = core();
  if (!b) return;
  // Safe to run twice: the end hook runs on every slot change.
  if (CoverNodeScript* node = b->currentCoverNodeScript.get()) node->setOccupied(false);
  // Has to come before the flags are cleared below: once `foundDynamicCover` is false, the
  // registered spot could no longer be recognised as ours.
  if (b->foundDynamicCover)
    if (ControllerScript* c = ControllerScript::Current()) c->RemoveACoverSpot(b->currentCoverNodeFiringPos);
  // Read before the reset. On a repeated call it is false, so the stopping distance and the
  // advanced cover animation are not touched a second time.
  const bool had = b->HaveCover() || b->inCover;
  b->currentCoverNodeScript.reset();
  b->inCover = false;
  b->foundDynamicCover = false;
  if (!had) return;
  b->SetOrigStoppingDistance();
  if (!b->shouldFireFromCover)
    if (CoverFinderScript* f = coverFinderScript.get()) f->ResetLastCoverPos();
  if (b->useAdvancedCover)
    if (AnimationScript* a = animationScript.get()) a->EndAdvancedCover();
}

// --- Skirmish --------------------------------------------------------------------------------

void Skirmish::Initiate() {
  // The limits are copied once, so each skirmish keeps the values it began with.
  CustomAIBehaviour::Initiate();
  if (BaseScript* b = core()) {
    minSkirmishDistFromTarget = b->minSkirmishDistFromTarget;
    maxSkirmishDistFromTarget = b->maxSkirmishDistFromTarget;
    canCrossBehindTarget = b->canCrossBehindTarget;
    maxTimeToWaitAtEachSkirmishPoint = b->maxTimeToWaitAtEachSkirmishPoint;
  }
}

// Alternates between walking to a random point around the enemy and waiting there. `hasPoint`
// tells which phase is active.
void Skirmish::AICycle() {
  BaseScript* b = core();
  eng::Vec3 enemy;
  if (!b || !enemyPosition(enemy)) return;
  eng::Random& rng = engine().random();
  if (!hasPoint) {
    if (timeToWait > 0) {
      // Called once per decision cycle, so one `cycleTime` is taken off per call. A wait of 1
      // second at 0.2 takes about five calls.
      timeToWait -= b->cycleTime;
      return;
    }
    eng::Vec3 dir(rng.range(-0.5f, 0.5f), 0, rng.range(-0.5f, 0.5f));
    const eng::Vec3 mySide = myPos() - enemy;
    // A negative dot product means that the direction leads to the far side of the enemy. With the
    // agent at +x, a direction of (-0.3, 0, 0.1) is turned into (0.3, 0, -0.1), which keeps the
    // point on the agent's side.
    if (!canCrossBehindTarget && eng::dot(dir, mySide) < 0) dir = -dir;
    dir = dir.normalized();
    eng::Vec3 point = enemy + dir * rng.range(minSkirmishDistFromTarget, maxSkirmishDistFromTarget);
    const eng::Vec3 raise(0, b->dodgingClearHeight, 0);
    eng::Vec3 hit;
    // If something stands between the enemy and the point, the spot where the line was stopped
    // becomes the goal, so the agent does not head for the other side of a wall.
    if (lineBlocked(engine(), enemy, point + raise, layerMask, hit)) point = hit;
    targetVector = point;
    hasPoint = true;
    cyclesOnPoint = 0;
    return;
  }
  NavmeshInterface* nav = navI.get();
  // Arrival is accepted from the sixth cycle on, which gives navigation time to take up the new
  // destination before its answer is used.
  if (++cyclesOnPoint > 5 && nav && nav->ReachedDestination() && !b->usingDynamicObject) {
    hasPoint = false;
    timeToWait = rng.value() * maxTimeToWaitAtEachSkirmishPoint;
  }
}

// --- idle behaviours -------------------------------------------------------------------------

void Search::AICycle() {
  eng::Vec3 enemy;
  BaseScript* b = core();
  NavmeshInterface* nav = navI.get();
  // With no enemy to look for the agent stays where it is.
  if (!b || !enemyPosition(enemy)) {
    targetVector = myPos();
    return;
  }
  // The goal is refreshed only near the end of the current leg, so the agent walks to where the
  // enemy was and then sets out again, instead of tracking each movement.
  if (nav && nav->GetRemainingDistance() < b->radiusToCallOffSearch) targetVector = enemy;
}

void Patrol::AICycle() {
  BaseScript* b = core();
  if (!b) return;
  if (b->patrolNodes.empty()) {
    // The index doubles as a marker: moving it from 0 to -1 makes the message appear once and not
    // on each cycle. If nodes are added later, the range check below brings it back to 0.
    if (currentPatrolIndex == 0) {
      eng::log::info("No patrol nodes set!  Please set the array in the inspector, via script, or change the AI's non-engaging behavior");
      currentPatrolIndex = -1;
    }
    return;
  }
  const int n = static_cast<int>(b->patrolNodes.size());
  if (currentPatrolIndex < 0 || currentPatrolIndex >= n) currentPatrolIndex = 0;
  eng::GameObject* node = b->patrolNodes[static_cast<std::size_t>(currentPatrolIndex)].get();
  if (!node) {
    // A missing node is skipped, one per cycle, and the modulo closes the loop: with three nodes,
    // index 2 is followed by 0.
    currentPatrolIndex = (currentPatrolIndex + 1) % n;
    return;
  }
  const float r = b->closeEnoughToPatrolNodeDist;
  if ((node->transform().position() - myPos()).sqrMagnitude() < r * r) {
    currentPatrolIndex = (currentPatrolIndex + 1) % n;
    // The next goal is set in the same cycle, so the agent does not spend another one heading for
    // the node it has reached.
    if (eng::GameObject* next = b->patrolNodes[static_cast<std::size_t>(currentPatrolIndex)].get())
      targetVector = next->transform().position();
  } else {
    targetVector = node->transform().position();
  }
}

void Wander::AICycle() {
  BaseScript* b = core();
  if (!b) return;
  NavmeshInterface* nav = navI.get();
  // A pending path has no usable remaining distance yet, so it does not count as arrival.
  const bool arrived = nav && !nav->PathPending() && nav->GetRemainingDistance() < b->GetDistToChooseNewWanderPoint();
  if (hasPoint && !arrived) return;
  eng::GameObject* key = b->keyTransform.get();
  // With a key transform the agent roams around that fixed place; without one each point is chosen
  // from where it stands, so it can drift across the level.
  const eng::Vec3 centre = key ? key->transform().position() : myPos();
  const float h = b->GetWanderDiameter() * 0.5f;
  eng::Random& rng = engine().random();
  // The area is a square: a diameter of 50 gives offsets of up to 25 on each axis, so a corner
  // lies about 35 away. The height is that of the centre.
  targetVector = centre + eng::Vec3(rng.range(-h, h), 0, rng.range(-h, h));
  hasPoint = true;
}

void MoveToTransform::AICycle() {
  BaseScript* b = core();
  // Read on each cycle, so a moving transform is followed. Without one the goal stays as it is.
  if (b)
    if (eng::GameObject* key = b->keyTransform.get()) targetVector = key->transform().position();
}

// --- Dodge -----------------------------------------------------------------------------------

void Dodge::Initiate() {
  CustomAIBehaviour::Initiate();
  if (core()) startRoutine(ops::DoDodge);
}

// Dashes sideways for `dodgingTime` seconds. Any setting it changes is saved first and put back by
// `restore`.
eng::Routine Dodge::DoDodge() {
  BaseScript* b = core();
  NavmeshInterface* nav = navI.get();
  if (!b || !nav) {
    KillBehaviour();
    co_return;
  }
  dodgeRight = engine().random().value() < 0.5f;
  eng::Transform* body = bodyOf(*b);
  const eng::Vec3 from = body->position();
  const eng::Vec3 side = body->right() * (dodgeRight ? 1.0f : -1.0f);
  // The distance follows from speed and time: 6 * 0.5 = 3 units to the side of the body.
  const eng::Vec3 point = from + side * (b->dodgingSpeed * b->dodgingTime);
  const eng::Vec3 raise(0, b->dodgingClearHeight, 0);
  // The check runs at `dodgingClearHeight`, so obstacles lower than that do not prevent the dodge.
  // Nothing has been changed yet, so a blocked dodge can end without `restore`.
  if (lineBlocked(engine(), from + raise, point + raise, layerMask)) {
    KillBehaviour();
    co_return;
  }
  oldAcceleration_ = nav->GetAcceleration();
  oldStopping_ = nav->GetStoppingDistance();
  // Set before the first change, and only after both old values are saved, so `restore` never
  // writes back values that were not read.
  changed_ = true;
  nav->SetSpeed(b->dodgingSpeed);
  nav->SetStoppingDistance(0);
  // Lets the agent reach dodging speed almost at once; normal acceleration would use up much of
  // the short dash.
  nav->SetAcceleration(10000);
  b->isDodging = true;
  b->AimOff();
  if (AnimationScript* a = animationScript.get()) a->StopRot();
  targetVector = point;
  nav->SetDestination(point);
  // The destination has just been sent directly. Recording it here keeps `MoveAI` from sending the
  // same point again.
  b->vectorLast = point;
  // A path normally comes within a frame; one that never comes ends the dodge.
  for (int frames = 0; !nav->HasPath() && frames < 30; ++frames) co_await eng::nextFrame();
  // A path across an off-mesh link is no sidestep, so the dodge is dropped and the settings are
  // restored without an animation.
  if (nav->HasPath() && !nav->HaveOffMeshLinkInPath()) {
    if (AnimationScript* a = animationScript.get()) a->PlayDodgingAnimation(dodgeRight);
    co_await eng::wait(b->dodgingTime);
  }
  restore();
  KillBehaviour();
}

void Dodge::restore() {
  // `changed_` makes this a one-time undo: a second call, or one after a dodge that never began,
  // does nothing.
  if (!changed_) return;
  changed_ = false;
  BaseScript* b = core();
  if (!b) return;
  b->AimOn();
  if (AnimationScript* a = animationScript.get()) a->StartRot();
  if (NavmeshInterface* nav = navI.get()) {
    nav->SetAcceleration(oldAcceleration_);
    nav->SetStoppingDistance(oldStopping_);
  }
  // The speed goes back to the run speed and not to a saved value, since dodges are only started
  // for engaged agents.
  b->SetSpeed(b->runSpeed);
  b->isDodging = false;
}

// --- Stagger ---------------------------------------------------------------------------------

void Stagger::Initiate() {
  CustomAIBehaviour::Initiate();
  if (core()) startRoutine(ops::DoStagger);
}

eng::Routine Stagger::DoStagger() {
  BaseScript* b = core();
  NavmeshInterface* nav = navI.get();
  if (!b) {
    KillBehaviour();
    co_return;
  }
  eng::Transform* body = bodyOf(*b);
  const eng::Vec3 chest = body->position() + eng::Vec3(0, 1, 0);
  // Looks behind the body at chest height. With a wall within `minDistRequiredToStagger`, 2 by
  // default, there is no room to reel back and the stagger ends at once.
  if (lineBlocked(engine(), chest, chest - body->forward() * b->minDistRequiredToStagger, layerMask)) {
    KillBehaviour();
    co_return;
  }
  b->SetSpeed(0);
  // Navigation is switched off so that it does not hold the base in place or steer it while the
  // animation moves the body.
  if (nav) nav->DisableAgent();
  b->AimOff();
  AnimationScript* a = animationScript.get();
  if (a) {
    a->StopRot();
    a->PlayStaggerAnimation();
  }
  co_await eng::wait(b->staggerTime);
  // Comes before `baseToBody`, which can warp only an active agent.
  if (nav) nav->EnableAgent();
  b->AimOn();
  if (AnimationScript* an = animationScript.get()) an->StartRot();
  b->SetSpeed(b->runSpeed);
  b->isStaggered = false;
  baseToBody(*b);
  KillBehaviour();
}

// A stagger can be interrupted, in which case the end of `DoStagger` may not be reached. The flag,
// the navigation agent and the rotation are therefore put back here too; after a normal end the
// repetition changes nothing.
void Stagger::OnEndBehaviour() {
  BaseScript* b = core();
  if (!b) return;
  b->isStaggered = false;
  if (NavmeshInterface* nav = navI.get()) nav->EnableAgent();
  if (AnimationScript* a = animationScript.get()) a->StartRot();
}

// --- ThrowGrenade ----------------------------------------------------------------------------

void ThrowGrenade::describe(eng::ClassBuilder<ThrowGrenade>& c) {
  c.op(ops::DoThrow, &ThrowGrenade::DoThrow);
  // `BaseScript::KillAI` sends this operation, so a throw under way learns of the agent's death.
  c.op(ops::OnAIDeath, &ThrowGrenade::OnAIDeath);
  c.sends(ops::DoThrow);
  c.sendsTo<GrenadeScript>(ops::SetTarget);
}

void ThrowGrenade::Initiate() {
  CustomAIBehaviour::Initiate();
  if (core()) startRoutine(ops::DoThrow);
}

// Stands still, puts a grenade into the hand, lets go after `grenadeDelay` and waits out the rest
// of the animation. By default that is 0.25 + 0.25 seconds.
eng::Routine ThrowGrenade::DoThrow() {
  BaseScript* b = core();
  if (!b) {
    KillBehaviour();
    co_return;
  }
  NavmeshInterface* nav = navI.get();
  b->SetSpeed(0);
  if (nav) nav->DisableAgent();
  b->AimOff();
  if (AnimationScript* a = animationScript.get()) {
    a->StopRot();
    a->PlayGrenadeAnimation();
  }
  eng::GameObject* hand = b->grenadeSpawn.get();
  if (eng::GameObject* tpl = b->grenadePrefab.get()) {
    // Without a hand object the grenade appears at the agent's own position and is not attached to
    // anything.
    eng::Transform& at = hand ? hand->transform() : b->transform();
    // The gun's own grenade comes from its pool (a thrown one is switched off when it goes off);
    // any other is a plain copy.
    GunScript* gun = b->gunScript.get();
    TemplatePool* pool = gun ? gun->GrenadePool(*tpl) : nullptr;
    if (!pool) {
      heldGrenade = engine().instantiate(*tpl, at.position(), at.rotation(), hand ? &hand->transform() : nullptr);
    } else if (eng::GameObject* g = pool->take(engine(), *tpl, at.position(), at.rotation(), 0)) {
      if (hand) g->transform().setParent(&hand->transform(), true);
      // A pooled grenade is told whose gun it came from on each throw, since it may have been used
      // before.
      if (GrenadeScript* s = g->getComponent<GrenadeScript>()) s->thrower = gun;
      heldGrenade = g;
    }
  }
  co_await eng::wait(b->grenadeDelay);
  release();
  co_await eng::wait(b->remainingAnimDelay);
  if (NavmeshInterface* n = navI.get()) n->EnableAgent();
  b->AimOn();
  if (AnimationScript* a = animationScript.get()) a->StartRot();
  b->SetSpeed(b->runSpeed);
  b->isStaggered = false;
  baseToBody(*b);
  KillBehaviour();
}

void ThrowGrenade::release() {
  eng::GameObject* g = heldGrenade.get();
  // Cleared before the grenade is sent off, so that `drop`, which runs from the end hook, does not
  // touch one that has been thrown properly.
  heldGrenade.reset();
  if (!g) return;
  g->transform().setParent(nullptr, true);
  // If the core is gone the grenade is aimed at its own position.
  const eng::Vec3 aim = core() ? core()->targetPos : g->transform().position();
  g->sendMessage(ops::SetTarget, aim);
}

void ThrowGrenade::drop() {
  eng::GameObject* g = heldGrenade.get();
  heldGrenade.reset();
  if (!g) return;
  g->transform().setParent(nullptr, true);
  // A grenade goes off even when the throw is interrupted: never left hanging where the hand was.
  if (GrenadeScript* s = g->getComponent<GrenadeScript>()) s->Release();
}

void ThrowGrenade::OnEndBehaviour() {
  // Does something only when the throw was cut short between taking the grenade and letting go of
  // it.
  drop();
  BaseScript* b = core();
  if (!b) return;
  b->isStaggered = false;
  if (NavmeshInterface* nav = navI.get()) nav->EnableAgent();
  if (AnimationScript* a = animationScript.get()) a->StartRot();
}

// --- RunAwayFromGrenade ----------------------------------------------------------------------

void RunAwayFromGrenade::Initiate() {
  CustomAIBehaviour::Initiate();
  BaseScript* b = core();
  eng::GameObject* g = b ? b->transformToRunFrom.get() : nullptr;
  if (!b || !g) return;
  const float d = b->distToRunFromGrenades;
  eng::Random& rng = engine().random();
  const eng::Vec3 gp = g->transform().position();
  const eng::Vec3 want(gp.x + (rng.value() - 0.5f) * d, gp.y, gp.z + (rng.value() - 0.5f) * d);
  auto& navmesh = engine().ensureModule<eng::NavMeshSystem>();
  eng::NavMeshHit hit;
  if (navmesh.samplePosition(want, hit, d)) {
    targetVector = hit.position;
    return;
  }
  // Nothing near the chosen spot: run straight away from the grenade, as far as the mesh allows.
  eng::Vec3 away = myPos() - gp;
  // Only the ground direction matters. An agent standing exactly on the grenade has no direction
  // away from it, so forward is used instead.
  away.y = 0;
  away = away.normalized();
  if (away == eng::Vec3()) away = eng::Vec3::forward();
  // The search radius is doubled, so the fallback can still find mesh where the first attempt
  // failed. If it fails too, the goal stays unchanged.
  if (navmesh.samplePosition(myPos() + away * d, hit, d * 2)) targetVector = hit.position;
}

void RunAwayFromGrenade::AICycle() {
  BaseScript* b = core();
  NavmeshInterface* nav = navI.get();
  giveUpTime -= engine().deltaTime();
  // A pooled grenade is switched off, not destroyed, when it goes off: gone all the same.
  eng::GameObject* grenade = b ? b->transformToRunFrom.get() : nullptr;
  // Matching `vectorLast` shows that `MoveAI` has already sent this goal. Before that, the
  // remaining distance would belong to the previous path and could end the escape at once.
  if (!b || !grenade || !grenade->activeInHierarchy() || giveUpTime < 0 ||
      (nav && !nav->PathPending() && nav->GetRemainingDistance() < 1 && b->vectorLast == targetVector))
    KillBehaviour();
}

// --- InvestigateSound ------------------------------------------------------------------------

void InvestigateSound::Initiate() {
  CustomAIBehaviour::Initiate();
  // Copied at the start, so this investigation keeps its radius if the core's value changes.
  if (BaseScript* b = core()) radiusToCallOffSearch = b->radiusToCallOffSearch;
}

void InvestigateSound::AICycle() {
  BaseScript* b = core();
  NavmeshInterface* nav = navI.get();
  // Engaging an enemy ends the investigation. The noise position is read on each cycle, so a newer
  // sound redirects the agent without a new behaviour.
  if (b && !b->engaging && nav && nav->GetRemainingDistance() >= radiusToCallOffSearch)
    targetVector = b->lastHeardNoisePos;
  else
    KillBehaviour();
}

// --- Parkour ---------------------------------------------------------------------------------

void Parkour::Initiate() {
  CustomAIBehaviour::Initiate();
  if (core()) startRoutine(ops::DoParkour);
}

eng::Routine Parkour::DoParkour() {
  BaseScript* b = core();
  ControllerScript* c = ControllerScript::Current();
  AnimationScript* a = animationScript.get();
  if (b) {
    // Remembered before the aim is switched off, so that the end hook turns it on again only for
    // an agent that was aiming.
    aimWasOn = b->headLookScript && b->headLookScript->isEnabled;
    b->AimOff();
  }
  TacticalNavLink* link = nullptr;
  // Without a controller, a ready animation or a parkour link nearby there is nothing to play, and
  // the crossing ends immediately.
  if (!b || !c || !a || !a->ready() || !c->GetClosestParkourLink(myPos(), link)) {
    KillBehaviour();
    co_return;
  }
  const eng::Vec3 dir = link->endPosition - link->position;
  a->startRoutine(a->Parkour(dir, link->animationName, link->endPosition));
  // Gives the animation routine a frame to begin before `onLink` is polled. The script is then
  // looked up again on each frame, so the loop also ends if it disappears.
  co_await eng::nextFrame();
  while (a && a->onLink) {
    co_await eng::nextFrame();
    a = animationScript.get();
  }
  KillBehaviour();
}

void Parkour::OnEndBehaviour() {
  // Completing the link and moving the base must happen once. A repeated call could complete
  // another link or move an agent that has already walked on.
  if (ended_) return;
  ended_ = true;
  BaseScript* b = core();
  if (!b) return;
  if (NavmeshInterface* nav = navI.get()) nav->CompleteOffMeshLink();
  eng::Transform* body = bodyOf(*b);
  // The animation carried the body over the link, so the base is brought to it before `inParkour`
  // is cleared and normal movement resumes.
  baseToBody(*b);
  b->transform().setRotation(body->rotation());
  b->inParkour = false;
  if (aimWasOn) b->AimOn();
}

// --- DynamicObject ---------------------------------------------------------------------------

// The object's own method name goes back to it when used; a dynamic object gives this one.
void DynamicObject::describe(eng::ClassBuilder<DynamicObject>& c) {
  c.sendsTo<DynamicObjectAddForceScript>(ops::UseDynamicObject);
}

void DynamicObject::StartDynamicObject(eng::GameObject* obj, const std::string& anim, const std::string& method,
                                       float wait) {
  dynamicObjectTransform = obj;
  animationName = anim;
  methodName = method;
  timeToWait = wait;
  if (obj) targetVector = obj->transform().position();
  // The agent must walk right up to the object. `EndDynamicObjectUsage` restores the usual
  // stopping distance.
  if (NavmeshInterface* nav = navI.get()) nav->SetStoppingDistance(0);
}

void DynamicObject::AICycle() {
  BaseScript* b = core();
  eng::GameObject* obj = dynamicObjectTransform.get();
  if (!b || !obj) {
    KillBehaviour();
    return;
  }
  // Once the use has begun, the goal is frozen and the animation decides when it ends.
  if (usingObject) return;
  targetVector = obj->transform().position();
  NavmeshInterface* nav = navI.get();
  // Arrival counts from the seventh cycle, about 1.4 seconds at a cycle time of 0.2, so that
  // navigation is already following the new goal. The object's position is read on each cycle
  // until then.
  if (++cycles < 7 || !nav || !nav->ReachedDestination()) return;
  usingObject = true;
  b->SetSpeed(0);
  b->AimOff();
  // Aim, speed and fire are all taken away during the use. `OnEndBehaviour` gives fire back, and
  // `EndDynamicObjectUsage` also restores the speed.
  if (GunScript* g = gunScript.get()) g->SetCanCurrentlyFire(false);
  b->usingDynamicObject = true;
  AnimationScript* a = animationScript.get();
  if (a && a->ready() && a->isActiveAndEnabled()) {
    // The animation is given this behaviour itself, whose two public steps are to affect the
    // object and to end the use. Without an animation both run directly, one after the other.
    a->startRoutine(a->DynamicObjectAnimation(animationName, obj->transform().position() - myPos(), this, timeToWait));
  } else {
    AffectDynamicObject();
    EndDynamicObjectUsage();
  }
}

void DynamicObject::AffectDynamicObject() {
  // With an empty method name the agent plays its part but the object is sent nothing.
  if (eng::GameObject* obj = dynamicObjectTransform.get(); obj && !methodName.empty()) obj->sendMessage(methodName);
}

void DynamicObject::EndDynamicObjectUsage() {
  if (BaseScript* b = core()) {
    // Undoes the speed of 0 and the stopping distance of 0, both of which would otherwise carry
    // over into the next behaviour.
    b->SetProperSpeed();
    b->SetOrigStoppingDistance();
  }
  if (GunScript* g = gunScript.get()) g->SetCanCurrentlyFire(true);
  KillBehaviour();
}

void DynamicObject::OnEndBehaviour() {
  BaseScript* b = core();
  if (!b) return;
  // The use is over however it ended: aim and squad orders are possible again.
  b->usingDynamicObject = false;
  // Repeated here because `StartParkour` can kill this behaviour before `EndDynamicObjectUsage` is
  // reached, which would leave the gun blocked.
  if (GunScript* g = gunScript.get()) g->SetCanCurrentlyFire(true);
}

// --- squad orders ----------------------------------------------------------------------------

void FlankBehaviour::AICycle() {
  BaseScript* b = core();
  if (!b || finished) return;
  if (flankNodes.empty()) {
    eng::log::info("No Flank nodes set!  Please set the array in the inspector");
    // Makes the message appear once, as later cycles return at the top.
    finished = true;
    return;
  }
  if (currentIndex >= static_cast<int>(flankNodes.size())) return;
  eng::GameObject* node = flankNodes[static_cast<std::size_t>(currentIndex)].get();
  if (!node) {
    // A missing node is passed over, one per cycle.
    ++currentIndex;
    return;
  }
  targetVector = node->transform().position();
  const float r = b->closeEnoughToPatrolNodeDist;
  // Shares the patrol radius: with 5, a node counts as reached when the agent is less than 5 away,
  // so the route is cut slightly at each node.
  if ((targetVector - myPos()).sqrMagnitude() < r * r) {
    ++currentIndex;
    if (currentIndex >= static_cast<int>(flankNodes.size())) {
      // The flank ends itself: the core falls back to the combat style on the next frame.
      finished = true;
      KillBehaviour();
    }
  }
}

void SuppressBehaviour::SetPosition(eng::GameObject* p) {
  suppressPosition = p;
  // Sets the goal at once, so it is valid before the first cycle.
  if (p) targetVector = p->transform().position();
}

void SuppressBehaviour::AICycle() {
  // Follows the position object as it moves. If it is destroyed, the last known place remains the
  // goal.
  if (eng::GameObject* p = suppressPosition.get()) targetVector = p->transform().position();
}

}  // namespace Brisvane
