/*
 * Turns lost hit points into one delayed blast. ApplyDamage sets `detonated` and starts Detonate,
 * which shows the effects, then hurts and pushes what the sphere query finds unshielded.
 * DetectDestroyed follows and waits for the sound to end, then destroys the object or resets it
 * and returns it to the pool, depending on `objectPoolIndex`.
 */
#include "weapons/explosive_object.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "weapons/blast.h"
#include "weapons/effects_lookup.h"
#include "weapons/object_pool.h"
#include "weapons/operation_names.h"
#include "weapons/stuck_objects.h"
#include "weapons/weapon_effects.h"

void ExplosiveObject::describe(eng::ClassBuilder<ExplosiveObject>& c) {
  c.op("ApplyDamage", &ExplosiveObject::ApplyDamage);
  c.op(ops::Detonate, &ExplosiveObject::Detonate);
  c.op(ops::DetectDestroyed, &ExplosiveObject::DetectDestroyed);
  c.op("ResetExplosiveObject", &ExplosiveObject::ResetExplosiveObject);
  c.sends(ops::Detonate);
  c.sends(ops::DetectDestroyed);
}

void ExplosiveObject::awake() {
  // Recorded once, so a later awake cannot replace the full value with worn hit points.
  if (!initialRecorded_) {
    initialHitPoints = hitPoints;
    initialRecorded_ = true;
  }
  if (!aSource) aSource = getComponent<eng::AudioSource>();
}

void ExplosiveObject::start() {
  if (!WeaponEffectsComponent) WeaponEffectsComponent = findWeaponEffects(engine());
}

void ExplosiveObject::ApplyDamage(float damage) {
  if (detonated) return;
  hitPoints -= damage;
  if (hitPoints > 0) return;
  // Set before the delay, so hits during `damageDelay` cannot start a second blast.
  detonated = true;
  if (gameObject().activeInHierarchy()) startRoutine(ops::Detonate);
}

void ExplosiveObject::showMesh(bool on) {
  if (eng::Renderer* r = getComponent<eng::Renderer>()) r->setEnabled(on);
}

eng::Routine ExplosiveObject::Detonate() {
  co_await eng::wait(damageDelay);
  eng::Engine& e = engine();
  const eng::Vec3 centre = transform().position();
  if (!WeaponEffectsComponent) WeaponEffectsComponent = findWeaponEffects(e);
  if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(centre);
  showMesh(false);
  if (eng::AudioSource* a = aSource.get(); a && a->isActiveAndEnabled()) {
    const float ts = e.timeScale();
    a->pitch = e.random().range(0.75f * ts, ts);
    a->play();
  }
  // Set even without a usable source, or DetectDestroyed would never finish.
  audioPlayed = true;

  auto& physics = e.ensureModule<eng::PhysicsWorld>();
  inReach_.clear();
  hurt_.clear();
  pushed_.clear();
  physics.overlapSphere(centre, radius, inReach_, blastMask, eng::QueryTriggers::Ignore);
  for (eng::Collider* col : inReach_) {
    // Skips colliders destroyed since the query, and the object's own.
    if (!col || col->destroyed() || &col->gameObject() == &gameObject()) continue;
    const eng::Vec3 at = col->transform().position();
    const float d = eng::distance(centre, at);
    // A collider centred on the blast has nothing in between; any other needs the first hit of
    // the ray toward it: anything between shields it completely.
    eng::RaycastHit h;
    const bool atCentre = d < 1e-4f;
    if (!atCentre && !physics.raycast(centre, at - centre, h, 2 * radius, eng::kDefaultRaycastLayers)) continue;
    hitCollider = col;
    // Falls off linearly: 200 damage with radius 10 gives 100 at distance 5. A wide collider may
    // touch the sphere while its position lies beyond the radius; the clamp makes that 0, and
    // anything below 1 is skipped.
    explosionDamageAmt = explosionDamage * eng::clamp01(1 - d / radius);
    if (explosionDamageAmt < 1 || (!atCentre && h.collider != col)) continue;
    blast::hurt(*col, explosionDamageAmt, centre, &transform(), blast::Kind::Explosive, hurt_);
    if (eng::Rigidbody* body = blast::push(*col, blastForce, centre, radius, pushed_)) hitRigidbody = body;
  }
  // Index 0 means the object will be destroyed. A pooled one keeps its colliders on, since
  // ResetExplosiveObject turns only the mesh back on.
  if (objectPoolIndex == 0) {
    std::vector<eng::Collider*> own;
    gameObject().getComponents(own);
    for (eng::Collider* c : own) c->setEnabled(false);
  }
  startRoutine(ops::DetectDestroyed);
}

eng::Routine ExplosiveObject::DetectDestroyed() {
  for (;;) {
    co_await eng::wait(0.2);
    const eng::AudioSource* a = aSource.get();
    // A looping sound would hold the object here for good.
    if (!audioPlayed || (a && a->isPlaying())) continue;
    if (objectPoolIndex == 0) {
      releaseStuckObjects(gameObject());
      engine().destroy(&gameObject());
    } else {
      // Reset before it goes back, so the next use starts with full hit points and can detonate
      // again.
      ResetExplosiveObject();
      if (PelloObjectPool* pool = PelloObjectPool::instance.get()) pool->RecyclePooledObj(objectPoolIndex, &gameObject());
    }
    co_return;
  }
}

void ExplosiveObject::ResetExplosiveObject() {
  detonated = false;
  audioPlayed = false;
  hitPoints = initialHitPoints;
  showMesh(true);
}
