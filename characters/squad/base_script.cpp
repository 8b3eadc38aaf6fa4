/*
 * Runs an agent as a repeating decision loop over idle, combat and tactical behaviours, with short
 * overrides on top. `start` fills the combat and idle slots and starts one of two cycle routines;
 * each cycle lets the current behaviour choose a `targetVector`, which `MoveAI` passes to
 * navigation when it has changed. `lateUpdate` notices that the current behaviour has ended and
 * has `SetBehaviour` pick the next, which is also how an override hands control back.
 * `canOverrideBehaviour` is false while an uninterruptible override runs, so code that wants to
 * switch behaviour checks it first. `awake` squares the melee and sprint distances before the
 * cycle compares them.
 */
#include "characters/squad/base_script.h"

#include <algorithm>
#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/animation_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/tactical_nav_link.h"
#include "characters/squad/target_script.h"
#include "core/settings_keys.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/store/settings_store.h"

namespace Brisvane {

// Binds operation names to members, which is what lets `startRoutine` and `invoke` reach
// `AICycle`, `AttackInMelee` or `EndDodgePause` by name.
void BaseScript::describe(eng::ClassBuilder<BaseScript>& c) {
  c.order(ai_order::kBaseScript);
  c.op(ops::AICycle, &BaseScript::AICycle);
  c.op(ops::PerformanceAICycle, &BaseScript::PerformanceAICycle);
  c.op(ops::HearSound, &BaseScript::HearSound);
  c.op(ops::AttackInMelee, &BaseScript::AttackInMelee);
  c.op("DodgePause", &BaseScript::DodgePause);
  c.op(ops::EndDodgePause, &BaseScript::EndDodgePause);
  c.op("StopMelee", &BaseScript::StopMelee);
  c.op("KillAI", &BaseScript::KillAI);
  c.sends(ops::AICycle);
  c.sends(ops::PerformanceAICycle);
  c.sends(ops::AttackInMelee);
  c.sends(ops::EndDodgePause);
  c.sendsToObject(ops::OnAIDeath);
}

void BaseScript::awake() {
  // A random first delay keeps agents created together from checking for a dodge in the same
  // frame. With the default of 4 it lies between 0 and 4 seconds.
  timeUntilNextDodge = timeBetweenLoSDodges * engine().random().range(0.0f, 1.0f);
  dodgeCheckOffset_ = eng::Vec3(0, dodgingClearHeight, 0);
  // From here on both distances are squares, because the cycle compares them with `sqrMagnitude`.
  // A sprint distance of 25 becomes 625 and a melee range of 2 becomes 4, so an enemy 1.5 away
  // (2.25) is in reach. A value assigned after `awake` has to be squared already.
  distFromTargetToSprint *= distFromTargetToSprint;
  meleeRange *= meleeRange;
  // The navigation interface is the assigned one, else one already on the object, else a new one,
  // so `navI_` is set before `start` runs.
  NavmeshInterface* nav = navmeshInterfaceClass.get();
  if (!nav) nav = getComponent<NavmeshInterface>();
  if (!nav) nav = &gameObject().addComponent<NavmeshInterface>();
  navI_ = nav;
  nav->Initialize(&gameObject());
  // Keeps the idle speed from exceeding the run speed, so engaging never slows an agent down
  // through `SetProperSpeed`.
  if (idleSpeed > runSpeed) idleSpeed = runSpeed;
  AimOff();
}

void BaseScript::start() {
  // The controller is checked first: behaviours copy its mask when they link to the agent.
  ControllerScript* controller = ControllerScript::Current();
  // Without a controller the agent switches itself off and starts no cycle. `started_` stays
  // false, so `lateUpdate` does nothing either.
  if (!controller) {
    setEnabled(false);
    return;
  }
  layerMask = controller->GetLayerMask();
  GetDefaultBehaviours();
  // Already engaged when its target component noticed an enemy while the agent was created.
  if (engine().settings().getInt(keys::TDM, 0) != 1 && !engaging) StartEngage();
  // Set only once the slots have been filled: `lateUpdate` would otherwise look for a behaviour to
  // run before any exists.
  started_ = true;
  startRoutine(ControllerScript::pMode ? ops::PerformanceAICycle : ops::AICycle);
}

// --- slots -----------------------------------------------------------------------------------

CustomAIBehaviour* BaseScript::current() const {
  // A killed behaviour may still be referenced by the slot, so it is treated as absent. That null
  // is the signal `lateUpdate` uses to choose a successor.
  CustomAIBehaviour* b = currentBehaviour.get();
  return b && !b->killed() ? b : nullptr;
}

// Adds the behaviour as a component and calls `Initiate` before returning it. Whatever `Initiate`
// or a routine it starts reads from the core must therefore be set before this call. The result is
// not in any slot yet; the caller has to install it. `Custom` builds nothing and gives null.
CustomAIBehaviour* BaseScript::GetNewBehaviour(AIBehaviour kind) {
  eng::GameObject& o = gameObject();
  CustomAIBehaviour* b = nullptr;
  switch (kind) {
    case AIBehaviour::GoToMoveTarget: b = &o.addComponent<ChargeTarget>(); break;
    case AIBehaviour::Cover: b = &o.addComponent<Cover>(); break;
    case AIBehaviour::Search: b = &o.addComponent<Search>(); break;
    case AIBehaviour::Dodging: b = &o.addComponent<Dodge>(); break;
    case AIBehaviour::Patrolling: b = &o.addComponent<Patrol>(); break;
    case AIBehaviour::Wander: b = &o.addComponent<Wander>(); break;
    case AIBehaviour::UseDynamicObject: b = &o.addComponent<DynamicObject>(); break;
    case AIBehaviour::InvestigateSound: b = &o.addComponent<InvestigateSound>(); break;
    case AIBehaviour::MoveToTransform: b = &o.addComponent<MoveToTransform>(); break;
    case AIBehaviour::RunFromGrenade: b = &o.addComponent<RunAwayFromGrenade>(); break;
    case AIBehaviour::Skirmish: b = &o.addComponent<Skirmish>(); break;
    case AIBehaviour::Parkour: b = &o.addComponent<Parkour>(); break;
    case AIBehaviour::Stagger: b = &o.addComponent<Stagger>(); break;
    case AIBehaviour::ThrowGrenade: b = &o.addComponent<Brisvane::ThrowGrenade>(); break;
    case AIBehaviour::Custom: break;
  }
  if (!b) {
    eng::log::info(behaviourName(kind));
    return nullptr;
  }
  b->Initiate();
  return b;
}

// Each setter reselects the current behaviour. On an agent that is not engaged the combat
// behaviour only waits in its slot and the idle one becomes current; on an engaged agent combat is
// current and stays the choice when the idle slot is filled. `Custom` leaves a slot as it is.
void BaseScript::GetDefaultBehaviours() {
  switch (myAIType) {
    case AIType::Berserker: SetCombatBehaviour(GetNewBehaviour(AIBehaviour::GoToMoveTarget)); break;
    case AIType::Tactical: SetCombatBehaviour(GetNewBehaviour(AIBehaviour::Cover)); break;
    case AIType::Skirmish: SetCombatBehaviour(GetNewBehaviour(AIBehaviour::Skirmish)); break;
    case AIType::Custom: break;
  }
  switch (myIdleBehaviour) {
    case IdleBehaviour::Search: SetIdleBehaviour(GetNewBehaviour(AIBehaviour::Search)); break;
    case IdleBehaviour::Patrol: SetIdleBehaviour(GetNewBehaviour(AIBehaviour::Patrolling)); break;
    case IdleBehaviour::Wander: SetIdleBehaviour(GetNewBehaviour(AIBehaviour::Wander)); break;
    case IdleBehaviour::MoveToTransform: SetIdleBehaviour(GetNewBehaviour(AIBehaviour::MoveToTransform)); break;
    case IdleBehaviour::Custom: break;
  }
}

void BaseScript::SetIdleBehaviour(CustomAIBehaviour* b) {
  idleBehaviour = b;
  if (canOverrideBehaviour) SetBehaviour();
}

void BaseScript::SetCombatBehaviour(CustomAIBehaviour* b) {
  combatBehaviour = b;
  if (canOverrideBehaviour) SetBehaviour();
}

void BaseScript::SetTacticalBehaviour(CustomAIBehaviour* b) {
  // Engaging comes first, and `StartEngage` reselects with the old slot contents. The new
  // behaviour is stored afterwards and chosen by the second selection below.
  if (!engaging) StartEngage();
  tacticalBehaviour = b;
  if (canOverrideBehaviour) SetBehaviour();
}

// Chooses by priority: a live tactical behaviour, then a live combat one if the agent is engaged,
// then a live idle one. The end hook of the current behaviour runs even when the same behaviour is
// chosen again, so an agent in cover gives up its spot on each reselection. With nothing alive the
// slot stays unchanged.
void BaseScript::SetBehaviour() {
  SetProperSpeed();
  if (CustomAIBehaviour* c = current()) c->OnEndBehaviour();
  CustomAIBehaviour* pick = nullptr;
  auto alive = [](const eng::Ref<CustomAIBehaviour>& r) {
    CustomAIBehaviour* b = r.get();
    return b && !b->killed() ? b : nullptr;
  };
  if (CustomAIBehaviour* t = alive(tacticalBehaviour)) pick = t;
  else if (CustomAIBehaviour* c = alive(combatBehaviour); c && engaging) pick = c;
  else if (CustomAIBehaviour* i = alive(idleBehaviour)) pick = i;
  if (pick) SetCurrentBehaviour(pick);
}

void BaseScript::SetCurrentBehaviour(CustomAIBehaviour* b) {
  // When called from `SetBehaviour`, this can be the second call of the same end hook in a row.
  // End hooks therefore have to tolerate repetition.
  if (canOverrideBehaviour)
    if (CustomAIBehaviour* c = current()) c->OnEndBehaviour();
  currentBehaviour = b;
}

void BaseScript::SetOverrideBehaviour(CustomAIBehaviour* b, bool uninterruptible) {
  // A refused behaviour has already been created by the caller, which is why the callers in this
  // class test `canOverrideBehaviour` before calling `GetNewBehaviour`.
  if (!canOverrideBehaviour || !b) return;
  usingOverrideBehaviour = true;
  // The outgoing behaviour is ended while it is still in the slot and before the new one takes
  // over, so its cleanup cannot come after the switch.
  if (CustomAIBehaviour* c = current()) c->OnEndBehaviour();
  // An uninterruptible override closes the gate behind itself. It opens again in `lateUpdate` once
  // the override is killed, or in `StartParkour`, which kills it.
  canOverrideBehaviour = !uninterruptible;
  currentBehaviour = b;
}

void BaseScript::KillOverrideBehaviour() {
  if (!usingOverrideBehaviour) return;
  if (CustomAIBehaviour* c = current()) c->KillBehaviour();
}

// --- lifecycle -------------------------------------------------------------------------------

void BaseScript::KillAI() {
  // `setEnabled(false)` at the end makes a second call return here, so death is announced and the
  // objects are scheduled for destruction once.
  if (!enabled()) return;
  if (CustomAIBehaviour* b = combatBehaviour.get()) b->KillBehaviour();
  if (CustomAIBehaviour* b = idleBehaviour.get()) b->KillBehaviour();
  // Sent before anything is destroyed, so components on this object can still react, for example a
  // throw in progress.
  gameObject().sendMessage(ops::OnAIDeath);
  // The body is destroyed separately and may outlast the agent by
  // `timeUntilBodyIsDestroyedAfterDeath` seconds, 60 by default. Negative values count as 0.
  if (AnimationScript* a = animationScript.get())
    if (eng::GameObject* body = a->myAIBodyTransform.get())
      engine().destroy(body, timeUntilBodyIsDestroyedAfterDeath > 0 ? timeUntilBodyIsDestroyedAfterDeath : 0);
  engine().destroy(&gameObject());
  setEnabled(false);
}

// --- engagement ------------------------------------------------------------------------------

void BaseScript::StartEngage() {
  eng::log::info("HEY!");
  if (AnimationScript* a = animationScript.get()) a->SetEngaging();
  if (SoundScript* s = audioScript.get()) s->PlaySpottedAudio();
  // Must be true before `SetBehaviour` below, which picks the combat slot only for an engaged
  // agent.
  engaging = true;
  // The target component mirrors the engagement, so that it neither engages the agent again on
  // its first sighting nor waits the idle period between target choices.
  if (TargetScript* t = myTargetScript.get()) t->engaging = true;
  if (canOverrideBehaviour) SetBehaviour();
  SetSpeed(runSpeed);
  if (!usingDynamicObject && !isMeleeing) AimOn();
}

void BaseScript::EndEngage() {
  AimOff();
  // Cleared before `SetBehaviour`, so that the selection passes over combat and `SetProperSpeed`
  // returns to the idle speed.
  engaging = false;
  if (TargetScript* t = myTargetScript.get()) t->engaging = false;
  if (canOverrideBehaviour) SetBehaviour();
  if (GunScript* g = gunScript.get()) g->EndEngage();
}

// Keeps the three users of the target in step: the core, the aim component and the gun. Only the
// gun is also given the separate line-of-sight object. `RemoveMyTarget` undoes all three.
void BaseScript::SetMyTarget(eng::GameObject* enemy, eng::GameObject* losTarget) {
  targetTransform = enemy;
  if (RotateToAimGunScript* r = headLookScript.get()) r->SetTargetTransform(enemy);
  if (GunScript* g = gunScript.get()) g->AssignTarget(enemy, losTarget);
}

void BaseScript::RemoveMyTarget() {
  targetTransform.reset();
  if (RotateToAimGunScript* r = headLookScript.get()) r->SetTargetTransform(nullptr);
  if (GunScript* g = gunScript.get()) g->EndEngage();
}

void BaseScript::SetTargetObj(TargetScript* t) { myTargetScript = t; }

const std::vector<int>* BaseScript::GetEnemyTeamIDs() const {
  TargetScript* t = myTargetScript.get();
  return t ? &t->enemyTeamsIDs : nullptr;
}

eng::NavMeshAgent* BaseScript::GetAgent() const {
  NavmeshInterface* n = navI_.get();
  return n ? n->agent.get() : nullptr;
}

eng::Vec3 BaseScript::GetEyePos() const {
  if (TargetScript* t = myTargetScript.get())
    if (eng::GameObject* eye = t->eyeTransform.get()) return eye->transform().position();
  return transform().position();
}

// A static cover node and a dynamic spot both count. This turns true when cover is chosen, whereas
// `inCover` waits until the agent has arrived.
bool BaseScript::HaveCover() const { return currentCoverNodeScript.get() != nullptr || foundDynamicCover; }

void BaseScript::AimOn() {
  if (RotateToAimGunScript* r = headLookScript.get()) r->Activate();
}

void BaseScript::AimOff() {
  if (RotateToAimGunScript* r = headLookScript.get()) r->Deactivate();
}

// --- movement --------------------------------------------------------------------------------

void BaseScript::MoveAI() {
  CustomAIBehaviour* b = current();
  if (!enabled() || !b) return;
  // Navigation is asked for a path only when the goal differs from the last one, so a behaviour
  // may write the same `targetVector` every cycle without causing a new plan. A goal that is not
  // finite is not passed on.
  if (b->targetVector != vectorLast && finite(b->targetVector)) {
    if (NavmeshInterface* n = navI_.get()) n->SetDestination(b->targetVector);
  }
  vectorLast = b->targetVector;
}

void BaseScript::Unstick(float dt) {
  NavmeshInterface* nav = navI_.get();
  eng::NavMeshAgent* agent = GetAgent();
  if (!nav || !agent) return;
  const eng::Vec3 me = transform().position();
  // During a step aside the agent is left alone until the time runs out. Then the destination must
  // be sent again here, because `MoveAI` sees an unchanged `targetVector` and would stay silent.
  if (steppingAside_ > 0) {
    steppingAside_ -= dt;
    if (steppingAside_ <= 0)  // back on the way the behaviour wants
      if (CustomAIBehaviour* b = current(); b && finite(b->targetVector)) nav->SetDestination(b->targetVector);
    stuckFrom_ = me;
    stuckFor_ = 0;
    return;
  }
  // Standing still counts as stuck only when the agent ought to be walking. Waiting for a path,
  // being near the goal, or an action that holds the agent in place restarts the measurement.
  const bool following = agent->isActiveAndEnabled() && nav->HasPath() && !nav->PathPending() &&
                         nav->GetRemainingDistance() > std::max(agent->stoppingDistance, 0.5f) && agent->speed > 0.1f &&
                         !isDodging && !inParkour && !isStaggered && !isMeleeing && !usingDynamicObject &&
                         !nav->OnNavmeshLink();
  if (!following || (me - stuckFrom_).sqrMagnitude() > stuckDistance * stuckDistance) {
    stuckFrom_ = me;
    stuckFor_ = 0;
    return;
  }
  // With a cycle of 0.2 seconds and a `stuckTime` of 1, it takes about five cycles in a row within
  // 0.3 of the same spot to get past the next line.
  stuckFor_ += dt;
  if (stuckFor_ < stuckTime) return;
  stuckFor_ = 0;
  eng::Vec3 ahead = agent->steeringTarget() - me;
  ahead.y = 0;
  if (ahead.sqrMagnitude() < 1e-6f) return;
  ahead = ahead.normalized();
  // A quarter turn on the ground plane: heading (0, 0, 1) gives right (1, 0, 0). Two agents
  // meeting head-on each pick their own right and so move to opposite sides.
  const eng::Vec3 right(ahead.z, 0, -ahead.x);
  const eng::Vec3 aside = me + right * stepAsideDistance;
  eng::NavMeshHit hit;
  if (!engine().ensureModule<eng::NavMeshSystem>().raycast(me, aside, hit)) {
    nav->SetDestination(aside);
    // Walking time plus a small margin: 1.5 at speed 5 gives 0.3 + 0.2 = 0.5 seconds. The lower
    // bound on speed limits the wait to 3.2 seconds with the default distance.
    steppingAside_ = stepAsideDistance / std::max(agent->speed, 0.5f) + 0.2f;
  } else if (CustomAIBehaviour* b = current(); b && finite(b->targetVector)) {
    nav->SetDestination(b->targetVector);  // no room to the right: plan again, the other steps aside
  }
}

void BaseScript::SetSpeed(float s) {
  if (NavmeshInterface* n = navI_.get()) n->SetSpeed(s);
}

void BaseScript::SetSprintSpeed() {
  SetSpeed(sprintSpeed);
  isSprinting = true;
}

void BaseScript::SetOrigStoppingDistance() {
  if (NavmeshInterface* n = navI_.get()) n->SetStoppingDistance(origAgentStoppingDist);
}

// --- the cycle -------------------------------------------------------------------------------

eng::Routine BaseScript::AICycle() {
  while (!destroyed()) {
    if (enabled()) {
      CustomAIBehaviour* b = current();
      if (b) b->AICycle();
      // Fetched again because the behaviour may have killed itself during its own cycle.
      b = current();
      eng::GameObject* enemy = targetTransform.get();
      const eng::Vec3 me = transform().position();
      if (!isDodging) {
        // Melee is tested before sprinting, so an agent in reach attacks even if its goal is far
        // away. `meleeRange` is already squared, and `isMeleeing` prevents a second attack from
        // starting on top of the first.
        if (enemy && canMelee && !isMeleeing && (enemy->transform().position() - me).sqrMagnitude() < meleeRange) {
          isSprinting = false;
          if (AnimationScript* a = animationScript.get()) a->StopSprinting();
          SetProperSpeed();
          startRoutine(ops::AttackInMelee);
        } else if (!isMeleeing && b && (b->targetVector - me).sqrMagnitude() > distFromTargetToSprint && canSprint &&
                   engaging) {
          if (AnimationScript* a = animationScript.get()) a->StartSprinting();
          SetSprintSpeed();
          AimOff();
        }
      }
      MoveAI();
      Unstick(cycleTime > 0 ? cycleTime : 0.2f);
      b = current();
      if (!targetTransform && !engaging) {
        isSprinting = false;
        // The counterpart of the sprint start above: an agent that has neither target nor
        // engagement stops sprinting, and so does an engaged one whose goal has come within the
        // sprint distance. The latter also gets its run speed and aim back.
        if (AnimationScript* a = animationScript.get()) a->StopSprinting();
      } else if (b && (b->targetVector - me).sqrMagnitude() < distFromTargetToSprint && engaging && !isDodging) {
        if (AnimationScript* a = animationScript.get()) a->StopSprinting();
        isSprinting = false;
        SetProperSpeed();
        if (!usingDynamicObject && !isMeleeing && !inParkour) AimOn();
      }
    }
    // A zero or negative cycle time falls back to 0.2 seconds, so the loop suspends for a real
    // interval on each pass.
    co_await eng::wait(cycleTime > 0 ? cycleTime : 0.2f);
  }
}

// The cheaper loop used when the controller's `pMode` is set. It leaves out melee, sprinting and
// `Unstick`, and settles the aim from the state flags on each pass.
eng::Routine BaseScript::PerformanceAICycle() {
  while (!destroyed()) {
    if (enabled()) {
      if (CustomAIBehaviour* b = current()) b->AICycle();
      if (targetTransform && engaging && !usingDynamicObject && !isMeleeing && !inParkour && !isDodging) AimOn();
      else AimOff();
      MoveAI();
    }
    co_await eng::wait(perfCycleTime > 0 ? perfCycleTime : 2.0f);
  }
}

void BaseScript::lateUpdate() {
  if (!started_) return;
  if (CustomAIBehaviour* b = current()) {
    b->EachFrame();
  } else {
    // The current behaviour has ended or there is none, so any lock held by an override is lifted
    // before the standing slots are consulted.
    canOverrideBehaviour = true;
    SetBehaviour();
  }
  NavmeshInterface* nav = navI_.get();
  const bool onLink = nav && nav->OnNavmeshLink();
  // `StartParkour` sets `inParkour`, so the crossing starts once and not on each frame spent on
  // the link.
  if (onLink && !inParkour && canParkour) StartParkour();
  if (!inCover && !ControllerScript::pMode && !inParkour && !isDodging && !isMeleeing && !isStaggered && !onLink &&
      targetTransform && shouldTryAndDodge && engaging) {
    // The timer runs only on frames where a dodge would be possible. After each check a new delay
    // is drawn, whether or not the agent dodged.
    if (timeUntilNextDodge >= 0) {
      timeUntilNextDodge -= engine().deltaTime();
    } else {
      CheckToSeeIfWeShouldDodge();
      timeUntilNextDodge = engine().random().range(0.0f, 1.0f) * timeBetweenLoSDodges;
    }
  }
}

// --- reactions -------------------------------------------------------------------------------

void BaseScript::startDodgePause() {
  // A pause that is already running is not extended. With the defaults dodging is possible again
  // after 4 + 0.5 = 4.5 seconds, when `EndDodgePause` sets the flag.
  if (!shouldTryAndDodge) return;
  shouldTryAndDodge = false;
  cancelInvoke(ops::EndDodgePause);
  invoke(ops::EndDodgePause, std::max(0.0f, timeBetweenLoSDodges + dodgingTime));
}

eng::Routine BaseScript::DodgePause() {
  startDodgePause();
  co_return;
}

void BaseScript::CheckToSeeIfWeShouldDodge() {
  eng::GameObject* enemy = targetTransform.get();
  if (!shouldTryAndDodge || !enemy || inCover || isDodging || isSprinting || isStaggered) return;
  const eng::Vec3 me = transform().position();
  const eng::Vec3 them = enemy->transform().position();
  if (lineBlocked(engine(), me, them, layerMask)) return;
  // `minDistToDodge` is a plain distance and is squared here, unlike `meleeRange`. With 5, an
  // enemy must be more than 5 away. The negated test also refuses a distance that is not a number.
  if (!((them - me).sqrMagnitude() > minDistToDodge * minDistToDodge)) return;
  if (GunScript* g = gunScript.get(); g && g->IsFiring()) return;
  if (!canOverrideBehaviour) return;
  SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::Dodging), true);
  startDodgePause();
}

void BaseScript::StaggerAgent() {
  // Refused overrides leave the flag alone, so an agent never stays staggered without a stagger.
  if (isDodging || isMeleeing || inParkour || isStaggered || !canOverrideBehaviour) return;
  if (NavmeshInterface* n = navI_.get(); n && n->OnNavmeshLink()) return;
  if (useAdvancedCover && inCover) return;
  // This flag blocks dodges, further staggers and throws while the agent reels; the stagger
  // behaviour clears it.
  isStaggered = true;
  SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::Stagger), false);
  startDodgePause();
}

void BaseScript::ThrowGrenade(eng::GameObject* grenadeTemplate, eng::Vec3 aimPoint, eng::GameObject* hand) {
  if (isDodging || isMeleeing || inParkour || isStaggered || !canOverrideBehaviour) return;
  if (NavmeshInterface* n = navI_.get(); n && n->OnNavmeshLink()) return;
  if (useAdvancedCover && inCover) return;
  // The hand, aim point and template are stored before the behaviour is created, because
  // `Initiate` starts the routine that reads them.
  grenadeSpawn = hand;
  targetPos = aimPoint;
  grenadePrefab = grenadeTemplate;
  // A throw borrows the stagger flag as its busy mark, so `StaggerAgent`, a second throw and
  // `CanStartCommand` all refuse until it ends.
  isStaggered = true;
  SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::ThrowGrenade), false);
  startDodgePause();
}

eng::Routine BaseScript::HearSound(eng::Vec3 position) {
  co_await eng::wait(0.1f);
  // Stored even when the override is refused, so an investigation already under way turns to the
  // newest noise.
  lastHeardNoisePos = position;
  // Only created when it can be taken: an uninterruptible override ignores the sound.
  if (canOverrideBehaviour && enabled()) SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::InvestigateSound), false);
}

void BaseScript::WarnOfGrenade(eng::GameObject* grenade, float distance) {
  if (!canOverrideBehaviour || !shouldRunFromGrenades) return;
  // Both values must be in place before `GetNewBehaviour`, as `RunAwayFromGrenade::Initiate` picks
  // its escape point from them.
  transformToRunFrom = grenade;
  distToRunFromGrenades = distance;
  SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::RunFromGrenade), true);
}

// Returns true only if the agent has taken the job; on false no state has changed and the caller
// may ask another agent.
bool BaseScript::SetDynamicObject(eng::GameObject* obj, const std::string& animationName,
                                  const std::string& methodName, bool requireEngaging, float waitTime) {
  if (!obj || isDodging || (requireEngaging && !engaging) || !canOverrideBehaviour || !canUseDynamicObject)
    return false;
  auto* b = static_cast<DynamicObject*>(GetNewBehaviour(AIBehaviour::UseDynamicObject));
  if (!b) return false;
  // Installed before `StartDynamicObject`, because ending the old behaviour can restore the
  // original stopping distance (leaving cover does), which would overwrite the 0 set by the next
  // call.
  SetOverrideBehaviour(b, true);
  b->StartDynamicObject(obj, animationName, methodName, waitTime);
  return true;
}

void BaseScript::StartParkour() {
  // A running dodge (or any uninterruptible override) is ended first, so that its end hook puts
  // the agent's navigation back and the crossing can take over.
  if (isDodging || !canOverrideBehaviour) {
    if (CustomAIBehaviour* c = current()) c->KillBehaviour();
    // The gate has to be open, or `SetOverrideBehaviour` below would refuse the crossing while
    // `inParkour` is already set.
    canOverrideBehaviour = true;
  }
  inParkour = true;
  SetOverrideBehaviour(GetNewBehaviour(AIBehaviour::Parkour), true);
}

// Stops the agent, waits for the moment of impact, deals damage, then holds until `StopMelee` is
// called or the time limit passes.
eng::Routine BaseScript::AttackInMelee() {
  isMeleeing = true;
  AimOff();
  SetSpeed(0);
  meleeReachStarted_ = meleeRange;
  AnimationScript* a = animationScript.get();
  const bool animated = a && a->ready() && a->isActiveAndEnabled();
  if (animated) a->startRoutine(a->StartMelee());
  co_await eng::wait(timeUntilMeleeDamageIsDealt);
  // The enemy's position is read after the wind-up, so one that has stepped out of reach in the
  // meantime takes no damage.
  if (eng::GameObject* enemy = targetTransform.get()) DealDamage(meleeDamage, meleeReachStarted_, enemy->transform().position());
  // Without an animation to end it (or if its end never comes) the attack ends by itself.
  const float length = a ? a->meleeAnimationLength : 3.0f;
  // With an animation, half a second is added so that it can end the attack itself before this
  // fallback does.
  double until = engine().time().time + std::max(0.0f, length) + (animated ? 0.5 : 0.0);
  while (isMeleeing && engine().time().time < until) co_await eng::nextFrame();
  if (isMeleeing) StopMelee();
}

void BaseScript::DealDamage(float damage, float reachSquared, eng::Vec3 enemyPosition) {
  if ((enemyPosition - transform().position()).sqrMagnitude() > reachSquared) return;
  TargetScript* mine = myTargetScript.get();
  if (!mine) return;
  TargetScript* enemy = mine->currentEnemyTarget.targetScript.get();
  // The target component's own choice of enemy comes first; the component on `targetTransform` is
  // used only if that is empty. If neither exists, no damage is dealt.
  if (!enemy)
    if (eng::GameObject* t = targetTransform.get()) enemy = t->getComponent<TargetScript>();
  if (enemy) enemy->ApplyDamage(damage);
}

void BaseScript::StopMelee() {
  // Restores the speed that `AttackInMelee` had set to 0.
  SetProperSpeed();
  isMeleeing = false;
  AimOn();
}

}  // namespace Brisvane
