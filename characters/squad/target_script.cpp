/*
 * Gives an agent its awareness of enemies and picks the one to fight. The controller delivers the
 * enemy list, sight checks move enemies from it into the noticed list, and ChooseTarget ranks
 * those and passes the winner to the BaseScript. Two routines repeat the sight check and the
 * choice while the agent is active; sounds and list refreshes trigger them in between. Noticed
 * targets, their last known positions and their IDs are three lists that must change together.
 * Targets without a BaseScript merely register, so that others can find them, and pass on damage.
 */
#include "characters/squad/target_script.h"

#include <algorithm>

#include "characters/operation_names.h"
#include "characters/squad/base_script.h"
#include "characters/squad/health_script.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "weapons/damage_receivers.h"

namespace Brisvane {

void TargetScript::describe(eng::ClassBuilder<TargetScript>& c) {
  c.op(ops::LOSLoop, &TargetScript::LOSLoop);
  c.op(ops::TargetChoiceLoop, &TargetScript::TargetChoiceLoop);
  c.op(ops::ReactToSoundsAgain, &TargetScript::ReactToSoundsAgain);
  c.op("ApplyDamage", &TargetScript::ApplyDamage);
  c.sends(ops::LOSLoop);
  c.sends(ops::TargetChoiceLoop);
  c.sends(ops::ReactToSoundsAgain);
  c.sendsTo<BaseScript>(ops::HearSound);
  c.sendsTo<HealthScript>(ops::Damage);
}

void TargetScript::awake() {
  if (!healthScriptHolder) healthScriptHolder = &gameObject();
  // Must be filled before the next two lines, which use it as the fallback for the sight point and
  // the eye.
  if (!targetObjectTransform) targetObjectTransform = &gameObject();
  if (!myLOSTarget) myLOSTarget = targetObjectTransform;
  if (!eyeTransform) eyeTransform = targetObjectTransform;
  ControllerScript* controller = ControllerScript::Current();
  if (controller) layerMask = controller->GetLayerMask();
  // Halved because sight checks measure the angle from straight ahead: a field of 120 degrees
  // reaches 60 to either side.
  effectiveFOV = myFieldOfView * 0.5f;
  // Squared once here, to match the squared distances in CheckForLOSAwareness.
  maxDistToNoticeTarget *= maxDistToNoticeTarget;
  if (BaseScript* core = myAIBaseScript.get()) core->SetTargetObj(this);
  if (controller) {
    registered_ = true;
    myUniqueID = controller->AddTarget(myTeamID, targetObjectTransform, this);
  } else {
    eng::log::warning("No AI Controller Found!");
  }
}

void TargetScript::start() {
  // A target without an AI base runs neither loop: it can be seen and chosen but looks for nobody.
  if (!myAIBaseScript) return;
  startRoutine(ops::LOSLoop);
  startRoutine(ops::TargetChoiceLoop);
}

void TargetScript::onDestroy() {
  if (!isPlaying || !registered_) return;
  registered_ = false;
  if (ControllerScript* c = ControllerScript::Current()) c->RemoveTargetFromTargetList(myUniqueID);
}

void TargetScript::RemoveThisTargetFromPLay() {
  if (!registered_) return;
  // Cleared before the controller is called, so that a later onDestroy does not remove the same ID
  // twice.
  registered_ = false;
  if (ControllerScript* c = ControllerScript::Current()) c->RemoveTargetFromTargetList(myUniqueID);
}

bool TargetScript::agentActive() const {
  BaseScript* core = myAIBaseScript.get();
  return core && core->isCurrentlyActive();
}

eng::Vec3 TargetScript::eyePos() const {
  eng::GameObject* eye = eyeTransform.get();
  return eye ? eye->transform().position() : transform().position();
}

eng::Vec3 TargetScript::losPoint(const Target& t) const {
  // Prefers the point the target offers for being seen, then its transform, then a default vector
  // if both are gone.
  if (TargetScript* s = t.targetScript.get())
    if (eng::GameObject* p = s->myLOSTarget.get()) return p->transform().position();
  eng::GameObject* o = t.transform.get();
  return o ? o->transform().position() : eng::Vec3();
}

eng::Routine TargetScript::LOSLoop() {
  // A random delay of up to a second spreads the sight checks of agents created together over
  // different frames.
  co_await eng::wait(engine().random().range(0.0f, 1.0f));
  // An inactive agent ends the routine rather than pausing it.
  while (agentActive()) {
    CheckForLOSAwareness(false);
    co_await eng::wait(timeBetweenLOSChecks > 0 ? timeBetweenLOSChecks : 0.5f);
  }
}

eng::Routine TargetScript::TargetChoiceLoop() {
  co_await eng::wait(engine().random().range(0.0f, 1.0f));
  while (agentActive()) {
    // Read anew each round, so a change in engaging sets the pace from the next wait on.
    const float t = engaging ? timeBetweenTargetChecksIfEngaging : timeBetweenTargetChecksIfNotEngaging;
    co_await eng::wait(t > 0 ? t : 1.0f);
    // The agent may have become inactive during the wait, and must not choose a target then.
    if (!agentActive()) break;
    ChooseTarget();
  }
}

void TargetScript::CheckForLOSAwareness(bool shouldCheck360Degrees) {
  eng::GameObject* eye = eyeTransform.get();
  if (!eye) return;
  const eng::Vec3 from = eye->transform().position();
  const eng::Vec3 forward = eye->transform().forward();
  // By index: noticing an enemy may refresh the lists under us.
  for (std::size_t i = 0; i < enemyTargets.size(); ++i) {
    // A copy, not a reference: NoticeATarget can lead to enemyTargets being replaced, which would
    // leave a reference dangling.
    const Target t = enemyTargets[i];
    eng::GameObject* o = t.transform.get();
    TargetScript* s = t.targetScript.get();
    // A negative priority takes a target out of consideration, here and in ChooseTarget.
    if (!o || !s || s->targetPriority < 0) continue;
    const eng::Vec3 to = losPoint(t);
    const eng::Vec3 dir = to - from;
    // The angle and distance tests come before the sight line because they are far cheaper than a
    // cast.
    if (!shouldCheck360Degrees && !(eng::angle(forward, dir) < effectiveFOV)) continue;
    if (!(dir.sqrMagnitude() < maxDistToNoticeTarget)) continue;
    // An enemy noticed already would be noticed to no effect: no sight line to cast. In a big
    // fight most enemies in view are, and these rays grew with the square of the soldiers.
    if (std::find(targetIDs.begin(), targetIDs.end(), t.uniqueIdentifier) != targetIDs.end()) continue;
    if (lineBlocked(engine(), from, to, layerMask)) continue;
    NoticeATarget(t);
  }
}

void TargetScript::NoticeATarget(const Target& t) {
  if (std::find(targetIDs.begin(), targetIDs.end(), t.uniqueIdentifier) != targetIDs.end()) return;
  eng::GameObject* o = t.transform.get();
  if (!o) return;
  // The three lists grow together: index k of the positions belongs to index k of the noticed
  // targets, and CheckIfWeStillHaveAwareness relies on that.
  lastKnownTargetPositions.push_back(o->transform().position());
  listOfCurrentlyNoticedTargets.push_back(t);
  targetIDs.push_back(t.uniqueIdentifier);
  noticedAny_ = true;
  // Chosen before StartEngage, so the base already has its target when the engagement begins.
  ChooseTarget();
  if (!engaging) {
    engaging = true;
    if (BaseScript* core = myAIBaseScript.get()) core->StartEngage();
  }
}

void TargetScript::CheckIfWeStillHaveAwareness() {
  eng::GameObject* eye = eyeTransform.get();
  // What each sight line showed, beside the list, for ChooseTarget's same lines right after.
  sightLines_.assign(listOfCurrentlyNoticedTargets.size(), kSightUnknown);
  // Backwards, so that a removal skips nothing.
  for (std::size_t k = listOfCurrentlyNoticedTargets.size(); k-- > 0;) {
    if (k >= listOfCurrentlyNoticedTargets.size() || k >= lastKnownTargetPositions.size()) continue;
    const Target& t = listOfCurrentlyNoticedTargets[k];
    eng::GameObject* o = t.transform.get();
    if (!o) continue;  // gone: dropped by the next refresh
    const eng::Vec3 pos = o->transform().position();
    // Without an eye nothing counts as clear, but the line is left unknown rather than recorded as
    // blocked.
    const bool clear = eye && !lineBlocked(engine(), eye->transform().position(), losPoint(t), layerMask);
    if (eye && k < sightLines_.size()) sightLines_[k] = clear ? kSightClear : kSightBlocked;
    if (clear) {
      // A clear view moves the remembered position along. Once hidden, the enemy is measured
      // against it: with a limit of 10, being 11 units away from there gives 121 > 100 and it is
      // forgotten.
      lastKnownTargetPositions[k] = pos;
    } else if ((pos - lastKnownTargetPositions[k]).sqrMagnitude() > distToLoseAwareness * distToLoseAwareness) {
      // Forgotten: it may be noticed again later.
      std::erase(targetIDs, t.uniqueIdentifier);
      // Comes after the ID is erased, because t refers to this very element and is invalid from
      // here on.
      listOfCurrentlyNoticedTargets.erase(listOfCurrentlyNoticedTargets.begin() + static_cast<std::ptrdiff_t>(k));
      lastKnownTargetPositions.erase(lastKnownTargetPositions.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < sightLines_.size()) sightLines_.erase(sightLines_.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // The engagement ends when the last enemy noticed is gone or forgotten; a story soldier engaged
  // from its start that has noticed nobody yet stays engaged, so that its first sighting does not
  // engage it a second time.
  if (listOfCurrentlyNoticedTargets.empty()) {
    BaseScript* core = myAIBaseScript.get();
    if (noticedAny_ || !core || !core->engaging) {
      if (core) core->EndEngage();
      engaging = false;
      noticedAny_ = false;
    }
    listOfCurrentlyNoticedTargets.clear();
    lastKnownTargetPositions.clear();
    // A leftover ID would keep its enemy from ever being noticed again, so the IDs are emptied
    // with the other two lists.
    targetIDs.clear();
  }
}

void TargetScript::ChooseTarget() {
  eng::GameObject* eye = eyeTransform.get();
  if (!eye) return;
  currentEnemyTarget = Target{};
  // Must run before the ranking: it drops forgotten enemies and fills sightLines_, whose indices
  // match the list the loop walks.
  CheckIfWeStillHaveAwareness();
  eng::GameObject* self = targetObjectTransform.get();
  const eng::Vec3 me = self ? self->transform().position() : transform().position();
  const eng::Vec3 from = eye->transform().position();
  bool chosen = false, chosenInSight = false;
  float best = 0;
  for (std::size_t i = 0; i < listOfCurrentlyNoticedTargets.size(); ++i) {
    const Target& t = listOfCurrentlyNoticedTargets[i];
    eng::GameObject* o = t.transform.get();
    TargetScript* s = t.targetScript.get();
    if (!o || !s || s->targetPriority < 0) continue;
    const float d2 = (o->transform().position() - me).sqrMagnitude();
    // A priority of 0 never makes a target preferred: it only stands in when nothing in sight is.
    // The awareness check just cast this very line (same eye, same point, same frame).
    const char seen = i < sightLines_.size() && sightLines_.size() == listOfCurrentlyNoticedTargets.size()
                          ? sightLines_[i]
                          : kSightUnknown;
    const bool inSight = s->targetPriority > 0 && (seen != kSightUnknown ? seen == kSightClear
                                                                         : !lineBlocked(engine(), from, losPoint(t), layerMask));
    if (inSight) {
      // Lower wins. An enemy 10 units away with priority 1 scores 100, one 12 units away with
      // priority 2 scores 144 / 2 = 72 and is taken although it is farther.
      const float score = d2 / s->targetPriority;
      if (!chosenInSight || best == 0 || score < best) {
        currentEnemyTarget = t;
        best = score;
        chosen = chosenInSight = true;
      }
    } else if (!chosenInSight) {
      currentEnemyTarget = t;
      best = d2;
      chosen = true;
    }
  }
  sightLines_.clear();  // read once, right after they were cast
  BaseScript* core = myAIBaseScript.get();
  if (chosen) {
    // Reads currentEnemyTarget, so it can run only after the loop has settled on one.
    AlertAlliesOfEnemy_Shout();
    if (core && currentEnemyTarget.targetScript)
      core->SetMyTarget(currentEnemyTarget.transform.get(), currentEnemyTarget.targetScript->myLOSTarget.get());
    return;
  }
  // Nobody noticed is fit to choose, so the base gets a random registered enemy instead.
  // currentEnemyTarget stays empty and no shout goes out.
  std::size_t candidates = 0;
  for (const Target& t : enemyTargets) candidates += t.transform && t.targetScript;
  if (candidates > 0) {
    std::size_t pick = static_cast<std::size_t>(engine().random().index(static_cast<int>(candidates)));
    for (const Target& t : enemyTargets) {
      if (!t.transform || !t.targetScript) continue;
      // Counts down over usable entries alone: with pick 1 the first is passed over and the second
      // taken, while entries with dead handles use up no count.
      if (pick-- == 0) {
        if (core) core->SetMyTarget(t.transform.get(), t.targetScript->myLOSTarget.get());
        break;
      }
    }
    return;
  }
  // Reached when the enemy list, too, holds nobody usable.
  if (core) core->RemoveMyTarget();
}

void TargetScript::UpdateEnemyAndAllyLists(const std::vector<Target>& /*allies*/, const std::vector<Target>& enemies) {
  if (!myAIBaseScript) return;
  // Replaced before the noticed list is filtered, as the filter keeps just the IDs found in the
  // new list.
  enemyTargets = enemies;
  if (enemyTargets.empty()) {
    if (engaging) eng::log::info("Engaing Sstate End From Enemy Target");
    if (BaseScript* core = myAIBaseScript.get()) core->EndEngage();
    engaging = false;
    noticedAny_ = false;
  }
  // Keep the noticed enemies that are still registered, in their old order.
  std::size_t w = 0;
  for (std::size_t r = 0; r < listOfCurrentlyNoticedTargets.size() && r < lastKnownTargetPositions.size(); ++r) {
    const int id = listOfCurrentlyNoticedTargets[r].uniqueIdentifier;
    const bool still = std::any_of(enemyTargets.begin(), enemyTargets.end(),
                                   [id](const Target& t) { return t.uniqueIdentifier == id; });
    if (!still) {
      std::erase(targetIDs, id);
      continue;
    }
    // Packs the survivors forward in place. With IDs 4, 7 and 9 and 7 gone, 9 moves to slot 1, w
    // ends at 2 and the resize cuts the rest. Both lists move in step, so the indices still match.
    listOfCurrentlyNoticedTargets[w] = listOfCurrentlyNoticedTargets[r];
    lastKnownTargetPositions[w] = lastKnownTargetPositions[r];
    ++w;
  }
  listOfCurrentlyNoticedTargets.resize(w);
  lastKnownTargetPositions.resize(w);
  // An agent already engaged looks all round; an idle one keeps to its field of view.
  CheckForLOSAwareness(engaging);
  ChooseTarget();
}

void TargetScript::AlertAlliesOfEnemy_Shout() {
  eng::GameObject* enemy = currentEnemyTarget.transform.get();
  ControllerScript* c = ControllerScript::Current();
  if (!enemy || !c) return;
  // The sound is placed at the enemy, not at the shouter, so allies react towards the enemy.
  c->CreateSound(enemy->transform().position(), shoutDist, &alliedTeamsIDs);
}

void TargetScript::HearSound(eng::Vec3 position) {
  BaseScript* core = myAIBaseScript.get();
  // An agent already fighting ignores sounds, as does one that reacted a short while ago.
  if (!core || engaging || !shouldReactToNewSound) return;
  shouldReactToNewSound = false;  // first, so that the check below cannot hear again
  // A sound makes the agent check every direction, beyond its field of view, though distance and
  // blocked lines still count.
  CheckForLOSAwareness(true);
  if (core->gameObject().activeInHierarchy()) core->startRoutine(ops::HearSound, position);
  core->SetAlertSpeed();
  // A negative delay is raised to 0.
  invoke(ops::ReactToSoundsAgain, timeBetweenReactingToSounds > 0 ? timeBetweenReactingToSounds : 0);
}

void TargetScript::WarnOfGrenade(eng::GameObject* grenade, float distance) {
  BaseScript* core = myAIBaseScript.get();
  // The warning is passed on only while the agent is in cover; otherwise it is dropped.
  if (core && core->inCover) core->WarnOfGrenade(grenade, distance);
}

bool TargetScript::UseDynamicObject(eng::GameObject* obj, const std::string& animationName,
                                    const std::string& methodName, bool requireEngaging, float waitTime) {
  BaseScript* core = myAIBaseScript.get();
  // False tells the caller that the request was not taken, here because the agent refuses such
  // requests or has no base.
  if (!canAcceptDynamicObjectRequests || !core) return false;
  return core->SetDynamicObject(obj, animationName, methodName, requireEngaging, waitTime);
}

void TargetScript::ApplyDamage(float h) {
  eng::GameObject* holder = healthScriptHolder.get();
  // NaN or infinite damage is dropped here, since a NaN subtracted from health would leave it NaN
  // for good.
  if (!holder || !std::isfinite(h)) return;
  // A player's receiver is called directly; the Damage message then goes to the holder in either
  // case, for a HealthScript to take.
  if (PlayerDamageReceiver* p = holder->getComponent<PlayerDamageReceiver>()) p->ApplyDamage(h, nullptr, false);
  holder->sendMessage(ops::Damage, h);
}

}  // namespace Brisvane
