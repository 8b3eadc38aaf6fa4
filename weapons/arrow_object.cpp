/*
 * Flies an arrow, sticks it into what it hits and returns it to the object pool.
 * InitializeProjectile() must run before each flight, since it clears what the last one left
 * behind. While in flight, update() casts a ray ahead and hands a hit to HitTarget(), which
 * freezes the body, deals the damage and turns the arrow into an ammunition pick-up. After that
 * update() only waits: it calls Drop() when the struck collider goes away and Recycle() when the
 * time is up.
 */
#include "weapons/arrow_object.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "weapons/ammo_pickup.h"
#include "weapons/damage_receivers.h"
#include "weapons/effects_lookup.h"
#include "weapons/hit_layers.h"
#include "weapons/hit_routing.h"
#include "weapons/object_pool.h"
#include "weapons/weapon_carrier.h"
#include "weapons/weapon_effects.h"

void ArrowObject::describe(eng::ClassBuilder<ArrowObject>& c) {
  c.order(kExecutionOrder);
  c.op("InitializeProjectile", &ArrowObject::InitializeProjectile);
  c.op("Recycle", &ArrowObject::Recycle);
}

// Fills in only the references still missing, so the methods that need them can call it again at
// little cost.
void ArrowObject::links() {
  if (!myRigidbody) myRigidbody = getComponent<eng::Rigidbody>();
  if (!myBoxCol) myBoxCol = getComponent<eng::BoxCollider>();
  if (!myMeshRenderer) myMeshRenderer = gameObject().getComponentInChildren<eng::Renderer>(true);
  if (!AmmoPickupComponent) AmmoPickupComponent = getComponent<AmmoPickup>();
}

void ArrowObject::InitializeProjectile() {
  links();
  hit = false;
  falling = false;
  hitCol.reset();
  if (AmmoPickup* a = AmmoPickupComponent.get()) a->setEnabled(false);
  if (eng::Renderer* r = myMeshRenderer.get()) r->setEnabled(false);
  if (eng::BoxCollider* b = myBoxCol.get()) {
    // HitTarget() doubles the box's width and height, so without this reset a pooled arrow would
    // grow with each use: 1, 2, 4 times the size.
    b->size = initialColSize;
    b->isTrigger = true;
  }
  startTime = static_cast<float>(engine().time().time);
  if (eng::Rigidbody* rb = myRigidbody.get()) {
    rb->isKinematic = false;
    rb->interpolation = eng::RigidbodyInterpolation::Interpolate;
  }
  gameObject().setTag(surface_tags::Untagged);
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  if (pool) transform().setParent(&pool->transform(), true);
  transform().setLocalScale(scale);
  // With a pool, the arrow has already been moved out of the holder above. Destroying a parent
  // takes its children along, so the order matters.
  if (eng::GameObject* holder = emptyObject.get()) engine().destroy(holder);
  emptyObject.reset();
}

void ArrowObject::update() {
  eng::Engine& e = engine();
  const float now = static_cast<float>(e.time().time);
  if (!hit) {
    if (now > startTime + visibleDelay)
      if (eng::Renderer* r = myMeshRenderer.get()) r->setEnabled(true);
    eng::RaycastHit h;
    auto& physics = e.ensureModule<eng::PhysicsWorld>();
    // The box is a trigger during flight, so hits are found by this ray. Its reach grows with
    // velFactor: hitCheckDist at 0, four times that at 1.
    if (physics.raycast(transform().position(), transform().forward(), h, hitCheckDist * (1 + 3 * velFactor), rayMask,
                        eng::QueryTriggers::Ignore))
      HitTarget(h);
    if (!hit && !falling)
      if (eng::Rigidbody* rb = myRigidbody.get()) {
        const eng::Vec3 v = rb->velocity();
        // A velocity near zero gives no usable direction, so the arrow keeps its last rotation.
        if (v.magnitude() > 0.01f) transform().setRotation(eng::lookRotation(v));
      }
    return;
  }
  // Counted from the hit, also for an arrow that has dropped since, because Drop() leaves hit set.
  if (now > hitTime + waitDuration) {
    Recycle();
    return;
  }
  // What it stuck in broke, died or went: the arrow drops.
  const eng::Collider* struck = hitCol.get();
  // The reference is null once the collider is destroyed; a disabled one counts as gone too. The
  // falling flag keeps Drop() from running again each frame.
  if (!falling && (!struck || !struck->isActiveAndEnabled())) Drop();
}

// The shooter's own body and other arrows are passed over. These returns come before anything is
// changed, so the arrow flies on and update() casts again next frame.
void ArrowObject::HitTarget(const eng::RaycastHit& h) {
  if (hit || !h.collider) return;
  links();
  WeaponCarrier* shooter = FPSPlayerComponent.get();
  if (shooter && h.collider == shooter->bodyCollider()) return;
  if (h.collider->gameObject().getComponent<ArrowObject>()) return;
  eng::Engine& e = engine();
  hitCol = h.collider;
  if (eng::Rigidbody* rb = myRigidbody.get()) {
    rb->isKinematic = true;
    rb->interpolation = eng::RigidbodyInterpolation::None;
  }
  gameObject().setTag(surface_tags::Usable);
  if (eng::BoxCollider* b = myBoxCol.get()) b->size = eng::Vec3(b->size.x * 2, b->size.y * 2, b->size.z);
  if (AmmoPickup* a = AmmoPickupComponent.get()) a->setEnabled(true);
  transform().setPosition(h.point);

  eng::GameObject& struck = *h.object;
  eng::Rigidbody* body = h.collider->attachedRigidbody();
  // A collider without a body of its own may belong to a part whose direct parent carries it; only
  // that one level is tried.
  if (!body)
    if (eng::Transform* p = struck.transform().parent()) body = p->gameObject().getComponent<eng::Rigidbody>();
  if (body) {
    body->addForce(transform().forward() * force, eng::ForceMode::Impulse);
    // The holder follows the struck body; the arrow rides in it.
    eng::GameObject& holder = e.createObject("Arrow holder");
    holder.transform().setPositionAndRotation(h.point, struck.transform().rotation());
    holder.transform().setParent(&struck.transform(), true);
    transform().setParent(&holder.transform(), true);
    emptyObject = &holder;
    // One second longer than the arrow's own wait, so Recycle() normally takes the arrow out
    // before the holder is destroyed with its children.
    e.destroy(&holder, waitDuration + 1);
  }

  const float amount = damage + damageAddAmt;
  eng::Transform* cam = shooter ? shooter->viewTransform() : nullptr;
  const eng::Vec3 attackerPos = cam ? cam->position() : transform().position();
  const int layer = struck.layer();
  auto marker = [&] {
    if (shooter) shooter->UpdateHitTime();
  };
  if (layer == hit_layers::kCharacters) {
    if (NpcDamageReceiver* npc = struck.getComponent<NpcDamageReceiver>(); npc && npc->agentEnabled()) {
      npc->ApplyDamage(amount, transform().forward(), attackerPos, &transform(), true, false, nullptr, 0);
      marker();
    }
    if (NpcPartDamageReceiver* part = struck.getComponent<NpcPartDamageReceiver>(); part && part->agentEnabled()) {
      part->ApplyDamage(amount, transform().forward(), attackerPos, &transform(), true, false);
      marker();
    }
    // Embedded: a little way from the struck part's origin toward the hit point.
    const eng::Vec3 o = h.collider->transform().position();
    // Replaces the position set above. With the part's origin at (0, 1, 0) and a hit at (0, 1,
    // -0.3), the arrow ends up at (0, 1, -0.15).
    transform().setPosition(o + (h.point - o).normalized() * 0.15f);
  } else if (layer == hit_layers::kBreakables) {
    if (hit_routing::deliverFirst(struck, {hit_routing::Receiver::Breakable}, amount)) marker();
  } else if (layer == hit_layers::kProps) {
    using R = hit_routing::Receiver;
    if (hit_routing::deliverFirst(struck, {R::AppleFall, R::Breakable, R::Explosive, R::Mine}, amount)) marker();
  }
  if (WeaponEffects* fx = findWeaponEffects(e)) fx->ImpactEffects(h.collider, h.point, false, true, h.normal);
  hitTime = static_cast<float>(e.time().time);
  // From the next frame on, update() stops casting rays and measures waitDuration from hitTime.
  hit = true;
}

void ArrowObject::Drop() {
  links();
  transform().setParent(nullptr, true);
  if (eng::Rigidbody* rb = myRigidbody.get()) {
    rb->isKinematic = false;
    rb->useGravity = true;
  }
  // As a trigger the box would fall through the floor; solid, it can come to rest and be picked
  // up.
  if (eng::BoxCollider* b = myBoxCol.get()) b->isTrigger = false;
  gameObject().setTag(surface_tags::Usable);
  falling = true;
}

void ArrowObject::Recycle() {
  eng::GameObject* holder = emptyObject.get();
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  if (pool) transform().setParent(&pool->transform(), true);
  // The holder is destroyed at once, so the arrow has to be under the pool by then or it would go
  // too.
  if (holder) engine().destroyNow(holder);
  emptyObject.reset();
  hit = false;
  falling = false;
  if (pool && pool->RecyclePooledObj(objectPoolIndex, &gameObject())) return;
  // Reached without a pool, or when the pool does not take the arrow back: it is only switched
  // off.
  gameObject().setActive(false);
}
