/*
 * Sets off a ground mine and deals its blast. The sphere's instance and the body's find each other
 * through body() and sphere(), and both ways in, a step into the sphere or a hit through
 * ApplyDamage, end in the body's Detonate routine. Each instance raises its own `detonated` flag
 * before the routine starts, so a second step or hit changes nothing. `triggered` must also be set
 * before the start, because the routine chooses its timing by it.
 */
#include "weapons/mine_explosion.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "weapons/blast.h"
#include "weapons/effects_lookup.h"
#include "weapons/hit_layers.h"
#include "weapons/operation_names.h"
#include "weapons/weapon_effects.h"

void MineExplosion::describe(eng::ClassBuilder<MineExplosion>& c) {
  c.op("ApplyDamage", &MineExplosion::ApplyDamage);
  c.op(ops::Detonate, &MineExplosion::Detonate);
  c.sends(ops::Detonate);
}

// Null when the sphere has no parent or the parent carries no mine, so callers test the result.
MineExplosion* MineExplosion::body() const {
  if (!isRadiusCollider) return const_cast<MineExplosion*>(this);
  eng::Transform* p = transform().parent();
  return p ? p->gameObject().getComponent<MineExplosion>() : nullptr;
}

eng::SphereCollider* MineExplosion::sphere() const {
  for (eng::Transform* child : transform().children())
    if (MineExplosion* m = child->gameObject().getComponent<MineExplosion>(); m && m->isRadiusCollider)
      return child->gameObject().getComponent<eng::SphereCollider>();
  return nullptr;
}

void MineExplosion::start() {
  if (!WeaponEffectsComponent) WeaponEffectsComponent = findWeaponEffects(engine());
  if (isRadiusCollider) return;
  // World size, taken from the x scale alone: a sphere of radius 2 scaled by 1.5 gives 3, and the
  // blast then reaches 4.5.
  if (const eng::SphereCollider* s = sphere()) radius = s->radius * s->transform().lossyScale().x;
  // Settle on the ground under the mine.
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  eng::Transform& t = transform();
  eng::RaycastHit h;
  hitInit = physics.raycast(t.position(), -t.up(), h, 2, initPosMask, eng::QueryTriggers::Ignore);
  if (hitInit) {
    t.setRotation(eng::fromToRotation(t.up(), h.normal) * t.rotation());
    t.setPosition(h.point);
  }
}

void MineExplosion::onTriggerEnter(eng::Collider& other) {
  if (!isRadiusCollider || other.isTrigger) return;
  const int layer = other.gameObject().layer();
  if (layer != hit_layers::kPlayer && layer != hit_layers::kCharacters && !other.attachedRigidbody()) return;
  if (detonated) return;
  detonated = true;
  MineExplosion* mine = body();
  // A mine already set off by a hit stays as it is.
  if (!mine || mine->detonated) return;
  mine->triggered = true;
  mine->detonated = true;
  if (eng::SphereCollider* s = getComponent<eng::SphereCollider>()) s->setEnabled(false);
  if (mine->gameObject().activeInHierarchy()) mine->startRoutine(ops::Detonate);
}

void MineExplosion::ApplyDamage(float) {
  // The sphere passes a hit on to its mine.
  if (isRadiusCollider) {
    if (MineExplosion* mine = body(); mine && mine != this) mine->ApplyDamage(0);
    return;
  }
  if (detonated) return;
  detonated = true;
  if (eng::SphereCollider* s = sphere()) {
    s->setEnabled(false);
    if (MineExplosion* m = s->gameObject().getComponent<MineExplosion>()) m->detonated = true;
  }
  if (gameObject().activeInHierarchy()) startRoutine(ops::Detonate);
}

// With a delay of 0.2, a step gives the beep at 0 and effect and damage together at 0.2; a hit
// gives the effect at 0 and the damage at 0.2.
eng::Routine MineExplosion::Detonate() {
  eng::Engine& e = engine();
  eng::AudioSource* audio = getComponent<eng::AudioSource>();
  if (triggered) {
    if (audio && beepFx && audio->isActiveAndEnabled()) audio->playOneShot(beepFx);
    co_await eng::wait(damageDelay);
  }
  const eng::Vec3 centre = transform().position();
  if (!WeaponEffectsComponent) WeaponEffectsComponent = findWeaponEffects(e);
  if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(centre);
  if (eng::Renderer* r = getComponent<eng::Renderer>()) r->setEnabled(false);
  if (audio && explosionFX && audio->isActiveAndEnabled()) {
    const float ts = e.timeScale();
    // Pitch follows the time scale, so slow motion deepens the sound: at 0.5 it lies between 0.375
    // and 0.5.
    audio->pitch = e.random().range(0.75f * ts, ts);
    audio->clip = explosionFX;
    audio->play();
  }
  audioPlayed = true;
  if (!triggered) co_await eng::wait(damageDelay);

  auto& physics = e.ensureModule<eng::PhysicsWorld>();
  eng::Collider* own = getComponent<eng::BoxCollider>();
  inReach_.clear();
  hurt_.clear();
  pushed_.clear();
  // Trigger volumes (another mine's sphere among them) take no blast.
  physics.overlapSphere(centre, 1.5f * radius, inReach_, blastMask, eng::QueryTriggers::Ignore);
  for (eng::Collider* col : inReach_) {
    if (!col || col->destroyed() || &col->gameObject() == &gameObject()) continue;
    // The line from the target back to the mine must meet the mine first.
    eng::RaycastHit h;
    // The mine's own box is the proof of a clear line, so its layer must be in `blastMask`, and
    // without a box nothing is hurt.
    hit = physics.linecast(col->transform().position(), centre, h, blastMask, eng::QueryTriggers::Ignore) &&
          own && h.collider == own;
    if (!hit) continue;
    blast::hurt(*col, explosionDamage, centre, nullptr, blast::Kind::Mine, hurt_);
    blast::push(*col, blastForce, centre, radius, pushed_);
  }
  // The box goes off only after the loop, since the line tests above have to hit it.
  if (eng::BoxCollider* box = getComponent<eng::BoxCollider>()) box->setEnabled(false);
}
