/*
 * Drives a simple NPC through cooperating routines that share the target, timers and flags on the
 * component. Enabling gathers the links and starts the spawn routine, which waits for the navmesh
 * and then hands over to hunting, patrol or standing watch. Watch and patrol look out at each step
 * and await the attack routine when a target is seen or heard, so their own movement pauses until
 * it returns. The attack routine chases, turns and awaits the shot sequence, during which travel
 * requests are refused. Speed changes also select the animation and the footstep interval, which
 * separate loops read.
 */
#include "characters/npc/ai.h"

#include <cmath>

#include "characters/npc/character_damage.h"
#include "characters/npc/npc_attack.h"
#include "characters/npc/npc_player_view.h"
#include "characters/npc/npc_registry.h"
#include "characters/npc/npc_waypoints.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
constexpr float kStep = 0.3f;          // the look-out's period
constexpr float kContactSeconds = 6;   // contact lasts this long after the last sight or sound
constexpr float kBehindDot = -0.45f;   // the rear of the view (about 117 degrees off the facing)

float nowOf(const eng::Component& c) { return static_cast<float>(c.engine().time().time); }

eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void AI::describe(eng::ClassBuilder<AI>& c) {
  c.op("CommandNPC", &AI::CommandNPC);
  c.op("ChangeFaction", &AI::ChangeFaction);
  c.op("SpawnNPC", &AI::SpawnNPC);
  c.op("StandWatch", &AI::StandWatch);
  c.op("Patrol", &AI::Patrol);
  c.op("AttackTarget", &AI::AttackTarget);
  c.op("Shoot", &AI::Shoot);
  c.op("UpdateModelYaw", &AI::UpdateModelYaw);
  c.op("PlayFootSteps", &AI::PlayFootSteps);
}

// Fills in links that are still empty, so calling it from both onEnable and start is harmless: the
// second call catches what did not exist at the first. The walker is found by its NpcPlayerView
// interface, whatever its concrete component type.
void AI::resolvePlayer() {
  if (!playerObj) playerObj = engine().findWithTag("Player");
  playerTransform = playerObj;
  if (!FPSWalker)
    if (eng::GameObject* p = playerObj.get())
      for (const auto& c : p->components())
        if (!c->destroyed() && dynamic_cast<const NpcPlayerView*>(c.get())) {
          FPSWalker = c.get();
          break;
        }
  if (!PlayerWeaponsComponent)
    if (eng::GameObject* w = engine().find(names::FPSWeapons)) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
}

void AI::onEnable() {
  myTransform = &gameObject();
  upVec = eng::Vec3::up();
  startPosition = transform().position();
  timeout = 0;
  // Far enough back that no attack seems recent even at time zero: -16 + 6 is -10, already past.
  attackedTime = -16;
  // Puts the last joke safely in the past. With a 5 second clip this is -10, and CommandNPC's test
  // against -10 + 5 fails from time zero on.
  if (jokeFx) jokePlaying = -2 * jokeFx->length;
  // Makes the next look-out apply the collision ignores again, for the collider list rebuilt
  // below.
  collisionState = false;
  // The voice and the steps: added once, kept over later enables.
  auto addSource = [this](float volume) {
    auto& s = gameObject().addComponent<eng::AudioSource>();
    s.volume = volume;
    s.spatialBlend = 1;
    s.pitch = 1;
    s.dopplerLevel = 0;
    s.bypassEffects = s.bypassListenerEffects = s.bypassReverbZones = true;
    s.maxDistance = 10;
    s.rolloff = eng::AudioRolloff::Linear;
    s.playOnAwake = false;
    return eng::Ref<eng::AudioSource>(&s);
  };
  if (!footstepsFx) footstepsFx = addSource(footStepVol);
  if (!vocalFx) vocalFx = addSource(vocalVol);
  searchMask = kSearchMask;
  if (!objectWithAnims) objectWithAnims = &gameObject();
  if (eng::GameObject* m = objectWithAnims.get()) AnimatorComponent = m->getComponent<eng::Animator>();
  resolvePlayer();
  NPCAttackComponent = getComponent<NPCAttack>();
  CharacterDamageComponent = getComponent<CharacterDamage>();
  std::vector<eng::Collider*> cols;
  gameObject().getComponentsInChildren(cols);
  colliders.clear();
  for (eng::Collider* c : cols) colliders.emplace_back(c);
  attackRangeAmt = attackRange;
  setAnimState(0);
  if (!spawned) {
    // Clears any loops left from an earlier enable, so that two spawn or watch routines do not
    // steer the same agent.
    stopAllRoutines();
    startRoutine(SpawnNPC());
  }
}

void AI::start() {
  resolvePlayer();
  if (eng::GameObject* mgr = engine().find(names::NPCManager)) {
    NPCMgrObj = mgr;
    NPCRegistryComponent = mgr->getComponent<NPCRegistry>();
  }
  agent = getComponent<eng::NavMeshAgent>();
  // A roll above the chance removes the NPC: with 0.25, a roll of 0.6 destroys it and 0.1 keeps
  // it. This comes before registration so that a rejected NPC is not put in the registry.
  if (engine().random().value() > randomSpawnChance) {
    engine().destroy(&gameObject());
    return;
  }
  if (NPCRegistry* r = NPCRegistryComponent.get()) r->RegisterNPC(this);
}

void AI::setAnimState(int s) {
  if (eng::Animator* a = AnimatorComponent.get()) a->setInteger("AnimState", s);
}

void AI::sensePlayer(NpcPlayerSense& out) const {
  // Reset first, so callers see default values and null pointers when no player view is linked.
  out = NpcPlayerSense{};
  if (const NpcPlayerView* v = dynamic_cast<const NpcPlayerView*>(FPSWalker.get())) v->senseForNpcs(out);
}

void AI::targetThePlayer() {
  NpcPlayerSense sense;
  sensePlayer(sense);
  target = playerObj;
  targetEyeHeight = 0.25f * sense.capsuleHeight;
  // A null target AI goes with a player target; other targets need an enabled AI here to count as
  // valid.
  TargetAIComponent = nullptr;
}

bool AI::targetIsPlayer() const {
  const eng::GameObject* t = target.get();
  if (!t) return false;
  if (t == playerObj.get()) return true;
  NpcPlayerSense sense;
  sensePlayer(sense);
  return sense.leanObj && t == sense.leanObj;
}

void AI::stopForDeath() {
  stopAllRoutines();
  if (eng::NavMeshAgent* nav = agent.get(); nav && nav->enabled()) nav->isStopped = true;
  stepInterval = -1;
  // RotateTowards clears this flag on its way out, which a routine stopped halfway does not reach.
  turning = false;
}

// --- moving --------------------------------------------------------------------------------------

void AI::TravelToPoint(eng::Vec3 p) {
  // Shoot clears attackFinished for its whole sequence, so the agent holds its ground while
  // shooting.
  if (!attackFinished) return;
  eng::NavMeshAgent* nav = agent.get();
  if (!nav || !nav->enabled()) return;
  nav->setDestination(p);
  nav->isStopped = false;
  nav->speed = speedAmt;
  // Comes after setDestination because SetSpeed looks for a present or pending path before it
  // picks a moving animation.
  SetSpeed(speedAmt);
}

// Turns a speed into an animation state and a step interval: 2 for running, 1 for walking, 0 for
// idle. With the default walkSpeed of 1, speed 6 runs and speed 1 walks, provided there is a path.
// It does not set the navigation speed itself.
void AI::SetSpeed(float s) {
  const eng::NavMeshAgent* nav = agent.get();
  // A path still being computed counts, so the NPC does not drop to idle between the order and the
  // first step.
  const bool hasPath = nav && nav->enabled() && (nav->hasPath() || nav->pathPending());
  if (s > walkSpeed && hasPath) {
    setAnimState(2);
    stepInterval = runStepTime;
  } else if (s > 0 && hasPath) {
    setAnimState(1);
    stepInterval = walkStepTime;
  } else {
    stepInterval = -1;
    // Idle is held back during a shot and until attackTime has passed, so that stopping to shoot
    // does not overwrite the attack animation.
    if (attackFinished && nowOf(*this) > attackTime) setAnimState(0);
  }
}

void AI::stop() {
  speedAmt = 0;
  if (eng::NavMeshAgent* nav = agent.get(); nav && nav->enabled()) nav->isStopped = true;
  SetSpeed(0);
}

// Together with stepWait this shortens one wait. The first call raises both flags, the next
// stepWait returns 0 and the loop runs again after one frame; later calls leave animInit false, so
// the waits are 0.3 seconds.
void AI::InitializeAnim() {
  if (!animInitialized) {
    animInit = animInitialized = true;
  } else {
    animInit = false;
  }
}

float AI::stepWait() {
  if (animInit) {
    animInit = false;
    return 0;  // one frame
  }
  return kStep;
}

void AI::GoToPosition(eng::Vec3 position, bool runToPos) {
  startPosition = position;
  // An ordered move takes precedence over following in StandWatch and is run rather than walked.
  // It stays in force until CommandNPC clears it.
  orderedMove = runToPos;
  // Ends a turn in progress at its next loop check, so it stops competing with the new movement.
  cancelRotate = true;
}

void AI::ChangeFaction(int factionChange) {
  // The old target may be on the new side, so the choice starts afresh.
  target = nullptr;
  factionNum = factionChange;
}

void AI::SearchTarget(eng::Vec3 p) {
  (void)p;
  if (!attackFinished) return;
  const eng::GameObject* t = target.get();
  if (!t) return;
  if (!targetIsPlayer()) {
    const AI* other = TargetAIComponent.get();
    if (!other || !other->enabled()) {
      // An expired timeout lets AttackTarget end the contact on its next pass when the target
      // stays out of sight.
      timeout = 0;
      damaged = false;
      return;
    }
  }
  // A hunting agent is sent to the player by AttackTarget itself.
  if (!huntPlayer) {
    speedAmt = runSpeed;
    TravelToPoint(t->transform().position());
  }
}

// Walks the group back and forth, with countBackwards holding the direction between calls. Three
// waypoints give the indices 0, 1, 2, 1, 0, 1. Without a group, or when the chosen entry is gone,
// the current waypoint is kept.
eng::GameObject* AI::PickNextWaypoint(eng::GameObject* current, int i) {
  const WaypointGroup* g = waypointGroup.get();
  if (!g || g->wayPoints.empty()) return current;
  const int last = static_cast<int>(g->wayPoints.size()) - 1;
  int next;
  if (!countBackwards) {
    if (i >= last) {
      next = i - 1;
      countBackwards = true;
    } else {
      next = i + 1;
    }
  } else if (i <= 0) {
    next = 1;
    countBackwards = false;
  } else {
    next = i - 1;
  }
  // In a group of one, the turn at the end gives -1, which the clamp brings back to 0.
  next = std::clamp(next, 0, last);
  eng::GameObject* p = g->wayPoints[static_cast<std::size_t>(next)].get();
  return p ? p : current;
}

void AI::followThePlayer(float now) {
  const eng::GameObject* p = playerObj.get();
  if (!p) {
    stop();
    return;
  }
  const eng::Vec3 pp = p->transform().position();
  const float d = eng::distance(transform().position(), pp);
  if (d > pickNextDestDist) {
    // With pickNextDestDist at 2.5, the agent runs beyond 5 units and stops within 2.5. In between
    // it slows to a walk only when 2 seconds have passed since it last needed to run, which
    // prevents flicker between gaits near the 5 unit mark.
    if (d > 2 * pickNextDestDist) {
      speedAmt = runSpeed;
      lastRunTime = now;
    } else if (now - lastRunTime > 2) {
      speedAmt = walkSpeed;
    }
    InitializeAnim();
    TravelToPoint(pp);
  } else {
    stop();
  }
}

// --- routines ------------------------------------------------------------------------------------

eng::Routine AI::SpawnNPC() {
  co_await eng::wait(0.1);
  agent = getComponent<eng::NavMeshAgent>();
  eng::NavMeshAgent* nav = agent.get();
  if (!nav) co_return;
  nav->setEnabled(false);
  nav->setEnabled(true);
  nav->speed = runSpeed;
  nav->acceleration = 60;
  if (!nav->isOnNavMesh()) {
    co_await eng::nextFrame();
    // Fetched again because the component may have gone while the routine was suspended.
    nav = agent.get();
    if (!nav || !nav->isOnNavMesh()) {
      eng::log::warning(
          "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to "
          "navmesh.");
      co_return;
    }
  }
  spawnTime = nowOf(*this);
  startRoutine(PlayFootSteps());
  // A model on the agent's own object is left alone, since the yaw offset would overwrite the
  // facing that steers it.
  if (objectWithAnims.get() && objectWithAnims.get() != &gameObject()) startRoutine(UpdateModelYaw());
  const WaypointGroup* g = waypointGroup.get();
  if (huntPlayer) {
    factionNum = 2;
    targetThePlayer();
    if (const eng::GameObject* p = playerObj.get())
      lastVisibleTargetPosition = p->transform().position() + p->transform().up() * targetEyeHeight;
    attackRange = 2048;
    // A hunter goes straight to the attack loop, without a watch or patrol routine around it.
    startRoutine(AttackTarget());
    speedAmt = runSpeed;
    if (const eng::GameObject* p = playerObj.get()) TravelToPoint(p->transform().position());
  } else if (!standWatch && g && firstWaypoint >= 1 && firstWaypoint <= static_cast<int>(g->wayPoints.size()) &&
             g->wayPoints[static_cast<std::size_t>(firstWaypoint - 1)].get()) {
    // firstWaypoint counts from one, so 1 selects index 0. The condition above has checked the
    // range and that the entry still exists.
    curWayPoint = g->wayPoints[static_cast<std::size_t>(firstWaypoint - 1)];
    speedAmt = runSpeed;
    startPosition = curWayPoint->transform().position();
    TravelToPoint(startPosition);
    startRoutine(Patrol());
  } else {
    TravelToPoint(startPosition);
    startRoutine(StandWatch());
  }
}

bool AI::lookOut(float now) {
  // For 6 seconds after attackedTime the range is six times as long, so 30 becomes 180 and an
  // agent can answer fire from far away.
  attackRangeAmt = now < attackedTime + kContactSeconds ? 6 * attackRange : attackRange;
  if (!collisionState)
    if (const eng::GameObject* p = playerObj.get(); p && p->activeInHierarchy()) {
      NpcPlayerSense sense;
      sensePlayer(sense);
      if (sense.capsule && sense.capsule->enabled()) {
        auto& physics = engine().ensureModule<eng::PhysicsWorld>();
        for (auto& c : colliders)
          if (eng::Collider* col = c.get(); col && col->enabled()) physics.ignoreCollision(*col, *sense.capsule);
        // Latched only once the player's capsule exists and is enabled; until then each look-out
        // tries again.
        collisionState = true;
      }
    }
  CanSeeTarget();
  if ((target && targetVisible) || heardPlayer || heardTarget) return true;
  if (NPCRegistry* r = NPCRegistryComponent.get())
    r->FindClosestTarget(&gameObject(), this, transform().position(), attackRangeAmt, factionNum);
  // The registry search still ends in false, so a target it supplies is judged by CanSeeTarget on
  // a later step.
  return false;
}

eng::Routine AI::StandWatch() {
  for (;;) {
    if (huntPlayer) {
      startRoutine(SpawnNPC());
      co_return;
    }
    if (lookOut(nowOf(*this))) co_await AttackTarget();
    // Read again because the awaited attack may have lasted many seconds.
    const float now = nowOf(*this);
    // attackTime lies 2 seconds after the latest shot, so the agent lingers before it goes back to
    // its post or to the player.
    if (now > attackTime) {
      if (!followPlayer || orderedMove) {
        if (eng::distance(transform().position(), startPosition) > pickNextDestDist) {
          InitializeAnim();
          speedAmt = orderedMove ? runSpeed : walkSpeed;
          TravelToPoint(startPosition);
        } else {
          stop();
        }
      } else {
        followThePlayer(now);
      }
    }
    const float w = stepWait();
    if (w > 0) co_await eng::wait(w); else co_await eng::nextFrame();
  }
}

eng::Routine AI::Patrol() {
  for (;;) {
    if (huntPlayer) {
      startRoutine(SpawnNPC());
      co_return;
    }
    eng::GameObject* wp = curWayPoint.get();
    const WaypointGroup* g = waypointGroup.get();
    if (!wp || !g) {
      startRoutine(StandWatch());
      co_return;
    }
    const float d = eng::distance(transform().position(), wp->transform().position());
    const int i = g->indexOf(wp);
    const int last = static_cast<int>(g->wayPoints.size()) - 1;
    if (d < pickNextDestDist && ((patrolOnce && i == last) || g->wayPoints.size() == 1)) {
      stop();
      // StandWatch returns to startPosition, so the last waypoint becomes the post to hold.
      startPosition = wp->transform().position();
      startRoutine(StandWatch());
      co_return;
    }
    if (d < pickNextDestDist) curWayPoint = PickNextWaypoint(wp, i);

    if (lookOut(nowOf(*this))) {
      co_await AttackTarget();
      co_await eng::wait(kStep);
      // Starts the pass over, because the waypoint, group and distance read above may be stale
      // after the attack.
      continue;
    }
    const float now = nowOf(*this);
    if (now > attackTime) {
      if (orderedMove && !followPlayer) {
        if (eng::distance(transform().position(), startPosition) < pickNextDestDist) {
          stop();
          startRoutine(StandWatch());
          co_return;
        }
        InitializeAnim();
        speedAmt = runSpeed;
        TravelToPoint(startPosition);
      } else if (followPlayer && !orderedMove) {
        // Following and an ordered move each override the patrol on their own. With both flags or
        // neither set, the branch below carries on along the waypoints.
        followThePlayer(now);
      } else if (const eng::GameObject* next = curWayPoint.get()) {
        InitializeAnim();
        speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
        TravelToPoint(next->transform().position());
      }
    }
    const float w = stepWait();
    if (w > 0) co_await eng::wait(w); else co_await eng::nextFrame();
  }
}

// Updates what the agent knows of its target in stages: drop a dead one, listen for the player's
// shots, choose between body and lean object, then test range, rear view and line of sight. The
// results are left in the perception fields, where lookOut and AttackTarget read them.
void AI::CanSeeTarget() {
  const float now = nowOf(*this);
  if (now < spawnTime + 1) return;
  eng::GameObject* tgt = target.get();
  const AI* tai = TargetAIComponent.get();
  if ((tai && !tai->enabled()) || (tgt && !tgt->activeInHierarchy())) {
    target = nullptr;
    TargetAIComponent = nullptr;
    targetVisible = false;
    heardTarget = false;
    return;
  }
  NpcPlayerSense sense;
  sensePlayer(sense);
  eng::GameObject* player = playerObj.get();
  const eng::Vec3 pos = transform().position();
  const eng::Vec3 eye = pos + upVec * eyeHeight;
  // Agents of faction 1 disregard the player here unless playerAttacked is set.
  if ((factionNum != 1 || playerAttacked) && sense.capsule && player) {
    const float capH = sense.capsuleHeight;
    const float pd = eng::distance(eye, player->transform().position() + upVec * (0.25f * capH));
    const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
    WeaponBehavior* w = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
    const bool leanTarget = tgt && sense.leanObj && tgt == sense.leanObj;
    // Hearing needs an unsilenced shot from the last 2 seconds within listenRange, and an agent
    // that is not busy with another NPC. A shot at 10.0 can be heard until just before 12.0 and
    // gives contact for 6 seconds from the moment it is noticed.
    if (!heardPlayer && !huntPlayer && now > sense.dropTime + 2.5f && pd < listenRange &&
        (!tgt || tgt == player || leanTarget) && w && w->shootStartTime + 2 > now && !w->silentShots) {
      WeaponBehaviorComponent = w;
      if (leanTarget) {
        // The lean object is itself the aim point, so no height is added.
        targetEyeHeight = 0;
        pursueTarget = true;
      } else {
        targetThePlayer();
      }
      timeout = now + kContactSeconds;
      heardPlayer = true;
      return;
    }
    if (huntPlayer) targetThePlayer();
    if (pd < attackRangeAmt) {
      tgt = target.get();
      const float lean = std::fabs(sense.leanAmt);
      // Aim moves to the lean object when the player leans by more than 0.1 at over 2 units and
      // was recently heard or involved in an attack. Coming closer than 2 units or straightening
      // up brings it back to the body.
      if (pd > 2 && lean > 0.1f && tgt == player && sense.leanObj && (now < attackedTime + 6 || heardPlayer)) {
        target = sense.leanObj;
        targetEyeHeight = 0;
      } else if ((pd < 2 || lean < 0.1f) && tgt && tgt == sense.leanObj) {
        targetThePlayer();
      }
    }
  }
  tgt = target.get();
  const bool isPlayer = targetIsPlayer();
  tai = TargetAIComponent.get();
  if (!tgt || (!isPlayer && (!tai || !tai->enabled()))) {
    targetVisible = false;
    return;
  }
  const eng::Transform& tt = tgt->transform();
  targetPos = tt.position() + tt.up() * targetEyeHeight;
  const eng::Vec3 off = targetPos - eye;
  targetDistance = off.magnitude();
  // Dividing by a distance near zero would give an unusable direction, so the agent's own facing
  // stands in.
  targetDirection = targetDistance > 1e-6f ? off / targetDistance : transform().forward();
  if (targetDistance > attackRangeAmt) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }
  hits.clear();
  // Sorted by distance, so the nearest thing on the line decides.
  engine().ensureModule<eng::PhysicsWorld>().raycastAll(eye, targetDirection, hits, targetDistance, searchMask);
  sightBlocked = false;

  // An unalerted agent misses a player who is behind it and not sprinting. A dot of -0.5, at 120
  // degrees, is below -0.45 and goes unseen; at 90 degrees the dot is 0 and the sight test
  // decides.
  if (!huntPlayer && timeout < now && !(now < attackedTime + 6) && tgt == player && !heardPlayer &&
      !sense.sprintActive && eng::dot(targetDirection, transform().forward()) < kBehindDot) {
    sightBlocked = true;
    playerIsBehind = true;
    targetVisible = false;
    return;
  }
  playerIsBehind = false;
  const bool friendly = factionNum == 1 && !playerAttacked;
  bool blocked = false;
  for (const eng::RaycastHit& h : hits) {
    if (!h.object) continue;
    const bool playerBody = h.collider && (h.collider == sense.capsule || h.collider == sense.leanCol);
    // For a friendly agent the player's body blocks the line, so it does not shoot through the
    // player at an enemy.
    if (friendly && playerBody) {
      blocked = true;
      break;
    }
    // Reaching the target or one of its children first means a clear line, and so does an empty
    // hit list. The agent's own parts are skipped because the ray starts inside its body.
    if (h.object == tgt || h.object->transform().isChildOf(tt)) break;
    if (h.object == &gameObject() || h.object->transform().isChildOf(transform())) continue;
    blocked = true;
    break;
  }
  if (!blocked) {
    pursueTarget = sense.leanObj && tgt == sense.leanObj;
    targetVisible = true;
    return;
  }
  sightBlocked = true;
  // A hidden NPC gives itself away by shooting: its attackTime stays in the future for 2 seconds
  // after each shot.
  if (tai && tai->attackTime > now && eng::distance(pos, tt.position()) < listenRange && !huntPlayer) {
    timeout = now + kContactSeconds;
    heardTarget = true;
  }
  targetVisible = false;
}

// Runs one engagement until the target is lost, out of range or out of contact, then returns to
// the awaiting watch or patrol. Each pass speaks, moves, refreshes sight and then either searches
// or turns and shoots.
eng::Routine AI::AttackTarget() {
  if (engine().time().timeSinceLevelLoad < 1) co_await eng::wait(1);
  eng::Random& rnd = engine().random();
  for (;;) {
    float now = nowOf(*this);
    eng::GameObject* tgt = target.get();
    const AI* tai = TargetAIComponent.get();
    if (!tgt || (tai && !tai->enabled() && !huntPlayer)) {
      TargetAIComponent = nullptr;
      timeout = 0;
      heardPlayer = heardTarget = damaged = false;
      co_return;
    }
    // Voice: the alert first, then taunts now and then.
    auto say = [&](const std::vector<eng::ClipRef>& lines, float vol) {
      if (lines.empty()) return;
      const eng::ClipRef& c = lines[static_cast<std::size_t>(rnd.index(static_cast<int>(lines.size())))];
      if (eng::AudioSource* v = vocalFx.get(); v && c) {
        v->pitch = rnd.range(0.94f, 1.0f);
        v->spatialBlend = 1;
        // Expresses the volume relative to the source's own: 0.35 on a source at 0.7 gives a scale
        // of 0.5. The check avoids division by zero.
        v->playOneShot(c, v->volume > 0 ? vol / v->volume : 0);
      }
      lastTauntTime = now;
    };
    if (!alertTaunt && !alertSnds.empty()) {
      say(alertSnds, alertVol);
      alertTaunt = true;
    } else if ((alertTaunt || alertSnds.empty()) && now > lastTauntTime + tauntDelay && rnd.value() < tauntChance) {
      say(tauntSnds, tauntVol);
    }

    const float d = eng::distance(transform().position(), tgt->transform().position());
    if (!huntPlayer) {
      // A target that was heard but not seen is still approached, before sight is tested.
      if ((heardPlayer && targetIsPlayer()) || heardTarget) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(tgt->transform().position());
      }
      if (d > attackRangeAmt) {
        target = nullptr;
        speedAmt = walkSpeed;
        co_return;
      }
    } else {
      targetThePlayer();
      InitializeAnim();
      speedAmt = runSpeed;
      if (const eng::GameObject* p = playerObj.get()) TravelToPoint(p->transform().position());
    }
    tgt = target.get();
    if (!tgt) {
      co_await eng::wait(kStep);
      continue;
    }
    NpcPlayerSense sense;
    sensePlayer(sense);
    if (pursueTarget && sense.leanObj)
      lastVisibleTargetPosition = sense.leanObj->transform().position();
    else
      lastVisibleTargetPosition = tgt->transform().position() + tgt->transform().up() * targetEyeHeight;

    CanSeeTarget();
    now = nowOf(*this);
    if (!targetVisible) {
      if (!huntPlayer && attackFinished) {
        // Contact has run out, so the hearing flags and target are cleared. Resetting alertTaunt
        // lets the next contact open with the alert line again.
        if (timeout <= now) {
          heardPlayer = heardTarget = false;
          alertTaunt = false;
          stop();
          target = nullptr;
          co_return;
        }
        InitializeAnim();
        speedAmt = runSpeed;
        SetSpeed(speedAmt);
        SearchTarget(lastVisibleTargetPosition);
      }
    } else {
      timeout = now + kContactSeconds;
      if (d <= shootRange) {
        // The guard keeps a second turn from starting while one is still steering the rotation.
        if (!turning) startRoutine(RotateTowards(lastVisibleTargetPosition, 20, 2, true));
        speedAmt = 0;
        SetSpeed(0);
        if (eng::NavMeshAgent* nav = agent.get(); nav && nav->enabled()) nav->speed = 0;
      } else if (!huntPlayer) {
        SearchTarget(lastVisibleTargetPosition);
      }
      InitializeAnim();
      speedAmt = runSpeed;
      // Height is left out, so a target on a ledge straight ahead still counts as an angle of 0.
      const float aimAngle = eng::angle(flat(transform().forward()), flat(lastVisibleTargetPosition - transform().position()));
      if (d < shootRange && aimAngle < shootAngle) {
        if (attackFinished && !FireHeld())
          co_await Shoot();
        else
          stop();
      }
    }
    const float w = stepWait();
    if (w > 0) co_await eng::wait(w); else co_await eng::nextFrame();
  }
}

bool AI::FireHeld() {
  SceneController* c = sceneController(engine());
  return c && c->soldiersHoldFire();
}

eng::Routine AI::Shoot() {
  // Must come before stop(), whose SetSpeed call could otherwise set the idle state.
  attackFinished = false;
  stop();
  setAnimState(3);
  if (eng::Animator* a = AnimatorComponent.get()) a->setTrigger("Attack");
  co_await eng::wait(delayShootTime);
  // Looked up after the wait, since the attack component may have been disabled or removed during
  // the wind-up.
  if (NPCAttack* attack = NPCAttackComponent.get(); attack && attack->enabled()) attack->Fire();
  if (cancelAttackTaunt)
    if (eng::AudioSource* v = vocalFx.get()) v->stop();
  attackTime = nowOf(*this) + 2;
  // With the defaults the second wait lasts 0.35 to 1.1 seconds, so the sequence takes about 0.7
  // to 1.45 seconds in all.
  co_await eng::wait(delayShootTime + engine().random().range(shotDuration, shotDuration + 0.75f));
  attackFinished = true;
  setAnimState(0);
}

eng::Routine AI::RotateTowards(eng::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  const float started = nowOf(*this);
  SetSpeed(0);
  if (eng::NavMeshAgent* nav = agent.get(); nav && nav->enabled()) nav->isStopped = true;
  while (nowOf(*this) - started < turnTimer && !cancelRotate) {
    turning = true;
    // While a leaning player is pursued, AttackTarget keeps lastVisibleTargetPosition up to date,
    // so it is not overwritten here.
    if (!pursueTarget) {
      const eng::GameObject* t = target.get();
      const AI* tai = TargetAIComponent.get();
      if (attacking && t && (targetIsPlayer() || (tai && tai->enabled())))
        lastVisibleTargetPosition = t->transform().position() + t->transform().up() * targetEyeHeight;
      else
        lastVisibleTargetPosition = position;
    }
    const eng::Vec3 off = flat(lastVisibleTargetPosition - transform().position());
    if (off.x == 0 || off.z == 0) break;
    const eng::Quat to = eng::lookRotation(off);
    // Each frame covers a share of the remaining angle: speed 20 at 0.02 seconds gives 0.4, so 90
    // degrees shrinks by 36 in the first frame.
    const eng::Quat r = eng::slerp(transform().rotation(), to, rotationSpeed * engine().deltaTime());
    transform().setRotation(eng::Quat::euler(0, r.eulerAngles().y, 0));
    co_await eng::nextFrame();
  }
  turning = false;
  // The cancel request is used up here, ready for the next turn.
  cancelRotate = false;
}

eng::Routine AI::UpdateModelYaw() {
  for (;;) {
    eng::GameObject* model = objectWithAnims.get();
    if (!model) co_return;
    // The step interval doubles as the moving flag. At 180 degrees a second, a change from 0 to 45
    // takes a quarter of a second.
    yawAmt = eng::moveTowardsAngle(yawAmt, stepInterval > 0 ? movingYaw : idleYaw, 180 * engine().deltaTime());
    model->transform().setLocalRotation(eng::Quat::euler(0, yawAmt, 0));
    co_await eng::nextFrame();
  }
}

eng::Routine AI::PlayFootSteps() {
  for (;;) {
    if (!footSteps.empty() && stepInterval > 0)
      if (eng::AudioSource* s = footstepsFx.get()) {
        const eng::ClipRef& c =
            footSteps[static_cast<std::size_t>(engine().random().index(static_cast<int>(footSteps.size())))];
        if (c) {
          s->pitch = 1;
          s->volume = footStepVol;
          s->playOneShot(c);
        }
      }
    // While silent the loop polls each frame, so steps begin promptly once SetSpeed gives a
    // positive interval.
    if (stepInterval > 0)
      co_await eng::wait(stepInterval);
    else
      co_await eng::nextFrame();
  }
}

// --- orders --------------------------------------------------------------------------------------

void AI::sayLine(const eng::ClipRef& a, const eng::ClipRef& b, bool aWhenAbove) {
  (void)aWhenAbove;
  if (!a && !b) return;
  eng::Random& rnd = engine().random();
  // If the drawn clip is not set nothing is said, so an NPC with one line of the pair speaks about
  // half the time.
  const eng::ClipRef& line = rnd.value() > 0.5f ? a : b;
  eng::AudioSource* v = vocalFx.get();
  if (!v || !line) return;
  v->pitch = rnd.range(0.94f, 1.0f);
  v->spatialBlend = 1;
  v->playOneShot(line);
}

void AI::CommandNPC() {
  if (factionNum != 1 || !followOnUse) return;
  const float now = nowOf(*this);
  // Presses within half a second of the last accepted one do not toggle the order, but they still
  // reach the joke counter below.
  if (now - commandedTime > 0.5f) {
    // A leftover cancel request would end the turn towards the player before it began.
    orderedMove = cancelRotate = false;
    commandedTime = now;
    if (attackFinished && !turning)
      if (const eng::GameObject* p = playerObj.get())
        startRoutine(RotateTowards(p->transform().position(), 10, 2, false));
    // No joke clip, no joke playing.
    const bool jokeOn = jokeFx && now <= jokePlaying + jokeFx->length;
    if (!followPlayer) {
      if (!jokeOn) sayLine(followFx1, followFx2, true);
      followPlayer = true;
    } else {
      if (!jokeOn) sayLine(stayFx1, stayFx2, true);
      // The place where the NPC is told to stay becomes the post that StandWatch keeps.
      startPosition = transform().position();
      followPlayer = false;
    }
  }
  if (jokeFx) {
    if (now - talkedTime < 0.5f)
      ++jokeCount;
    else
      jokeCount = 0;
    talkedTime = now;
    // Counts presses less than 0.5 seconds apart; a longer gap resets to 0. With the default of
    // 33, the first press counts 0 and the 35th in an unbroken run reaches 34 and plays the joke.
    if (jokeCount > jokeActivate) {
      const bool second = jokeFx2 && engine().random().value() <= 0.5f;
      if (eng::AudioSource* v = vocalFx.get()) {
        v->pitch = engine().random().range(0.94f, 1.0f);
        v->spatialBlend = 1;
        v->playOneShot(second ? jokeFx2 : jokeFx);
      }
      jokePlaying = now;
      jokeCount = 0;
    }
  }
}
