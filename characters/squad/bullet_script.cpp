/*
 * Flies a reusable projectile by ray casts and delivers its damage, marks and push. Each enable
 * resets the flight and takes a first step; after that update calls Fly, and a contact goes to
 * Hit. Hit sends the damage at once but only records the push, which update applies on a later
 * frame. hasHit stops further flight, and Finish hands the object back through PooledCopy when its
 * lifetime or its wait after the hit runs out.
 */
#include "characters/squad/bullet_script.h"

#include "characters/operation_names.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/hit_box.h"
#include "characters/template_pool.h"
#include "core/scene_controller.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/world.h"
#include "platform/store/settings_store.h"
#include "weapons/damage_receivers.h"
#include "weapons/damage_source.h"

namespace Brisvane {

// The struck object's hit box takes `damageMethodName`, "Damage" unless the scene says otherwise.
void BulletScript::describe(eng::ClassBuilder<BulletScript>& c) { c.sendsTo<HitBox>(ops::Damage); }

// Keeps the authored damage before onEnable can overwrite it. A copy authored with 40 deals 1
// while the TDM setting is 1, and 40 again when next enabled without it.
void BulletScript::awake() { templateDamage_ = damage; }

// A reused copy still carries its last flight, and a stale hasHit would keep it from moving. The
// reset and the shooter must come before the closing Fly, which may already hit something and set
// these fields again.
void BulletScript::onEnable() {
  teamMatch_ = engine().settings().getInt(keys::TDM, 0) == 1;
  damage = teamMatch_ ? 1.0f : templateDamage_;
  hasHit = false;
  hitCollider.reset();
  target.reset();
  age_ = 0;
  removeAt_ = -1;
  pushPending_ = false;
  if (firing_) shooter = firing_;
  Fly(engine().deltaTime());
}

// Call this after enabling, since onEnable clears the target. The distance is squared once here, 3
// becoming 9, so a later change to minDistToDetonate has no effect until the next call.
void BulletScript::SetAsHoming(eng::GameObject* t) {
  target = t;
  minDistToDetonateSqr = minDistToDetonate * minDistToDetonate;
}

void BulletScript::update() {
  eng::Engine& e = engine();
  const float dt = e.deltaTime();
  // A hit on frame 100 is pushed from frame 101 on. The collider is looked up again because the
  // damage may have removed it in between.
  if (pushPending_ && e.time().frameCount > hitFrame_) {
    pushPending_ = false;
    if (eng::Collider* c = hitCollider.get())
      if (eng::Rigidbody* body = c->attachedRigidbody())
        body->addForceAtPosition(pushDir_ * bulletForce, pushPoint_, eng::ForceMode::Impulse);
  }
  age_ += dt;
  // The lifetime also cuts short the wait after a hit. A homing projectile that expires without
  // hitting leaves its effect; an unguided one just goes.
  if (age_ >= maxLifeTime) {
    if (!hasHit && target)
      if (eng::GameObject* fx = hitEffect.get()) Mark(*fx, transform().position(), transform().rotation(), hitEffectDestroyTime);
    Finish();
    return;
  }
  if (hasHit) {
    // Waiting for the push means that even a zero wait after the hit does not lose it.
    if (e.time().time >= removeAt_ && !pushPending_) Finish();
    return;
  }
  Fly(dt);
}

void BulletScript::Fly(float dt) {
  if (hasHit || !gameObject().activeInHierarchy()) return;
  eng::Transform& t = transform();
  const eng::Vec3 pos = t.position();
  if (eng::GameObject* homing = target.get()) {
    const eng::Vec3 toTarget = homing->transform().position() - pos;
    if (toTarget.sqrMagnitude() < minDistToDetonateSqr) {
      if (eng::GameObject* fx = hitEffect.get()) Mark(*fx, pos, t.rotation(), hitEffectDestroyTime);
      Finish();
      return;
    }
    // Turns by a fraction of the remaining angle: tracking speed 4 at 0.02 s closes 8% of it.
    // forward is read afterwards, so this step already follows the new heading.
    t.setRotation(eng::slerp(t.rotation(), eng::lookRotation(toTarget), homingTrackingSpeed * dt));
  }
  const float length = speed * dt;
  const eng::Vec3 forward = t.forward();
  eng::RaycastHit hit;
  // The ray spans exactly this frame's travel, so a speed of 100 at 0.02 s checks the whole 2
  // units and thin objects are not skipped.
  if (length > 0 && engine().ensureModule<eng::PhysicsWorld>().raycast(pos, forward, hit, length, layerMask)) {
    t.setPosition(hit.point);
    Hit(hit);
  } else {
    t.setPosition(pos + forward * length);
  }
}

void BulletScript::Hit(const eng::RaycastHit& hit) {
  if (!hit.object || !hit.collider) return;
  eng::GameObject& struck = *hit.object;
  eng::Engine& e = engine();
  GunScript* gun = shooter.get();
  // Must stay a named local: it has to outlive the damage calls below for them to run within its
  // scope.
  const damage_source::Scope source(gun ? &gun->gameObject() : nullptr);
  if (struck.compareTag("Player")) {
    // The match's protection is only asked for in a match: a mission's controller has none.
    bool protectedNow = false;
    if (teamMatch_)
      if (SceneController* sc = sceneController(e)) protectedNow = sc->playerDamageBlocked();
    if (!protectedNow) {
      if (PlayerDamageReceiver* player = struck.getComponent<PlayerDamageReceiver>()) {
        // A point 10 units back along the flight gives the direction the shot came from, which the
        // hit point on the player's own body would not.
        player->NoteHitFrom(hit.point - transform().forward() * 10.0f);
        player->ApplyDamage(damage, nullptr, false);
      }
      struck.sendMessage(damageMethodName, damage);
    }
  } else if (struck.compareTag("CompanionHitBox") || struck.compareTag("HitBox") || struck.compareTag(kBarrelTag)) {
    struck.sendMessage(damageMethodName, damage);
  }
  // The message may have switched this projectile off (a pooled copy reused); then it is done.
  if (!gameObject().activeInHierarchy()) return;
  eng::Transform& t = transform();
  if (eng::GameObject* fx = hitEffect.get(); fx && struck.compareTag(hitEffectTag)) {
    Mark(*fx, hit.point, t.rotation(), hitEffectDestroyTime);
  } else if (eng::GameObject* miss = missEffect.get()) {
    // The small lift along the normal keeps a flat mark from lying in the same plane as the
    // surface.
    Mark(*miss, hit.point + hit.normal * 0.01f, eng::lookRotation(hit.normal), missEffectDestroyTime);
  }
  hasHit = true;
  hitCollider = hit.collider;
  pushPending_ = true;
  hitFrame_ = e.time().frameCount;
  pushPoint_ = hit.point;
  pushDir_ = t.forward();
  removeAt_ = e.time().time + timeToDestroyAfterHitting;
}

void BulletScript::Mark(eng::GameObject& effect, eng::Vec3 pos, eng::Quat rot, float lifetime) {
  GunScript* gun = shooter.get();
  spawnCopy(gun ? gun->PoolFor(effect) : nullptr, engine(), effect, pos, rot, lifetime);
}

// Both flags are settled before the release, so nothing flies or pushes afterwards; onEnable
// clears them for the next use.
void BulletScript::Finish() {
  hasHit = true;
  pushPending_ = false;
  PooledCopy::release(gameObject());
}

}  // namespace Brisvane
