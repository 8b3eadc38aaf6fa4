// The per-step sync: hand-made moves and field changes reach Bullet, forces and springs are
// applied, the world is stepped and dynamic bodies write their poses back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace physics_detail {

namespace {

// What syncPart found: the part moved within its compound, its layer changed, it moved off
// the centre of a body that uses its shape directly, it gained or lost a material of its own.
constexpr int kPartMoved = 1, kPartLayer = 2, kPartOffCentre = 4, kPartMaterial = 8;

// Whether the collider's fields still give the shape it was built from. Every collider is asked
// every step, resting ones too: read the fields themselves, without a virtual call or a whole
// geometry to fill in and compare.
bool sameFields(const Collider& c, const ColliderGeometry& key) {
  // The key's shape picks the cast, so the key must have been made from this same collider. Sizes
  // are stored halved: a box size of 2 matches a half extent of 1.
  switch (key.shape) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      return b.center == key.position && b.size * 0.5f == key.halfExtents;
    }
    case ColliderShape::Sphere: {
      const auto& sp = static_cast<const SphereCollider&>(c);
      return sp.center == key.position && sp.radius == key.radius;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return cap.center == key.position && cap.radius == key.radius && cap.height * 0.5f == key.halfHeight &&
             cap.direction == key.axis;
    }
    case ColliderShape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      return m.meshVersion() == key.meshVersion && m.convex == key.convex;
    }
    case ColliderShape::None: break;
  }
  return true;
}

// The collider's shape fields as kept in a watch entry: centre, then size, radius or radius and
// height; a capsule's direction or a mesh's version in extra.
void shapeFields(const Collider& c, ColliderShape shape, float f[6], int& extra) {
  // Unused slots are zeroed so that an entry never keeps values from an earlier fill.
  extra = 0;
  for (int i = 0; i < 6; ++i) f[i] = 0;
  switch (shape) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      f[0] = b.center.x, f[1] = b.center.y, f[2] = b.center.z, f[3] = b.size.x, f[4] = b.size.y, f[5] = b.size.z;
      break;
    }
    case ColliderShape::Sphere: {
      const auto& sp = static_cast<const SphereCollider&>(c);
      f[0] = sp.center.x, f[1] = sp.center.y, f[2] = sp.center.z, f[3] = sp.radius;
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      f[0] = cap.center.x, f[1] = cap.center.y, f[2] = cap.center.z, f[3] = cap.radius, f[4] = cap.height;
      extra = cap.direction;
      break;
    }
    case ColliderShape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      f[0] = m.convex ? 1.0f : 0.0f;
      extra = int(m.meshVersion());
      break;
    }
    case ColliderShape::None: break;
  }
}

// Bit for bit: any write of a new value counts, and NaN equals itself. Read straight from the
// collider (going through a copy on the stack stalls on every entry).
bool same(float a, float b) {
  // Copying the bits also tells 0.0 from -0.0. That only costs a needless call to syncCollider,
  // which compares by value before it rebuilds anything.
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
bool same(Vec3 v, const float* f) { return same(v.x, f[0]) && same(v.y, f[1]) && same(v.z, f[2]); }

// The slots must match those written by shapeFields: a shape field added there has to be compared
// here too, or changes to it go unnoticed.
bool sameShapeFields(const Collider& c, const Watch& w) {
  const float* f = w.fields;
  switch (w.shape) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      return same(b.center, f) && same(b.size, f + 3);
    }
    case ColliderShape::Sphere: {
      const auto& sp = static_cast<const SphereCollider&>(c);
      return same(sp.center, f) && same(sp.radius, f[3]);
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return same(cap.center, f) && same(cap.radius, f[3]) && same(cap.height, f[4]) && cap.direction == w.extra;
    }
    case ColliderShape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      // The version is narrowed to int just as shapeFields narrows it, so both sides stay
      // comparable.
      return same(m.convex ? 1.0f : 0.0f, f[0]) && int(m.meshVersion()) == w.extra;
    }
    case ColliderShape::None: break;
  }
  return true;
}

void copyShapeFields(const Collider& c, Watch& w) { shapeFields(c, w.shape, w.fields, w.extra); }

// Version, parent, layer and trigger come from the last synced state rather than from the live
// collider. A new parent or trigger flag that syncCollider only queued therefore still shows up as
// a difference. The material and shape fields are read live.
void fillWatch(Watch& w, ColliderState& s) {
  w.s = &s;
  w.c = s.collider;
  w.o = &s.collider->gameObject();
  w.version = s.version;
  w.parent = s.parent;
  w.material = s.collider->material.get();
  w.layer = s.layer;
  w.trigger = s.trigger;
  w.shape = s.localKey.shape;
  copyShapeFields(*w.c, w);
}

// Whether nothing the collider's Bullet object is made from changed since w was filled.
bool unchanged(const Watch& w) {
  // Materials are compared by pointer, so swapping one for another leads to syncCollider, which
  // finds nothing to do unless the collider gained or lost its material; the refill afterwards
  // records the new pointer.
  const Collider& c = *w.c;
  const GameObject& o = *w.o;
  return o.transform().worldVersion() == w.version && o.transform().parent() == w.parent && o.layer() == w.layer &&
         c.isTrigger == w.trigger && c.material.get() == w.material && sameShapeFields(c, w);
}

}  // namespace

// Turns drag into Bullet's damping. Bullet scales velocity by (1 - damping)^dt per step, while the
// wanted factor is 1 / (1 + drag * dt). For drag 2 and dt 0.5 the factor is 0.5, so damping is 1 -
// 0.5^2 = 0.75, and Bullet's 0.25^0.5 gives 0.5 again. The negated tests also turn NaN into 0.
float dampingFor(float drag, float dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;
  const double keep = 1.0 / (1.0 + double(drag) * dt);
  return float(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// --- per-step sync -------------------------------------------------------------------------

void WorldImpl::rebuildWatch() {
  // Lists the colliders that syncScene checks one by one. Those with a body are left out, since
  // they are synced along with it, and so are pending ones.
  watch_.clear();
  for (ColliderState* s : colliders_)
    if (!s->body && !s->pending) fillWatch(watch_.emplace_back(), *s);
  watchDirty_ = false;
}

// Brings a collider that has its own Bullet object up to date. A new parent or trigger flag can
// change what the collider belongs to, so it is queued for a full reattach and nothing else is
// touched. The old s.trigger must stay as it is until then: the reattach loop compares it with the
// live flag.
void WorldImpl::syncCollider(ColliderState& s) {
  Collider& c = *s.collider;
  const Transform& t = c.transform();
  if (t.parent() != s.parent || c.isTrigger != s.trigger) {
    pendingReattach_.push_back(&s);
    return;
  }
  const int layer = c.gameObject().layer();
  if (layer != s.layer) {
    s.layer = layer;
    setObjectFilter(s);
  }
  if ((c.material != nullptr) != s.customMaterial) {
    s.customMaterial = !s.customMaterial;
    if (s.object) useMaterialCallback(*s.object, s.customMaterial);
  }
  const uint64_t v = t.worldVersion();
  // Both tests are needed: the world geometry depends on the transform as well as on the fields.
  if (v == s.version && sameFields(c, s.localKey)) return;
  ColliderGeometry local;
  local.shape = c.shapeType();
  c.localGeometry(local);
  const ColliderGeometry g = toWorld(local, t);
  // The key and version are stored even if no shape comes out of the build, so a collider without
  // one is not retried until something changes.
  s.localKey = local;
  s.version = v;
  const bool hadShape = s.shape != nullptr;
  buildShape(s, g);
  if (!hadShape && s.shape && s.attached) {  // a follower that now has something to collide with
    pendingReattach_.push_back(&s);
    return;
  }
  if (!s.object) return;
  const btTransform tr = pose(g.position, g.rotation);
  s.object->setWorldTransform(tr);
  // A static object gets its bounds refreshed at once and is stamped with the step number, which
  // wakeTouching looks for. Other kinds only mark the bounds stale, for one update of them all.
  if (s.kind == Kind::Static) {
    s.object->setInterpolationWorldTransform(tr);
    if (s.objectInWorld) world_->updateSingleAabb(s.object.get());
    s.movedStep = stepIndex_;
    staticMoved_ = true;
  } else {
    aabbsStale_ = true;
  }
  // An object that is still outside the world joins it as soon as it has a shape.
  if (!s.objectInWorld && s.shape) addObject(s);
}

// Syncs one collider that is part of a body's shape and returns bits for what changed, so that
// syncBody does the body-wide work once for all parts. force is set when the body's own frame or
// scale changed, which alters relative poses even if the part itself did not move.
int WorldImpl::syncPart(BodyState& b, ColliderState& s, LazyFrame& frame, bool force) {
  Collider& c = *s.collider;
  const Transform& t = c.transform();
  if (t.parent() != s.parent || c.isTrigger != s.trigger) {
    pendingReattach_.push_back(&s);
    return 0;
  }
  int change = 0;
  const int layer = c.gameObject().layer();
  if (layer != s.layer) {
    s.layer = layer;
    change |= kPartLayer;
  }
  if ((c.material != nullptr) != s.customMaterial) {
    s.customMaterial = !s.customMaterial;
    change |= kPartMaterial;
  }
  // A collider on the body's own object moves with the body, so a new version there says nothing
  // about its place in the shape.
  const bool sameObject = &t == &b.rb->transform();
  const uint64_t v = t.worldVersion();
  if (!force && (sameObject || v == s.version) && sameFields(c, s.localKey)) return change;
  ColliderGeometry local;
  local.shape = c.shapeType();
  c.localGeometry(local);
  const ColliderGeometry g = toWorld(local, t);
  s.localKey = local;
  s.version = v;
  buildShape(s, g);  // rebuilds the parts itself when the sizes changed
  if (!s.shape) {
    pendingReattach_.push_back(&s);
    return change;
  }
  // Only the pose relative to the body counts. With no rotation, a body at x 10 and a part at 12
  // give 2, and still 2 after both move by 5. The tolerant comparison keeps rounding from passing
  // as movement.
  const btTransform rel = frame.inv() * pose(g.position, g.rotation);
  if (!nearlySame(rel, s.local)) {
    s.local = rel;
    // A direct body uses the collider's shape itself and has nowhere to keep an offset, so the
    // caller must rebuild it as a compound.
    if (b.direct) return change | kPartOffCentre;
    // Passing false leaves the compound's bounds outdated until syncBody recalculates them once
    // after the last part.
    b.compound->updateChildTransform(s.childIndex, rel, false);
    change |= kPartMoved;
  }
  return change;
}

// Must cover each input syncBody reacts to: a field handled there but not compared here would have
// no effect until something else changed. Parts on child objects get a new world version whenever
// the body moves, so such bodies take the long way, where syncPart finds the relative pose
// unchanged.
bool WorldImpl::bodyUnchanged(const BodyState& b, float dt) const {
  const Rigidbody& rb = *b.rb;
  const Transform& t = rb.transform();
  if (t.worldVersion() != b.version || b.massDirty || rb.hasMovePosition_ || rb.hasMoveRotation_ ||
      rb.isKinematic != b.kinematic || rb.mass != b.mass || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
      dt != b.dampingDt || rb.useGravity != b.useGravity || rb.freezeRotation != b.freezeRotation ||
      rb.constraints != b.constraints || rb.centerOfMass != b.centerOfMass || b.gravity != appliedGravity_)
    return false;
  for (const ColliderState* s : b.parts) {
    const Collider& c = *s->collider;
    const Transform& pt = c.transform();
    if (pt.parent() != s->parent || c.isTrigger != s->trigger || c.gameObject().layer() != s->layer ||
        (c.material != nullptr) != s->customMaterial || (&pt != &t && pt.worldVersion() != s->version) ||
        !sameFields(c, s->localKey))
      return false;
  }
  return true;
}

void WorldImpl::syncBody(BodyState& b, float dt) {
  // Most bodies, resting or moving under the simulation alone, had nothing changed by hand.
  if (bodyUnchanged(b, dt)) return;
  Rigidbody& rb = *b.rb;
  Transform& t = rb.transform();
  btRigidBody& body = *b.body;

  const bool kinematic = rb.isKinematic;
  const bool kindChanged = kinematic != b.kinematic;
  const Vec3 scaleNow = t.lossyScale();
  const bool frameChanged = rb.centerOfMass != b.centerOfMass || scaleNow != b.scale;
  // Gravity, constraints and frozen rotation count as mass changes, so a single updateMass call
  // takes care of them all.
  bool massChanged = kindChanged || frameChanged || b.massDirty || rb.mass != b.mass ||
                     rb.freezeRotation != b.freezeRotation || rb.constraints != b.constraints ||
                     rb.useGravity != b.useGravity || b.gravity != appliedGravity_;
  // Bullet looks at a body's flags when it is added, so a change of kind takes the body out first
  // and puts it back once mass and damping are set.
  if (kindChanged && b.inWorld) {
    world_->removeRigidBody(&body);
    b.inWorld = false;
  }
  b.kinematic = kinematic;
  b.kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
  b.mass = rb.mass;
  b.freezeRotation = rb.freezeRotation;
  b.constraints = rb.constraints;
  b.useGravity = rb.useGravity;
  b.gravity = appliedGravity_;
  b.centerOfMass = rb.centerOfMass;
  b.scale = scaleNow;
  // The offset follows the object's scale: a centre of mass at (0, 1, 0) under a uniform scale of
  // 2 gives (0, 2, 0).
  b.comOffset = scale(scaleNow, rb.centerOfMass);

  const uint64_t v = t.worldVersion();
  const bool moved = v != b.version || frameChanged;
  LazyFrame frame(*this, b);
  if (!b.parts.empty()) {
    int change = 0;
    const std::size_t n = b.parts.size();
    // The double bound keeps the loop valid if the list shrinks meanwhile and leaves out parts
    // added during it.
    for (std::size_t i = 0; i < n && i < b.parts.size(); ++i) change |= syncPart(b, *b.parts[i], frame, frameChanged);
    if (change & kPartMoved) {
      b.compound->recalculateLocalAabb();
      massChanged = true;
      aabbsStale_ = true;
    }
    if (change & kPartLayer) setBodyFilter(b);
    if (change & kPartMaterial) updateBodyMaterial(b);
    if (change & kPartOffCentre) {
      rebuildParts(b);  // into a compound
      massChanged = true;
    }
  }
  if (massChanged) updateMass(b);
  // Damping is worked out for one step length, so a new dt alone makes the stored values wrong.
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingDt) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingDt = dt;
    body.setDamping(dampingFor(b.drag, dt), dampingFor(b.angularDrag, dt));
  }
  if (kindChanged) {
    // A body that changes kind starts from rest rather than carrying over the velocity of its
    // former kind.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setWorldTransform(frame.get());
    body.setInterpolationWorldTransform(frame.get());
    world_->addRigidBody(&body, int(b.layerGroup), int(b.layerMask));
    b.inWorld = true;
    for (ColliderState* f : b.followers) {
      // A concave mesh stays kinematic even under a dynamic body, as Bullet's triangle meshes
      // cannot move as dynamic objects. The filter is set after the kind has changed.
      const bool concave = f->dims.shape == ColliderShape::Mesh && !f->dims.convex;
      f->kind = kinematic || concave ? Kind::Kinematic : Kind::Dynamic;
      setObjectFilter(*f);
    }
    for (ColliderState* p : b.parts) p->kind = b.kind;
  } else if (moved) {
    // For a kinematic body the interpolation transform is left behind on purpose: Bullet derives
    // its velocity from the gap between the two, so 0.1 in a step of 0.02 pushes others at speed
    // 5. A dynamic body is simply placed there, so both are set, and it is woken.
    body.setWorldTransform(frame.get());
    if (!kinematic) {
      body.setInterpolationWorldTransform(frame.get());
      body.activate(true);
    }
    aabbsStale_ = true;
  }
  b.version = v;

  // A requested move overrides the transform, and whichever half was not requested is taken from
  // it. The flags stay set, because writeBack still needs them to write a kinematic body's pose to
  // its object.
  if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
    const Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : t.position();
    const Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : t.rotation();
    // Bullet places a body by its centre of mass, so the offset is added in the target's own axes.
    const btTransform target = pose(p, q) * btTransform(btQuaternion::getIdentity(), bt(b.comOffset));
    body.setWorldTransform(target);
    if (!kinematic) {
      body.setInterpolationWorldTransform(target);
      body.activate(true);
    }
    aabbsStale_ = true;
  }
}

// Hands the pushes gathered since the last step to Bullet. Impulses and accelerations become
// velocity at once, while forces and torques are left for Bullet to integrate. preStepVelocity is
// taken before the early return, so that bodies without a push have it too, and again once the
// pushes are in.
void WorldImpl::applyPushes(BodyState& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (!b.kinematic) b.preStepVelocity = vec(body.getLinearVelocity());
  if (!rb.hasPush_) return;
  if (!b.kinematic) {
    const btVector3 lf = body.getLinearFactor(), af = body.getAngularFactor();
    // Impulse 6 at inverse mass 0.5 gives 3, a velocity change of 1 adds 1, and acceleration 10
    // over 0.02 adds 0.2: 4.2 in all. The linear factor then cancels locked axes.
    const btVector3 dv = (bt(rb.impulse_) * body.getInvMass() + bt(rb.velocityChange_) + bt(rb.acceleration_) * dt) * lf;
    body.setLinearVelocity(body.getLinearVelocity() + dv);
    body.applyCentralForce(bt(rb.force_));
    const btVector3 dw = (body.getInvInertiaTensorWorld() * bt(rb.angularImpulse_) + bt(rb.angularVelocityChange_) +
                          bt(rb.angularAcceleration_) * dt) * af;
    body.setAngularVelocity(body.getAngularVelocity() + dw);
    body.applyTorque(bt(rb.torque_));
    body.activate(true);
    b.preStepVelocity = vec(body.getLinearVelocity());
  }
  // Cleared for kinematic bodies too, so pushes they received are dropped instead of firing when
  // they turn dynamic.
  rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vec3();
  rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vec3();
  rb.hasPush_ = false;
}

void WorldImpl::applyJoint(SpringJoint& j, float) {
  Rigidbody* own = j.getComponent<Rigidbody>();
  Rigidbody* other = j.connectedBody.get();
  // A joint connected to its own body acts as one tied to a fixed point in the world.
  if (other == own) other = nullptr;
  const Vec3 a = j.transform().transformPoint(j.anchor);
  // The far anchor is taken from the current pose once per partner, and again only when the
  // connected body changes. Without a partner it is a world position.
  if (j.autoConfigureConnectedAnchor && (!j.configured_ || j.configuredFor_.get() != other)) {
    j.connectedAnchor = other ? other->transform().inverseTransformPoint(a) : a;
    j.configuredFor_ = Ref<Rigidbody>(other);
    j.configured_ = true;
  }
  const Vec3 b = other ? other->transform().transformPoint(j.connectedAnchor) : j.connectedAnchor;
  const Vec3 d = b - a;
  const float dist = d.magnitude();
  // Between minDistance and maxDistance the joint is slack, damper included. With a maximum of 2,
  // a distance of 3 gives 1 and pulls; with a minimum of 1, a distance of 0.5 gives -0.5 and
  // pushes apart.
  float stretch = 0;
  if (dist > j.maxDistance) stretch = dist - j.maxDistance;
  else if (dist < j.minDistance) stretch = dist - j.minDistance;
  if (stretch == 0) return;
  // Anchors that coincide have no direction between them; up stands in, which avoids dividing by
  // zero.
  const Vec3 dir = dist > 1e-6f ? d / dist : Vec3::up();
  const Vec3 va = own && own->inWorld() ? own->pointVelocity(a) : Vec3();
  const Vec3 vb = other && other->inWorld() ? other->pointVelocity(b) : Vec3();
  const float rate = dot(vb - va, dir);
  // A positive rate means the ends are separating, so damping adds to the pull. Spring 10, stretch
  // 1, damper 2 and rate -3 give 10 - 6 = 4.
  const Vec3 f = dir * (j.spring * stretch + j.damper * rate);
  if (own && own->inWorld()) own->addForceAtPosition(f, a, ForceMode::Force);
  if (other && other->inWorld()) other->addForceAtPosition(-f, b, ForceMode::Force);
}

// Wakes bodies touching a collider that moved in this step: a sleeping body would not notice that
// its support has gone. The contacts are those left by the previous step.
void WorldImpl::wakeTouching() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const Info* i0 = infoOf(m->getBody0());
    const Info* i1 = infoOf(m->getBody1());
    auto movedNow = [this](const Info* info) {
      return info && !info->isBody && static_cast<const ColliderState*>(info)->movedStep == stepIndex_;
    };
    if (movedNow(i0)) const_cast<btCollisionObject*>(m->getBody1())->activate();
    if (movedNow(i1)) const_cast<btCollisionObject*>(m->getBody0())->activate();
  }
}

// Carries changes made by hand into Bullet without stepping: world settings first, then free
// colliders, then bodies, then queued reattachments. syncCollider and syncPart only queue a
// reattachment, because carrying it out could change the very lists being walked.
void WorldImpl::syncScene(float dt) {
  flushPending();
  if (owner_.gravity != appliedGravity_) {
    appliedGravity_ = owner_.gravity;
    world_->setGravity(bt(appliedGravity_));
  }
  if (filtersDirty_) {
    filtersDirty_ = false;
    for (ColliderState* s : colliders_)
      if (!s->body) setObjectFilter(*s);
    for (BodyState* b : bodies_) setBodyFilter(*b);
  }
  staticMoved_ = false;
  if (watchDirty_) rebuildWatch();
  const std::size_t nw = watch_.size();
  for (std::size_t i = 0; i < nw; ++i) {
    // The check reads three objects per collider: ask for the ones a few entries ahead early.
    if (i + 8 < nw) {
      const char* t = reinterpret_cast<const char*>(&watch_[i + 8].o->transform());
      __builtin_prefetch(t);
      __builtin_prefetch(t + 64);
      __builtin_prefetch(t + 128);
      __builtin_prefetch(watch_[i + 8].c);
    }
    Watch& w = watch_[i];
    // Most entries stop here. After a sync the entry is refilled, or the same change would be
    // found again next time.
    if (unchanged(w)) continue;
    syncCollider(*w.s);
    fillWatch(w, *w.s);
  }
  const std::size_t nb = bodies_.size();
  for (std::size_t i = 0; i < nb && i < bodies_.size(); ++i) syncBody(*bodies_[i], dt);
  while (!pendingReattach_.empty()) {
    ColliderState* s = pendingReattach_.back();
    pendingReattach_.pop_back();
    // A collider queued twice is handled at its last remaining entry: from A, B, A the first A
    // popped is skipped, then B and A are done.
    if (std::find(pendingReattach_.begin(), pendingReattach_.end(), s) != pendingReattach_.end()) continue;
    // A collider that turns into (or out of) a trigger starts its contacts afresh.
    if (s->collider->isTrigger != s->trigger) dropPairsOf(s, false);
    detach(*s);
    attach(*s);
  }
  if (staticMoved_) wakeTouching();
}

void WorldImpl::syncAll() {
  // Using the fixed step length keeps the damping worked out for regular steps, so syncing between
  // steps does not recompute it.
  syncScene(engine_.time().fixedDeltaTime);
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
}

void WorldImpl::simulate(float dt) {
  // Written this way round, the test turns away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  // Counted before the sync, so that the stamps put on moved static colliders match in
  // wakeTouching.
  ++stepIndex_;
  syncScene(dt);
  if (bodies_.empty()) return;  // nothing moves: contacts between static things do not exist
  rememberStepStarts();
  world_->getSolverInfo().m_numIterations = std::max(1, owner_.solverIterations);
  applySleeping();
  // Joints run before the pushes, so that spring forces act within this same step.
  for (JointState* j : joints_) applyJoint(*j->joint, dt);
  for (BodyState* b : bodies_) {
    applyPushes(*b, dt);
    // Read after the pushes, which may just have woken the body.
    b->restedThroughStep = !b->body->isActive();
  }
  // With no substeps allowed, Bullet takes one step of exactly dt and carries no leftover time
  // over.
  world_->stepSimulation(dt, 0, dt);
  rebuildRestingTree();
  writeBack();
  aabbsStale_ = true;
}

void WorldImpl::applySleeping() {
  // A negative, infinite or NaN setting is ignored and the last good value stays in force.
  auto good = [](float v) { return std::isfinite(v) && v >= 0; };
  if (good(owner_.sleepDelay)) sleepDelay_ = owner_.sleepDelay;
  // Bullet keeps the delay in one global: every world sets its own before it steps.
  gDeactivationTime = sleepDelay_;
  const float lin = good(owner_.sleepLinearSpeed) ? owner_.sleepLinearSpeed : sleepLinear_;
  const float ang = good(owner_.sleepAngularSpeed) ? owner_.sleepAngularSpeed : sleepAngular_;
  if (lin == sleepLinear_ && ang == sleepAngular_) return;
  sleepLinear_ = lin;
  sleepAngular_ = ang;
  for (BodyState* b : bodies_) b->body->setSleepingThresholds(lin, ang);
}

void WorldImpl::rebuildRestingTree() {
  // Bullet grows the tree of resting objects one insertion at a time, which leaves it lopsided
  // after a level loads; a top-down build halves the boxes a ray visits. Once per level, when
  // the tree has grown by a good part since the last build. Splitting all the way down (Bullet's
  // default finishes groups of up to 128 bottom-up, which takes milliseconds) costs a few
  // percent of the gain and next to nothing to build.
  btDbvt& resting = broadphase_->m_sets[btDbvtBroadphase::FIXED_SET];
  const int leaves = resting.m_leaves;
  // The mark follows the tree down as it shrinks, so later growth is measured from the smaller
  // size. Built at 100 leaves, the next build waits for 100 + 25 + 16 = 141; after a drop to 40 it
  // waits for 66.
  if (leaves < restingTreeBuiltAt_) restingTreeBuiltAt_ = leaves;
  if (leaves < 16 || leaves < restingTreeBuiltAt_ + restingTreeBuiltAt_ / 4 + 16) return;
  resting.optimizeTopDown(4);
  restingTreeBuiltAt_ = leaves;
}

// Copies the simulated poses to the objects. Storing the new world version after each write is
// what keeps syncBody from taking it for a move made by hand and waking the body every step.
void WorldImpl::writeBack() {
  bool parents = false;  // a written body has objects below it, maybe other bodies
  for (BodyState* b : bodies_) {
    Rigidbody& rb = *b->rb;
    Transform& t = rb.transform();
    btRigidBody& body = *b->body;
    if (b->kinematic) {
      // A kinematic body is moved by its owner, so its object is written only when a move was
      // requested.
      if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
        if (rb.hasMovePosition_) t.setPosition(rb.movePosition_);
        if (rb.hasMoveRotation_) t.setRotation(rb.moveRotation_);
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        b->version = t.worldVersion();
        parents = parents || t.childCount() > 0;
      }
      continue;
    }
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    // A sleeping body has not moved, so its object is left alone.
    if (!body.isActive()) continue;
    const btVector3 w = body.getAngularVelocity();
    const float maxW = std::max(0.0f, rb.maxAngularVelocity);
    // The speed is cut and the axis kept: a limit of 7 and a speed of 14 scale by 0.5. The
    // division cannot be by zero, as the length exceeds a limit of at least 0.
    if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
    const btTransform& frame = body.getWorldTransform();
    // Steps back from the centre of mass to the object's origin: an unrotated body centred at y 5
    // with an offset of 1 upwards puts the object at y 4.
    const btVector3 origin = b->comOffset == Vec3() ? frame.getOrigin() : frame * -bt(b->comOffset);
    t.setPositionAndRotation(vec(origin), quat(frame.getRotation()));
    b->version = t.worldVersion();
    parents = parents || t.childCount() > 0;
  }
  // A body below another dynamic body moved again when its parent was written: write it again.
  for (int pass = 0; pass < 8 && parents; ++pass) {
    // A pass can put a child right before its own parent is rewritten, so deeper nesting may take
    // more passes. They end when nothing changes, or after eight.
    bool again = false;
    for (BodyState* b : bodies_) {
      if (b->kinematic || !b->body->isActive()) continue;
      Transform& t = b->rb->transform();
      if (t.worldVersion() == b->version) continue;
      const btTransform tr = b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -bt(b->comOffset));
      t.setPositionAndRotation(vec(tr.getOrigin()), quat(tr.getRotation()));
      b->version = t.worldVersion();
      again = true;
    }
    if (!again) break;
  }
  // Triggers and meshes riding on bodies follow them now, so that queries see them there.
  for (BodyState* b : bodies_)
    if (!b->kinematic && b->body->isActive())
      for (ColliderState* f : b->followers) syncCollider(*f);
  // Followers queued by the loop above are reattached only now, when no follower list is being
  // walked.
  while (!pendingReattach_.empty()) {
    ColliderState* s = pendingReattach_.back();
    pendingReattach_.pop_back();
    if (s->collider->isTrigger != s->trigger) dropPairsOf(s, false);
    detach(*s);
    attach(*s);
  }
}

}  // namespace physics_detail

}  // namespace eng
