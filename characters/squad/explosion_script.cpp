#include "characters/squad/explosion_script.h"

#include "characters/template_pool.h"

#include <algorithm>
#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/hit_box.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/physics/world.h"
#include "weapons/damage_receivers.h"
#include "weapons/damage_source.h"
#include "weapons/operation_names.h"

namespace Brisvane {

float scaledBlastDamage(float damage, float distance, float radius) {
  if (!(radius > 0)) return damage;
  if (!std::isfinite(distance) || distance < 0) distance = 0;
  return damage * std::max(0.0f, 1.0f - distance / radius);
}

// --- ExplosionScript -------------------------------------------------------------------------

void ExplosionScript::describe(eng::ClassBuilder<ExplosionScript>& c) {
  c.op("Explode", &ExplosionScript::Explode);
  c.op("PushBodies", &ExplosionScript::PushBodies);
  c.sendsTo<HitBox>(ops::SingleHitBoxDamage);
  c.sendsTo<HitBox>(ops::Damage);
}

void ExplosionScript::onEnable() { exploded_ = false; }

// The first blast goes off at set-up; a pooled copy switched on again goes off at its next update.
void ExplosionScript::start() {
  // Room for a blast among a few soldiers' body parts, made once with the copy: a pooled blast
  // goes off again and again without growing its lists.
  inReach_.reserve(64);
  bodies_.reserve(16);
  Explode();
}

void ExplosionScript::update() {
  if (!exploded_) Explode();
}

bool ExplosionScript::lineClear(eng::PhysicsWorld& physics, eng::Vec3 centre, eng::Collider& col) const {
  eng::RaycastHit hit;
  if (!physics.linecast(centre, col.transform().position(), hit, layerMask))
    return true;
  // The line ends inside the collider it tests: reaching that collider (or another part of
  // the same object) is no cover.
  return hit.collider == &col || hit.object == &col.gameObject();
}

void ExplosionScript::Explode() {
  if (exploded_) return;
  exploded_ = true;
  const damage_source::Scope scope(source.get());
  centre_ = transform().position();
  const float radius = std::isfinite(explosionRadius) && explosionRadius > 0 ? explosionRadius : 0;
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  inReach_.clear();
  bodies_.clear();
  if (radius > 0) physics.overlapSphere(centre_, radius, inReach_);
  for (eng::Collider* col : inReach_) {
    // Damage may destroy things; destruction waits for the end of the frame.
    if (!col || col->destroyed() || !lineClear(physics, centre_, *col)) continue;
    eng::GameObject& o = col->gameObject();
    const float dist = (col->transform().position() - centre_).magnitude();
    const float amount = scaleDamageByDistance ? scaledBlastDamage(damage, dist, radius) : damage;
    if (PlayerDamageReceiver* p = o.getComponent<PlayerDamageReceiver>()) {
      p->NoteHitFrom(centre_);
      p->ApplyDamage(damage, nullptr, false);
    }
    if (shouldDoSingleHitboxDamage) o.sendMessage(ops::SingleHitBoxDamage, amount);
    else o.sendMessage(damageMethodName, amount);
    if (eng::Rigidbody* body = col->attachedRigidbody()) {
      // One push per body, however many of its colliders are in reach.
      const bool known = std::any_of(bodies_.begin(), bodies_.end(),
                                     [body](const eng::Ref<eng::Rigidbody>& r) { return r.get() == body; });
      if (!known) bodies_.emplace_back(body);
    }
  }
  inReach_.clear();
  if (gameObject().activeInHierarchy()) startRoutine(PushBodies());
  const float life = std::isfinite(explosionTime) && explosionTime > 0 ? explosionTime : 0;
  PooledCopy::release(gameObject(), life);
}

eng::Routine ExplosionScript::PushBodies() {
  co_await eng::nextFrame();
  for (const eng::Ref<eng::Rigidbody>& r : bodies_)
    // A body switched off since the blast keeps no push for its next activation.
    if (eng::Rigidbody* body = r.get(); body && body->inWorld())
      body->addExplosionForce(explosionPower, centre_, explosionRadius, upwardsPower, eng::ForceMode::Impulse);
  bodies_.clear();
}

// --- ExplosiveBarrelScript -------------------------------------------------------------------

void ExplosiveBarrelScript::describe(eng::ClassBuilder<ExplosiveBarrelScript>& c) {
  c.op(ops::Damage, &ExplosiveBarrelScript::Damage);
  c.op(ops::SingleHitBoxDamage, &ExplosiveBarrelScript::SingleHitBoxDamage);
  c.op(ops::Detonate, &ExplosiveBarrelScript::Detonate);
}

void ExplosiveBarrelScript::Damage(float damage) {
  if (exploded || !std::isfinite(damage)) return;
  health -= damage;
  // Exactly 0 left still stands.
  if (health < 0) Detonate();
}

void ExplosiveBarrelScript::Detonate() {
  if (exploded) return;
  exploded = true;
  eng::Transform& tr = transform();
  if (eng::GameObject* tpl = explosion.get()) engine().instantiate(*tpl, tr.position(), tr.rotation());
  engine().destroy(&gameObject());
}

}  // namespace Brisvane
