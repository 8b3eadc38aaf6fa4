/*
 * Turns incoming hits into lost hit points and, at zero, into one of two deaths. ApplyDamage runs
 * the chain: it judges retaliation, subtracts the damage, stores where the attack came from, then
 * calls RagDollDie if onEnable collected more than one rigid body, otherwise Die. Both deaths drop
 * the NPC from its registry and spawner and switch off its agent and gun. A ragdoll is then
 * released by update and pushed by the ApplyForce routine, while Die, given a template, poses a
 * dead copy, throws it and destroys the living object.
 */
#include "characters/npc/character_damage.h"

#include <cmath>

#include "characters/npc/ai.h"
#include "characters/npc/npc_attack.h"
#include "characters/npc/npc_player_view.h"
#include "characters/npc/npc_registry.h"
#include "characters/npc/npc_remove_body.h"
#include "characters/operation_names.h"
#include "characters/play_audio_at_pos.h"
#include "characters/waves/npc_spawner.h"
#include "core/scene_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
constexpr float kBehindDot = -0.45f;  // the rear of an NPC's view

eng::Vec3 normalised(eng::Vec3 v) {
  const float m = v.magnitude();
  return m > 1e-6f ? v / m : eng::Vec3{};
}
}  // namespace

// The player's bullet time lives above this folder, on whichever component binds it.
void CharacterDamage::describe(eng::ClassBuilder<CharacterDamage>& c) {
  c.sendsToScene(ops::ActivateBulletTime);
  c.sendsTo<NPCSpawner>(ops::UnregisterSpawnedNPC);
}

void CharacterDamage::startBulletTime(eng::Engine& engine, eng::GameObject* player, float duration) {
  (void)engine;
  if (!player || !(duration > 0)) return;
  for (const auto& c : player->components())
    if (!c->destroyed() && c->hasOp(ops::ActivateBulletTime)) {
      c->startRoutine(ops::ActivateBulletTime, eng::Value(duration));
      return;
    }
}

void CharacterDamage::onEnable() {
  myTransform = &gameObject();
  if (RemoveBody* r = getComponent<RemoveBody>()) {
    RemoveBodyComponent = r;
    r->setEnabled(false);  // a corpse remover runs only after death
  }
  if (!AIComponent) AIComponent = getComponent<AI>();
  // The baseline for the retaliation ratio is whatever hitPoints holds now, so enabling a hurt NPC
  // again would make 50 of 100 count as full health.
  initialHitPoints = hitPoints;
  std::vector<eng::Rigidbody*> found;
  gameObject().getComponentsInChildren(found);
  bodies.clear();
  for (eng::Rigidbody* b : found) bodies.emplace_back(b);
}

bool CharacterDamage::agentEnabled() const {
  const AI* agent = AIComponent ? AIComponent.get() : getComponent<AI>();
  return agent && agent->enabled();
}

// Heights are dropped from both vectors, so only the heading counts. The limit of -0.45 lies about
// 117 degrees from straight ahead, which leaves a rear arc of roughly 63 degrees to each side of
// straight back. An attacker on the very same spot gives a dot product of 0 and is not behind.
bool CharacterDamage::playerBehind(const AI& agent, eng::Vec3 attackerPos) const {
  eng::Vec3 toAttacker = attackerPos - transform().position();
  toAttacker.y = 0;
  eng::Vec3 fwd = agent.transform().forward();
  fwd.y = 0;
  return eng::dot(normalised(toAttacker), normalised(fwd)) < kBehindDot;
}

void CharacterDamage::ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker,
                                  bool isPlayer, bool isExplosion, eng::Rigidbody* hitBody, float bodyForce) {
  // Hits on a dead NPC stop here, so one death runs the onDie callbacks once. A NaN must not get
  // through: it would leave hitPoints failing both the <= 0 and the > 0 test, and each later hit
  // would run the callbacks again.
  if (hitPoints <= 0 || !std::isfinite(damage)) return;
  AI* agent = AIComponent.get();
  const float now = static_cast<float>(engine().time().time);

  // Retaliation, judged on the hit points before this hit.
  if (agent && !agent->damaged && !agent->huntPlayer && initialHitPoints > 0 &&
      hitPoints / initialHitPoints < kRetaliateBelow && attacker && !isExplosion) {
    // With 100 initial points the limit is 65: a hit that takes 100 down to 60 provokes nothing,
    // the next one does. Another NPC is answered only if its faction differs. While damaged stays
    // set, later hits do not switch the target.
    if (!isPlayer) {
      AI* other = attacker->gameObject().getComponent<AI>();
      if (other && other->factionNum != agent->factionNum) {
        agent->target = &other->gameObject();
        agent->TargetAIComponent = other;
        agent->targetEyeHeight = other->eyeHeight;
        agent->damaged = true;
      }
    } else if (!agent->ignoreFriendlyFire) {
      agent->targetThePlayer();
      agent->playerAttacked = true;
      agent->damaged = true;
    }
  }

  // Hit points. A backstab is the player's own melee hit from behind, judged at this hit.
  if (hitPoints - damage <= 0) {
    hitPoints = 0;
  } else {
    bool backstab = false;
    if (agent && isPlayer && !isExplosion) {
      const PlayerWeapons* weapons = agent->PlayerWeaponsComponent.get();
      const WeaponBehavior* w = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
      if (w && (w->meleeSwingDelay > 0 || w->meleeActive)) {
        agent->playerIsBehind = playerBehind(*agent, attackerPos);
        backstab = agent->playerIsBehind;
      }
    }
    if (backstab) {
      // The result can drop below zero, which the death test further down treats like zero: a hit
      // of 2 takes 64 points and leaves 36 of 100, a hit of 4 takes 128 and kills.
      hitPoints -= kBackstabFactor * damage;
      if (sloMoBackstab) startBulletTime(engine(), agent->playerObj.get(), sloMoBackstabTime);
    } else {
      hitPoints -= damage;
    }
  }

  // Stored before the death calls, because Die and ApplyForce take the throw from these fields and
  // not from arguments.
  attackDir2 = attackDir;
  attackerPos2 = attackerPos;
  explosionCheck = isExplosion;
  if (agent) agent->attackedTime = now;

  if (hitPoints > 0) return;

  for (auto& cb : onDie)
    if (cb) cb();
  if (agent) {
    if (eng::AudioSource* v = agent->vocalFx.get()) v->stop();
    if (isPlayer && engine().random().value() <= sloMoDeathChance)
      startBulletTime(engine(), agent->playerObj.get(), sloMoDeathTime);
  }
  if (bodies.size() > 1) {
    if (!ragdollActive) RagDollDie(hitBody, bodyForce);
  } else {
    Die();
  }
}

void CharacterDamage::unregister(AI* agent) {
  if (!agent) return;
  if (NPCRegistry* reg = agent->NPCRegistryComponent.get()) reg->UnregisterNPC(agent);
  if (agent->spawned)
    if (eng::GameObject* s = agent->spawner.get()) s->sendMessage(ops::UnregisterSpawnedNPC, eng::Value(&agent->gameObject()));
}

void CharacterDamage::setUpRemover(RemoveBody* remover) {
  if (!remover) return;
  if (removeBody) {
    remover->bodyStayTime = bodyStayTime;
    remover->setEnabled(true);
  } else {
    remover->setEnabled(false);
  }
}

// Prepares the fall but does not release the bodies: they stay kinematic until update sees
// ragdollActive. The animator goes off at once so that it stops posing the bones that physics is
// to move.
void CharacterDamage::RagDollDie(eng::Rigidbody* hitBody, float bodyForce) {
  (void)bodyForce;
  AI* agent = AIComponent.get();
  PlayAudioAtPos::PlayClipAt(engine(), dieSound, transform().position(), 1, 1, 1, 1, 500);
  unregister(agent);
  if (SceneController* mission = sceneController(engine())) mission->levelFail();
  ragdollActive = true;
  if (agent) {
    if (eng::Animator* a = agent->AnimatorComponent.get()) a->setEnabled(false);
    if (NPCAttack* attack = agent->NPCAttackComponent.get()) {
      if (eng::Renderer* flash = attack->muzzleFlash.get()) flash->setEnabled(false);
      attack->setEnabled(false);
    }
    agent->stopForDeath();
    if (eng::NavMeshAgent* nav = agent->agent.get()) nav->setEnabled(false);
    agent->setEnabled(false);
  }
  startRoutine(ApplyForce(hitBody));
  setUpRemover(RemoveBodyComponent.get());
}

eng::Routine CharacterDamage::ApplyForce(eng::Ref<eng::Rigidbody> hitBody) {
  // A kinematic body ignores impulses, so the push is held back to give update a chance to release
  // the bodies. The struck body may be gone after the wait, which is why it is kept as a handle
  // and read again.
  co_await eng::wait(0.02);
  const eng::Vec3 npcPos = transform().position();
  if (explosionCheck) {
    // The blast is treated as 2.5 units lower than it was, which tilts the push upwards: from 3
    // units away at equal height the direction is about 0.77 outwards and 0.64 up.
    const eng::Vec3 dir = normalised(npcPos - (attackerPos2 - eng::Vec3::up() * 2.5f));
    for (auto& b : bodies)
      if (eng::Rigidbody* r = b.get()) r->addForce(dir * engine().random().range(2.5f, 4.5f), eng::ForceMode::Impulse);
  } else if (eng::Rigidbody* r = hitBody.get()) {
    r->addForce(attackDir2 * attackForce, eng::ForceMode::Impulse);
  }
}

// Parents are placed before their children, since moving a parent carries its children along.
// Children are paired by name, the first match winning, and one without a match in the source
// keeps its pose relative to its parent.
void CharacterDamage::CopyTransformsRecurse(eng::Transform& src, eng::Transform& dst) {
  dst.setPositionAndRotation(src.position(), src.rotation());
  for (eng::Transform* d : dst.children()) {
    for (eng::Transform* s : src.children())
      if (s->gameObject().name() == d->gameObject().name()) {
        CopyTransformsRecurse(*s, *d);
        break;
      }
  }
}

void CharacterDamage::Die() {
  AI* agent = AIComponent.get();
  PlayAudioAtPos::PlayClipAt(engine(), dieSound, transform().position(), 1, 1, 1, 1, 500);
  unregister(agent);
  if (agent) {
    if (eng::NavMeshAgent* nav = agent->agent.get(); nav && nav->enabled()) nav->isStopped = true;
    agent->stopForDeath();
    // A corpse neither looks, moves nor shoots, and its head plays no head shot.
    if (NPCAttack* attack = agent->NPCAttackComponent.get()) {
      if (eng::Renderer* flash = attack->muzzleFlash.get()) flash->setEnabled(false);
      attack->setEnabled(false);
    }
    agent->setEnabled(false);
  }
  const eng::GameObject* tmpl = deadReplacement.get();
  if (!tmpl) return;

  freeStuckArrows(gameObject());
  const eng::Vec3 npcPos = transform().position();
  eng::GameObject* copy = engine().instantiate(*tmpl, npcPos, transform().rotation());
  if (!copy) return;
  dead = copy;
  RemoveBodyComponent = copy->getComponent<RemoveBody>();
  CopyTransformsRecurse(transform(), copy->transform());

  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  NpcPlayerSense sense;
  if (agent) agent->sensePlayer(sense);
  std::vector<eng::Collider*> cols;
  copy->getComponentsInChildren(cols);
  if (sense.capsule && sense.capsule->enabled())
    for (eng::Collider* c : cols)
      if (c->enabled()) physics.ignoreCollision(*c, *sense.capsule);

  // Throw the body.
  physics.syncTransforms();
  eng::RaycastHit hit;
  // Depends on the sync above: the copy has just been posed, and the cast has to meet its
  // colliders at their new places. A shot from NPCAttack carries a zero direction, so it fails the
  // x test and the part named Chest is pushed away from the attacker instead.
  if (physics.sphereCast(attackerPos2, 0.2f, attackDir2, hit, 750, raymask) && hit.rigidbody && attackDir2.x != 0) {
    hit.rigidbody->addForce(attackDir2 * 10, eng::ForceMode::Impulse);
  } else {
    std::vector<eng::Rigidbody*> deadBodies;
    copy->getComponentsInChildren(deadBodies);
    for (eng::Rigidbody* r : deadBodies) {
      if (explosionCheck) {
        const eng::Vec3 dir = normalised(npcPos - (attackerPos2 - eng::Vec3::up() * 2.5f));
        r->addForce(dir * engine().random().range(4.5f, 7.5f), eng::ForceMode::Impulse);
      } else if (r->gameObject().name() == "Chest") {
        r->addForce(normalised(npcPos - attackerPos2) * 10, eng::ForceMode::Impulse);
      }
    }
  }
  setUpRemover(RemoveBodyComponent.get());

  // With `notParent` the NPC's parent goes, or the NPC itself when it has none.
  eng::Transform* parent = transform().parent();
  // Must stay last, because this component goes with the object it destroys.
  engine().destroy(notParent && parent ? &parent->gameObject() : &gameObject());
}

// ragdollActive is the state asked for, and ragdollState records that the animated pose is in
// force, so each branch runs once per change. A living NPC turns kinematic on its first update and
// sets ragdollState; after RagDollDie the second branch frees the bodies and clears it. Clearing
// ragdollActive later would bring the animated pose back.
void CharacterDamage::update() {
  if (bodies.size() <= 1) return;
  AI* agent = AIComponent.get();
  if (!ragdollActive && !ragdollState) {
    for (auto& b : bodies)
      if (eng::Rigidbody* r = b.get()) r->isKinematic = true;
    if (agent)
      if (eng::Animator* a = agent->AnimatorComponent.get()) a->setEnabled(true);
    if (gunObj && gunInst) engine().destroy(gunInst.get());
    ragdollState = true;
  } else if (ragdollActive && ragdollState) {
    if (agent) {
      if (eng::Animator* a = agent->AnimatorComponent.get()) a->setEnabled(false);
      NpcPlayerSense sense;
      agent->sensePlayer(sense);
      const eng::GameObject* player = agent->playerObj.get();
      if (player && player->activeInHierarchy() && sense.capsule && sense.capsule->enabled()) {
        auto& physics = engine().ensureModule<eng::PhysicsWorld>();
        for (auto& c : agent->colliders)
          if (eng::Collider* col = c.get(); col && col->enabled()) physics.ignoreCollision(*col, *sense.capsule);
      }
    }
    for (auto& b : bodies)
      if (eng::Rigidbody* r = b.get()) r->isKinematic = false;
    if (eng::GameObject* g = gunObj.get()) g->setActive(false);
    ragdollState = false;
  }
}
