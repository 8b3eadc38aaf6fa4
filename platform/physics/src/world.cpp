// The physics world: Bullet's set-up and hooks, the rules of what meets what, and membership
// (colliders, rigid bodies and joints joining and leaving, their shapes and mass).
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace physics_detail {

namespace {

// Below this sliding speed (m/s) a contact uses the static friction coefficients.
constexpr float kStickSpeed = 0.05f;

// Stands in for a collider without a material. onContactAdded keeps references to it, so it needs
// static lifetime.
const PhysicMaterial kDefaultMaterial{};

// The shape comes first: a part of a compound body arrives as its own child shape, whose user
// pointer names the collider, while the object names just the body. Where the shape carries no
// collider, as with a single triangle of a mesh, the object's Info answers if the collider has an
// object of its own. Null means neither knows a collider.
const ColliderState* stateOfWrapper(const btCollisionObjectWrapper* w) {
  if (const Info* i = infoOf(w->getCollisionShape()); i && !i->isBody) return static_cast<const ColliderState*>(i);
  if (const Info* o = infoOf(w->getCollisionObject()); o && !o->isBody) return static_cast<const ColliderState*>(o);
  return nullptr;
}

// Takes velocity from rigid bodies alone. A plain collision object, which is what static colliders
// and followers have, fails the upcast and counts as at rest.
btVector3 pointVelocity(const btCollisionObject* o, const btVector3& p) {
  const btRigidBody* b = btRigidBody::upcast(o);
  if (!b) return btVector3(0, 0, 0);
  return b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition());
}

// Friction and bounce of every new contact point, from the two colliders' materials.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const ColliderState* s0 = stateOfWrapper(w0);
  const ColliderState* s1 = stateOfWrapper(w1);
  // With no collider known on either side, the values Bullet has already put in the contact point
  // stay.
  if (!s0 && !s1) return false;
  const PhysicMaterial& m0 = s0 && s0->collider->material ? *s0->collider->material : kDefaultMaterial;
  const PhysicMaterial& m1 = s1 && s1->collider->material ? *s1->collider->material : kDefaultMaterial;
  const btVector3 p = cp.getPositionWorldOnB();
  btVector3 rel = pointVelocity(w0->getCollisionObject(), p) - pointVelocity(w1->getCollisionObject(), p);
  // Taking away the part along the normal leaves the sliding velocity. An impact straight into a
  // surface therefore counts as sticking, however fast it is.
  rel -= cp.m_normalWorldOnB * rel.dot(cp.m_normalWorldOnB);
  // Squared lengths spare a root: a slide of 0.04 m/s gives 0.0016, under 0.0025, and takes the
  // static coefficients, while 0.06 m/s gives 0.0036 and takes the dynamic ones.
  const bool sticking = rel.length2() < kStickSpeed * kStickSpeed;
  const float f0 = sticking ? m0.staticFriction : m0.dynamicFriction;
  const float f1 = sticking ? m1.staticFriction : m1.dynamicFriction;
  cp.m_combinedFriction = std::max(0.0f, PhysicMaterial::combine(f0, m0.frictionCombine, f1, m1.frictionCombine));
  cp.m_combinedRestitution =
      clamp01(PhysicMaterial::combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine));
  return true;
}

// Parts of compound shapes (and what they meet) follow the layer matrix and pair-wise ignores
// one by one.
bool partsMayMeet(const btCollisionShape* a, const btCollisionShape* b) {
  // Shapes without an Info, or with a body's, cannot be judged as colliders here, so they pass and
  // the decision stays with the object-level filters.
  const Info* ia = infoOf(a);
  const Info* ib = infoOf(b);
  if (!ia || !ib || ia->isBody || ib->isBody) return true;
  if (!ia->world->layersMeet(ia->layer, ib->layer)) return false;
  // Pair-wise ignores hold between solid colliders. A trigger passes here even if its pair is on
  // the ignore list, and Dispatcher::needsCollision keeps to the same rule.
  if (ia->trigger || ib->trigger) return true;
  return !WorldImpl::ignoredPair(static_cast<const ColliderState*>(ia), static_cast<const ColliderState*>(ib));
}

// These hooks are globals of Bullet, shared by every world in the process. Installing them again
// for a second world does no harm, because the callbacks reach their world through the Info of the
// shapes and keep no state.
void installCallbacks() {
  gContactAddedCallback = &onContactAdded;
  gCompoundChildShapePairCallback = &partsMayMeet;
  gCompoundCompoundChildShapePairCallback = &partsMayMeet;
}

// The mask keeps the shift below 32, past which it would be undefined. Layer 33 wraps to layer 1
// and gives 2.
uint32_t layerBit(int layer) { return 1u << (layer & 31); }

// Sanitizer builds free a state at once, so that a stale pointer to one is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMaxSpareStates = 0;
#else
constexpr std::size_t kMaxSpareStates = 64;
#endif

// Removes in constant time through the item's own slot, at the price of the list's order: taking A
// out of [A, B, C] leaves [C, B] with C's slot set to 0. Each list handled this way must keep slot
// equal to the index. An item that is not at its slot is left alone.
template <class T>
void swapRemove(std::vector<T*>& v, T* item) {
  const std::size_t i = item->slot;
  if (i >= v.size() || v[i] != item) return;
  v[i] = v.back();
  v[i]->slot = i;
  v.pop_back();
}

}  // namespace

// --- Bullet hooks --------------------------------------------------------------------------

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  // Replaces Bullet's own pass and also leaves out sleeping bodies: they are neither damped nor
  // predicted, and their interpolation transform stays as it was.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// Asked for overlapping pairs during a step, so the cheap tests come first. ignoredPairs has to
// match the number of ignored pairs exactly: if it fell to zero too early, the remaining ignores
// would stop working.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!btCollisionDispatcher::needsCollision(a, b)) return false;
  if (ignoredPairs == 0) return true;  // the usual case: no pair-wise ignores anywhere
  // Compound parts are judged one by one in partsMayMeet; here colliders with objects of their
  // own and bodies whose shape is their one collider's.
  const ColliderState* sa = loneCollider(infoOf(a));
  const ColliderState* sb = loneCollider(infoOf(b));
  return !(sa && sb && !sa->trigger && !sb->trigger && WorldImpl::ignoredPair(sa, sb));
}

// Decides whether two overlapping boxes become a pair at all. Both sides must accept each other's
// layers. For a body with several parts the group and mask are unions, so a pair let through here
// may still have parts that must not touch; partsMayMeet sorts those out.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const Info* a = infoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Info* b = infoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return true;
  return WorldImpl::pairAllowed(*a, *b);
}

// What may pair, layers aside. Shapeless bodies, two triggers and colliders of one body do not. A
// trigger needs one side that is not static, so a static trigger notices a kinematic body. Two
// solids need a dynamic side: kinematic against static or kinematic gives nothing.
bool WorldImpl::pairAllowed(const Info& a, const Info& b) {
  if (a.empty || b.empty) return false;
  if (a.trigger && b.trigger) return false;
  if (a.bodyId && a.bodyId == b.bodyId) return false;
  if (a.trigger || b.trigger) return a.kind != Kind::Static || b.kind != Kind::Static;
  return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
}

// ignoreCollision enters the pair in both lists, so either one can answer and the shorter is
// searched. With 1 entry against 200, one comparison does. The address comparison tells whose list
// was taken, and so whom to look for.
bool WorldImpl::ignoredPairSlow(const ColliderState* a, const ColliderState* b) {
  const auto& shorter = a->ignored.size() <= b->ignored.size() ? a->ignored : b->ignored;
  const ColliderState* other = &shorter == &a->ignored ? b : a;
  return std::find(shorter.begin(), shorter.end(), other) != shorter.end();
}

// --- the world -----------------------------------------------------------------------------

WorldImpl::WorldImpl(PhysicsWorld& owner, Engine& engine) : owner_(owner), engine_(engine) {
  installCallbacks();
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  // Spheres against boxes by Bullet's closed-form test instead of its general iterative one
  // (GJK), which Bullet picks by default: the same box, rounded by its margin, for a sixth less
  // work in a step where props roll among crates.
  boxSphere_.m_swapped = true;
  // Bullet hands the pair over in either order, so both orders need an entry; the swapped one
  // turns its arguments round. The dispatcher keeps plain pointers to these members, which must
  // outlive it.
  dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
  dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<Solver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->getPairCache()->setOverlapFilterCallback(&filter_);
  // With this off, a step refreshes the boxes of active objects alone. Anything that moves a
  // sleeping or static object must update its box itself, or queries and pairs keep using the old
  // place.
  world_->setForceUpdateAllAabbs(false);
  appliedGravity_ = owner_.gravity;
  world_->setGravity(bt(appliedGravity_));
  // Contacts closing more slowly than this do not bounce, which lets resting objects settle
  // instead of jittering.
  world_->getSolverInfo().m_restitutionVelocityThreshold = 0.5f;
  // All bits set: at the start every layer meets every other.
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), 0xFFFFFFFFu);
  const TypeInfo* quiet[] = {&TypeInfo::of<BoxCollider>(),     &TypeInfo::of<SphereCollider>(),
                             &TypeInfo::of<CapsuleCollider>(), &TypeInfo::of<MeshCollider>(),
                             &TypeInfo::of<Rigidbody>(),       &TypeInfo::of<SpringJoint>()};
  std::copy(std::begin(quiet), std::end(quiet), std::begin(quietTypes_));
}

// Takes everything out of the Bullet world before freeing it, and clears the back pointers so that
// a component outliving the module finds null instead of a freed state. Pending colliders are
// covered too, since addCollider puts them in colliders_ at once.
WorldImpl::~WorldImpl() {
  // The engine drops modules before objects: unlink every component that still points here.
  for (JointState* j : joints_) {
    j->joint->state_.p = nullptr;
    j->joint->world_.p = nullptr;
    delete j;
  }
  for (ColliderState* s : colliders_) {
    if (s->objectInWorld) world_->removeCollisionObject(s->object.get());
    s->object.reset();
    s->collider->state_.p = nullptr;
    s->collider->world_.p = nullptr;
  }
  for (BodyState* b : bodies_) {
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    b->rb->state_.p = nullptr;
    b->rb->world_.p = nullptr;
  }
  // Bodies go before collider states: a body's compound, or the body itself when direct, points at
  // shapes that the collider states own.
  for (BodyState* b : bodies_) delete b;
  for (ColliderState* s : colliders_) delete s;
  // The Bullet world holds plain pointers to the solver, broadphase and dispatcher, and the
  // dispatcher one to the configuration, so each goes before what it uses.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

void WorldImpl::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::warning("ignoreLayerCollision: layers must be 0..31 (got " + std::to_string(a) + ", " + std::to_string(b) + ")");
    return;
  }
  // The matrix is kept symmetric by writing both rows, so a later look-up may start from either
  // layer. With a equal to b both lines touch the same bit, which is harmless.
  if (ignore) {
    layerMasks_[a] &= ~layerBit(b);
    layerMasks_[b] &= ~layerBit(a);
  } else {
    layerMasks_[a] |= layerBit(b);
    layerMasks_[b] |= layerBit(a);
  }
  // Proxies already in the broadphase carry copies of the old masks. The flag marks them as out of
  // date; setObjectFilter and setBodyFilter write the new ones.
  filtersDirty_ = true;
}

bool WorldImpl::getIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !layersMeet(a, b);
}

// An ignore lives in the two collider states, not in the components. removeCollider drops it, so a
// collider that leaves the world and comes back starts with none.
void WorldImpl::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  ColliderState* sa = a.state_.p;
  ColliderState* sb = b.state_.p;
  if (!sa || !sb) {
    log::warning("ignoreCollision: both colliders must be enabled on active objects");
    return;
  }
  if (sa == sb) return;
  // Asking twice for the same thing ends here. That keeps duplicates out of the lists and the
  // count at one per pair, though the pair stands in both lists.
  const bool was = ignoredPair(sa, sb);
  if (was == ignore) return;
  if (ignore) {
    sa->ignored.push_back(sb);
    sb->ignored.push_back(sa);
    ++dispatcher_->ignoredPairs;
  } else {
    std::erase(sa->ignored, sb);
    std::erase(sb->ignored, sa);
    --dispatcher_->ignoredPairs;
  }
  // Forget what Bullet already knows about the pair so the change shows at the next step.
  btCollisionObject* oa = sa->body ? sa->body->body.get() : sa->object.get();
  // A part is represented in Bullet by its body, any other collider by its own object. A collider
  // still pending has neither, and an object outside the world has no broadphase handle; with no
  // cached pair there is nothing to forget.
  btCollisionObject* ob = sb->body ? sb->body->body.get() : sb->object.get();
  if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
    if (btBroadphasePair* pair = world_->getPairCache()->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
      world_->getPairCache()->cleanOverlappingPair(*pair, dispatcher_.get());
}

bool WorldImpl::getIgnoreCollision(const Collider& a, const Collider& b) const {
  return a.state_.p && b.state_.p && ignoredPair(a.state_.p, b.state_.p);
}

// --- membership ----------------------------------------------------------------------------

Rigidbody* WorldImpl::ownerBodyOf(const Collider& c) const {
  // The search starts at the collider's own object and climbs, so the nearest body wins. A
  // Rigidbody without a state is passed over; removeBody depends on this when it clears state_.p
  // and then attaches the colliders anew.
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->state_.p) return rb;
  return nullptr;
}

ColliderState* WorldImpl::newColliderState() {
  if (spareColliders_.empty()) return new ColliderState;
  ColliderState* s = spareColliders_.back().release();
  spareColliders_.pop_back();
  return s;
}

BodyState* WorldImpl::newBodyState() {
  if (spareBodies_.empty()) return new BodyState;
  BodyState* b = spareBodies_.back().release();
  spareBodies_.pop_back();
  return b;
}

// A state kept for reuse is made new at once (its Bullet objects go now), keeping only the
// room of its lists.
void WorldImpl::retire(ColliderState* s) {
  // The caller must have taken the state out of every list first: it is destroyed here either way.
  // Rebuilding it in place resets each field, so nothing of the last collider leaks into the next.
  if (spareColliders_.size() >= kMaxSpareStates) {
    delete s;
    return;
  }
  std::vector<ColliderState*> ignored = std::move(s->ignored);
  s->~ColliderState();
  new (s) ColliderState();
  ignored.clear();
  s->ignored = std::move(ignored);
  // Room for the full number at once, so that adding the state below never has to grow the list.
  if (spareColliders_.capacity() < kMaxSpareStates) spareColliders_.reserve(kMaxSpareStates);
  spareColliders_.emplace_back(s);
}

void WorldImpl::retire(BodyState* b) {
  if (spareBodies_.size() >= kMaxSpareStates) {
    delete b;
    return;
  }
  // Both lists are moved out before the destructor runs and put back emptied, so the next body
  // reuses their memory but none of their entries.
  std::vector<ColliderState*> parts = std::move(b->parts), followers = std::move(b->followers);
  b->~BodyState();
  new (b) BodyState();
  parts.clear();
  followers.clear();
  b->parts = std::move(parts);
  b->followers = std::move(followers);
  if (spareBodies_.capacity() < kMaxSpareStates) spareBodies_.reserve(kMaxSpareStates);
  spareBodies_.emplace_back(b);
}

// The collider gets its state and its place in colliders_ at once, but no shape or Bullet object:
// those wait for placePending. Until then it can already be given ignores, and removeCollider can
// take it back out of the queue. A second call for the same collider does nothing.
void WorldImpl::addCollider(Collider& c) {
  if (c.state_.p) return;
  ColliderState* s = newColliderState();
  s->world = this;
  s->order = c.creationIndex();
  s->collider = &c;
  s->slot = colliders_.size();
  colliders_.push_back(s);
  c.state_.p = s;
  pendingAttach_.push_back(s);
}

void WorldImpl::collectColliders(std::vector<Collider*>& out) const {
  for (const ColliderState* s : colliders_) out.push_back(s->collider);
}

void WorldImpl::placePending() {
  // Attaching may look for owners among other pending colliders' objects: take the list first.
  // The working list is borrowed and given back (a nested call finds it empty and uses its own).
  std::vector<ColliderState*> batch = std::move(placeScratch_);
  batch.clear();
  // The swap leaves pendingAttach_ empty, so colliders queued while this batch is being attached
  // wait for the next call and do not disturb the loop.
  batch.swap(pendingAttach_);
  for (ColliderState* s : batch) {
    s->pending = false;
    attach(*s);
  }
  batch.clear();
  placeScratch_ = std::move(batch);
}

// Contact pairs go first, while the state is still linked to its collider and body. No events are
// sent while a scene is being torn down, even if the caller asks for them.
void WorldImpl::removeCollider(Collider& c, bool events) {
  ColliderState* s = c.state_.p;
  if (!s) return;
  dropPairsOf(s, events && !tearingDown_);
  // Each entry is one ignored pair with a mirror entry on the other side. With three entries,
  // three other lists lose this state and the count drops by 3.
  for (ColliderState* o : s->ignored) std::erase(o->ignored, s);
  dispatcher_->ignoredPairs -= s->ignored.size();
  s->ignored.clear();
  std::erase(pendingReattach_, s);
  // A pending collider was never attached, so leaving the queue is enough; any other has a part or
  // an object to undo.
  if (s->pending) std::erase(pendingAttach_, s);
  else detach(*s);
  c.state_.p = nullptr;
  swapRemove(colliders_, s);
  watchDirty_ = true;
  retire(s);
}

// Finds the collider's owner, builds its shape in world scale and then takes one of three ways: a
// part of the owner's shape, a follower with its own object that moves with the owner, or a static
// object. The state must be unattached when it comes in, as after detach, or it would end up in
// two lists.
void WorldImpl::attach(ColliderState& s) {
  watchDirty_ = true;
  ++attachments_;
  Collider& c = *s.collider;
  const Transform& t = c.transform();
  Rigidbody* rb = ownerBodyOf(c);
  BodyState* b = rb ? rb->state_.p : nullptr;
  s.parent = t.parent();
  s.attached = rb;
  s.bodyId = rb;
  s.trigger = c.isTrigger;
  s.customMaterial = c.material != nullptr;
  s.layer = c.gameObject().layer();
  ColliderGeometry local;
  local.shape = c.shapeType();
  c.localGeometry(local);
  const ColliderGeometry g = toWorld(local, t);
  // rebuildParts works out the part's pose from localKey, so it has to be stored before that call.
  s.localKey = local;
  s.version = t.worldVersion();
  buildShape(s, g);
  // Bullet's triangle mesh shape is made for bodies that are not moved by forces and has no usable
  // inertia, so such a collider cannot be part of a body.
  const bool concave = g.shape == ColliderShape::Mesh && !g.convex;
  if (b && !s.trigger && !concave && s.shape) {
    s.body = b;
    s.kind = b->kinematic ? Kind::Kinematic : Kind::Dynamic;
    b->parts.push_back(&s);
    rebuildParts(*b);
    return;
  }
  s.body = nullptr;
  if (b) {
    b->followers.push_back(&s);
    // A concave follower of a dynamic body counts as kinematic: pairAllowed then lets it meet a
    // dynamic crate but not the static floor. A convex trigger on the same body counts as dynamic.
    s.kind = b->kinematic || concave ? Kind::Kinematic : Kind::Dynamic;
    if (concave && !b->kinematic)
      log::warning("mesh collider on " + c.gameObject().name() +
                   " is not convex: it moves with its rigid body but does not push it");
  } else {
    s.kind = Kind::Static;
  }
  placeObject(s, g);
  addObject(s);
}

// Undoes attach but keeps the shape, so attaching again with unchanged dimensions costs no new
// one. The kind and layer keep their old values until attach sets them.
void WorldImpl::detach(ColliderState& s) {
  watchDirty_ = true;
  ++attachments_;
  if (BodyState* b = s.body) {
    // The part has to be off the list before rebuildParts, which makes the body's shape from
    // whatever the list holds.
    std::erase(b->parts, &s);
    s.body = nullptr;
    s.childIndex = -1;
    rebuildParts(*b);
  } else {
    removeObject(s);
    // The owner may already have lost its state, in which case there is no follower list left to
    // clean.
    if (s.attached && s.attached->state_.p) std::erase(s.attached->state_.p->followers, &s);
  }
  s.attached = nullptr;
  s.bodyId = nullptr;
}

// Builds a shape when the dimensions differ from those of the last build. meshVersion is one of
// them, so edited vertices need a new version to be noticed. A mesh with nothing usable in it
// leaves the shape null.
void WorldImpl::buildShape(ColliderState& s, const ColliderGeometry& g) {
  const ShapeDims d{g.shape, g.halfExtents, g.radius, g.halfHeight, g.axis, g.scale, g.meshVersion, g.convex};
  if (s.everBuilt && d == s.dims) return;
  s.everBuilt = true;
  s.dims = d;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<MeshData> mesh;
  // Lower bound for sizes, so that a collider scaled to zero still gives Bullet a shape with some
  // volume.
  constexpr float kMin = 1e-4f;
  switch (g.shape) {
    case ColliderShape::Box:
      shape = std::make_unique<btBoxShape>(bt(maxV(g.halfExtents, Vec3(kMin, kMin, kMin))));
      break;
    case ColliderShape::Sphere:
      shape = std::make_unique<btSphereShape>(std::max(g.radius, kMin));
      break;
    case ColliderShape::Capsule: {
      // Bullet's capsule height runs between the centres of the two caps. A radius of 0.5 and a
      // halfHeight of 0.5 give h = 1 and a whole length of 2.
      const float r = std::max(g.radius, kMin), h = 2 * g.halfHeight;
      if (g.axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (g.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ColliderShape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(*s.collider);
      const int n = int(m.vertices.size());
      if (g.convex) {
        if (n >= 1) {
          auto hull = std::make_unique<btConvexHullShape>();
          // The false puts off the bounding box, which would otherwise be worked out anew for each
          // point. recalcLocalAabb does it once below, after the margin is set, because the box
          // includes the margin.
          for (const Vec3& v : m.vertices) hull->addPoint(bt(scale(v, g.scale)), false);
          hull->setMargin(0.01f);  // Bullet rounds hulls outwards by the margin: keep it small
          hull->recalcLocalAabb();
          hull->initializePolyhedralFeatures();
          shape = std::move(hull);
        }
        break;
      }
      mesh = std::make_unique<MeshData>();
      bool bad = m.triangles.size() % 3 != 0;
      // Bullet does not check indices, so triangles pointing outside the vertices are dropped
      // here. A leftover tail is dropped as well: 7 indices give the triangles at 0 and 3, and the
      // last index is reported through bad.
      for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const int a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
          bad = true;
          continue;
        }
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
      }
      if (bad) log::warning("mesh collider on " + s.collider->gameObject().name() + ": triangles out of range were left out");
      if (mesh->indices.empty()) {
        mesh.reset();
        break;
      }
      mesh->vertices.reserve(m.vertices.size());
      for (const Vec3& v : m.vertices) mesh->vertices.push_back(bt(scale(v, g.scale)));
      // The array copies nothing: it points into the two vectors of MeshData. They must not grow
      // after this, and the MeshData has to live as long as the shape.
      mesh->array = std::make_unique<btTriangleIndexVertexArray>(
          int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)), n,
          reinterpret_cast<btScalar*>(mesh->vertices.data()), int(sizeof(btVector3)));
      shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
      break;
    }
    case ColliderShape::None:
      break;
  }
  // The pointer travels through void*, so it is stored as the Info base, the type infoOf gives
  // back. This link is how the contact and part callbacks get from a shape to its collider.
  if (shape) shape->setUserPointer(static_cast<Info*>(&s));
  // Swap in the new shape before the old one goes, so Bullet never sees a dangling one.
  std::unique_ptr<btCollisionShape> oldShape = std::move(s.shape);
  std::unique_ptr<MeshData> oldMesh = std::move(s.mesh);
  s.shape = std::move(shape);
  s.mesh = std::move(mesh);
  if (s.object) {
    if (s.objectInWorld) {
      if (s.shape) {
        s.object->setCollisionShape(s.shape.get());
        // Cached algorithms and contacts of the object's pairs were made for the old shape and are
        // thrown away; the next step makes new ones.
        world_->getPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), dispatcher_.get());
        world_->updateSingleAabb(s.object.get());
      } else {
        removeObject(s);
      }
    } else if (s.shape) {
      s.object->setCollisionShape(s.shape.get());
    }
  }
  if (s.body) rebuildParts(*s.body);
}

void useMaterialCallback(btCollisionObject& o, bool custom) {
  // Between two colliders with the default material, Bullet's own product of the objects'
  // values gives the same friction and bounce as the callback, without a call per contact.
  o.setFriction(std::sqrt(PhysicMaterial{}.dynamicFriction));
  // Bullet multiplies the two objects' values, so each gets the root: a coefficient of 0.36 would
  // be stored as 0.6, and 0.6 * 0.6 gives 0.36 back.
  o.setRestitution(0);
  const int flags = o.getCollisionFlags();
  o.setCollisionFlags(custom ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK
                             : flags & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// One part with a material of its own turns the callback on for the whole body, since the flag
// belongs to the object. Parts without one then get the default material in onContactAdded.
void WorldImpl::updateBodyMaterial(BodyState& b) {
  bool custom = false;
  for (const ColliderState* s : b.parts) custom = custom || s->customMaterial;
  useMaterialCallback(*b.body, custom);
}

void WorldImpl::placeObject(ColliderState& s, const ColliderGeometry& g) {
  if (!s.object) {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setUserPointer(static_cast<Info*>(&s));
  }
  if (s.shape) s.object->setCollisionShape(s.shape.get());
  const btTransform tr = pose(g.position, g.rotation);
  s.object->setWorldTransform(tr);
  s.object->setInterpolationWorldTransform(tr);
  // The flags are written from scratch, so useMaterialCallback must follow: set earlier, its flag
  // would be lost here.
  int flags = 0;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= s.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  s.object->setCollisionFlags(flags);
  useMaterialCallback(*s.object, s.customMaterial);
  // Static objects sleep so that Bullet never refreshes their boxes on its own; we do when
  // they move. Followers move every step.
  s.object->forceActivationState(s.kind == Kind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
}

void WorldImpl::addObject(ColliderState& s) {
  // Does nothing for an object already in the world. One without a shape has no box to put in the
  // broadphase and stays out.
  if (s.objectInWorld || !s.object || !s.shape) return;
  const int layer = s.layer;
  world_->addCollisionObject(s.object.get(), int(layerBit(layer)), int(layerMasks_[layer & 31]));
  s.objectInWorld = true;
  aabbsStale_ = true;
}

void WorldImpl::removeObject(ColliderState& s) {
  if (!s.objectInWorld) return;
  world_->removeCollisionObject(s.object.get());
  s.objectInWorld = false;
}

void WorldImpl::setObjectFilter(ColliderState& s) {
  if (!s.objectInWorld) return;
  btBroadphaseProxy* h = s.object->getBroadphaseHandle();
  // The filter goes into the proxy before the refresh: Bullet copies group and mask from the old
  // proxy, destroys it and makes another, which also drops its pairs. The handle held here is
  // invalid afterwards.
  h->m_collisionFilterGroup = int(layerBit(s.layer));
  h->m_collisionFilterMask = int(layerMasks_[s.layer & 31]);
  world_->refreshBroadphaseProxy(s.object.get());
}

// Joins the layers of all parts: parts on layers 2 and 5 give the group 4 | 32 = 36. A body
// without parts gets zeros and meets nothing. Outside the world the values are just stored, and
// addBody passes them on when the body enters.
void WorldImpl::setBodyFilter(BodyState& b) {
  uint32_t group = 0, mask = 0;
  for (const ColliderState* s : b.parts) {
    group |= layerBit(s->layer);
    mask |= layerMasks_[s->layer & 31];
  }
  if (b.parts.empty()) group = mask = 0;
  b.layerGroup = group;
  b.layerMask = mask;
  if (!b.inWorld) return;
  btBroadphaseProxy* h = b.body->getBroadphaseHandle();
  h->m_collisionFilterGroup = int(group);
  h->m_collisionFilterMask = int(mask);
  world_->refreshBroadphaseProxy(b.body.get());
}

btTransform WorldImpl::bodyFrameFromTransform(const BodyState& b) const {
  const Transform& t = b.rb->transform();
  // Bullet puts a body's origin at its centre of mass, so the object's pose is shifted by the
  // offset along its own axes. The pose has no scale; comOffset was scaled already, so a centre at
  // 0.5 under a scale of 2 is 1 away.
  return pose(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), bt(b.comOffset));
}

// Brings everything that depends on the list of parts up to date: child indices, local poses, the
// body's shape, mass, material and filter. Call it after each change to the list or to a part's
// shape.
void WorldImpl::rebuildParts(BodyState& b) {
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  // The frame comes from the Transform, as the part poses below do, and not from Bullet's body,
  // whose pose may differ between steps.
  const btTransform frame = bodyFrameFromTransform(b);
  const btTransform inv = frame.inverse();
  int i = 0;
  for (ColliderState* s : b.parts) {
    s->childIndex = i++;
    const ColliderGeometry g = toWorld(s->localKey, s->collider->transform());
    s->local = inv * pose(g.position, g.rotation);
  }
  // A lone part centred on the body's frame is the body's shape itself: a compound around it
  // costs a level of indirection in every contact and query.
  b.direct = b.parts.size() == 1 && nearlySame(b.parts[0]->local, btTransform::getIdentity());
  // A sphere at the object's origin with no centre of mass offset is used directly. Moved by half
  // a metre, or joined by a second part, it goes into the compound. The pose is then set to exact
  // identity, as a direct shape has no local transform to hold a remainder.
  if (b.direct) {
    b.parts[0]->local = btTransform::getIdentity();
    b.body->setCollisionShape(b.parts[0]->shape.get());
  } else {
    for (ColliderState* s : b.parts) cs.addChildShape(s->local, s->shape.get());
    cs.recalculateLocalAabb();
    b.body->setCollisionShape(&cs);
  }
  // Set before setBodyFilter, because pairAllowed turns down every pair of a body marked empty.
  b.empty = b.parts.empty();
  b.massDirty = true;
  updateMass(b);
  updateBodyMaterial(b);
  setBodyFilter(b);  // also makes Bullet look at the body's pairs afresh
  aabbsStale_ = true;
}

void WorldImpl::updateMass(BodyState& b) {
  btRigidBody& body = *b.body;
  if (b.kinematic) {
    // A mass of zero makes Bullet mark the body static, so the flags are put right after this call
    // and not before it.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setGravity(btVector3(0, 0, 0));
  } else {
    // Zero would mean a static body to Bullet, so a dynamic one keeps at least a trace of mass.
    const float m = std::max(b.mass, 1e-7f);
    btVector3 inertia(m / 6, m / 6, m / 6);  // a unit cube, for a body without colliders
    if (b.parts.size() == 1) {
      const ColliderState& s = *b.parts[0];
      s.shape->calculateLocalInertia(m, inertia);
      const btVector3 d = s.local.getOrigin();  // parallel axes, for a part off the centre of mass
      // For m = 2 and a part 3 up the y axis, this adds (18, 0, 18): turning about x or z gets
      // harder, spinning about y does not.
      inertia += m * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y());
    } else if (!b.parts.empty()) {
      // Bullet estimates a compound's inertia from its bounding box, so gaps between the parts
      // count as filled.
      b.compound->calculateLocalInertia(m, inertia);
    }
    body.setMassProps(m, inertia);
    body.setCollisionFlags(body.getCollisionFlags() &
                           ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    // Left over from a time as a kinematic body. It has to be forced, since the plain setter
    // refuses to leave this state, and without the change the body would never sleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    const RigidbodyConstraints c = b.constraints;
    using RC = RigidbodyConstraints;
    body.setLinearFactor(btVector3(hasConstraint(c, RC::FreezePositionX) ? 0 : 1, hasConstraint(c, RC::FreezePositionY) ? 0 : 1,
                                   hasConstraint(c, RC::FreezePositionZ) ? 0 : 1));
    if (b.freezeRotation) body.setAngularFactor(0);
    else
      body.setAngularFactor(btVector3(hasConstraint(c, RC::FreezeRotationX) ? 0 : 1, hasConstraint(c, RC::FreezeRotationY) ? 0 : 1,
                                      hasConstraint(c, RC::FreezeRotationZ) ? 0 : 1));
    body.updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so this has to come after
    // setMassProps.
    body.setGravity(b.useGravity ? bt(appliedGravity_) : btVector3(0, 0, 0));
  }
  b.massDirty = false;
}

void WorldImpl::addBody(Rigidbody& rb) {
  if (rb.state_.p) return;
  BodyState* b = newBodyState();
  b->rb = &rb;
  b->world = this;
  b->bodyId = &rb;
  b->order = rb.creationIndex();
  b->layer = rb.gameObject().layer();
  b->isBody = true;
  b->empty = true;
  b->slot = bodies_.size();
  bodies_.push_back(b);
  // Must be set before claimColliders: ownerBodyOf accepts only bodies that have a state, and the
  // colliders would otherwise not find this one.
  rb.state_.p = b;

  b->kinematic = rb.isKinematic;
  b->kind = b->kinematic ? Kind::Kinematic : Kind::Dynamic;
  b->mass = rb.mass;
  b->useGravity = rb.useGravity;
  b->freezeRotation = rb.freezeRotation;
  b->constraints = rb.constraints;
  b->centerOfMass = rb.centerOfMass;
  b->scale = rb.transform().lossyScale();
  b->comOffset = scale(b->scale, b->centerOfMass);
  b->gravity = appliedGravity_;

  b->compound = std::make_unique<btCompoundShape>(true, 2);
  b->compound->setUserPointer(static_cast<Info*>(b));
  // Mass and inertia of 1 are placeholders until updateMass sets the real ones. There is no motion
  // state.
  btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, b->compound.get(), btVector3(1, 1, 1));
  b->body = std::make_unique<btRigidBody>(ci);
  btRigidBody& body = *b->body;
  body.setUserPointer(static_cast<Info*>(b));
  // Keeps the world from overwriting the gravity that updateMass gives each body, so useGravity
  // holds when the body is added and when the world's gravity changes.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  useMaterialCallback(body, false);
  body.setSleepingThresholds(sleepLinear_, sleepAngular_);
  const btTransform frame = bodyFrameFromTransform(*b);
  body.setWorldTransform(frame);
  body.setInterpolationWorldTransform(frame);
  b->version = rb.transform().worldVersion();

  // Runs before the body enters the world, so it enters with its final shape, mass and masks. If
  // parts were found, rebuildParts has already called updateMass, which leaves the call below for
  // a body without any.
  claimColliders(*b);
  if (b->parts.empty()) updateMass(*b);
  const float dt = engine_.time().fixedDeltaTime;
  b->drag = rb.drag;
  b->angularDrag = rb.angularDrag;
  b->dampingDt = dt;
  body.setDamping(dampingFor(b->drag, dt), dampingFor(b->angularDrag, dt));
  setBodyFilter(*b);
  world_->addRigidBody(&body, int(b->layerGroup), int(b->layerMask));
  b->inWorld = true;
  if (!b->kinematic) {
    // Puts back what removeBody saved in the component, so a body that leaves and returns keeps
    // its motion. Kinematic bodies are not given it.
    body.setLinearVelocity(bt(rb.velocity_));
    body.setAngularVelocity(bt(rb.angularVelocity_));
  }
  // Followers placed before the body existed in the world keep their filters right.
  for (ColliderState* f : b->followers) setObjectFilter(*f);
  aabbsStale_ = true;
}

void WorldImpl::claimColliders(BodyState& b) {
  std::vector<Collider*> found = std::move(claimScratch_);  // borrowed, given back below
  found.clear();
  b.rb->gameObject().getComponentsInChildren(found);
  for (Collider* c : found) {
    ColliderState* s = c->state_.p;
    // Pending colliders will find this body when they are attached. Those under a nearer body stay
    // with it, and the rest move over from being static or from a body further up.
    if (!s || s->pending || s->attached == b.rb || ownerBodyOf(*c) != b.rb) continue;
    detach(*s);
    attach(*s);
  }
  found.clear();
  claimScratch_ = std::move(found);
}

// Used instead of detach for each collider, which would rebuild the dying body once per part. rb's
// state_.p must be null before the call, or ownerBodyOf would hand the colliders straight back.
void WorldImpl::releaseColliders(BodyState& b) {
  std::vector<ColliderState*> moving = std::move(releaseScratch_);  // borrowed, given back below
  moving.clear();
  // Copied first, because the lists are cleared below and attach may add to those of another body.
  moving.insert(moving.end(), b.parts.begin(), b.parts.end());
  moving.insert(moving.end(), b.followers.begin(), b.followers.end());
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  // The body may have been using a part's shape directly; it goes back to its now empty compound
  // before the part gets a new owner.
  b.body->setCollisionShape(&cs);
  b.direct = false;
  b.parts.clear();
  b.followers.clear();
  for (ColliderState* s : moving) {
    if (s->body) {
      s->body = nullptr;
      s->childIndex = -1;
    } else {
      removeObject(*s);
    }
    s->attached = nullptr;
    s->bodyId = nullptr;
  }
  // Starts once all of them are unlinked. Each becomes a part or follower of the next body up, or
  // static if there is none.
  for (ColliderState* s : moving) attach(*s);
  moving.clear();
  releaseScratch_ = std::move(moving);
}

void WorldImpl::removeBody(Rigidbody& rb) {
  BodyState* b = rb.state_.p;
  if (!b) return;
  // Read while Bullet's body still exists; addBody hands the values back later.
  rb.velocity_ = vec(b->body->getLinearVelocity());
  rb.angularVelocity_ = vec(b->body->getAngularVelocity());
  if (b->inWorld) world_->removeRigidBody(b->body.get());
  b->inWorld = false;
  rb.state_.p = nullptr;  // so that its colliders look further up for an owner
  releaseColliders(*b);
  swapRemove(bodies_, b);
  retire(b);
}

// Records the joint with its index in joints_, which swapRemove needs to find it again. No Bullet
// constraint is made at this point.
void WorldImpl::addJoint(SpringJoint& j) {
  if (j.state_.p) return;
  auto* s = new JointState{&j, joints_.size()};
  joints_.push_back(s);
  j.state_.p = s;
}

void WorldImpl::removeJoint(SpringJoint& j) {
  JointState* s = j.state_.p;
  if (!s) return;
  swapRemove(joints_, s);
  j.state_.p = nullptr;
  delete s;
}

}  // namespace physics_detail

// --- the module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<physics_detail::WorldImpl>(*this, engine)) {}

// Defined here, where WorldImpl is a complete type, as unique_ptr needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Phases other than these four are ignored. Only the simulation uses dt.
void PhysicsWorld::runPhase(ModulePhase phase, float dt) {
  if (phase == ModulePhase::PhysicsSimulate) impl_->simulate(dt);
  else if (phase == ModulePhase::PhysicsContacts) impl_->dispatchContacts();
  else if (phase == ModulePhase::PhysicsPrepare) impl_->restorePhysicsPoses();
  else if (phase == ModulePhase::PhysicsPresent) impl_->showInterpolated();
}

// Between these two calls removeCollider drops contact pairs without sending events.
void PhysicsWorld::sceneUnloading() { impl_->setTearingDown(true); }
void PhysicsWorld::sceneLoaded() { impl_->setTearingDown(false); }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) { impl_->ignoreLayerCollision(a, b, ignore); }
bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const { return impl_->getIgnoreLayerCollision(a, b); }
void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) { impl_->ignoreCollision(a, b, ignore); }
bool PhysicsWorld::getIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->getIgnoreCollision(a, b);
}
void PhysicsWorld::syncTransforms() { impl_->syncAll(); }

void PhysicsWorld::colliders(std::vector<Collider*>& out) {
  out.clear();
  // Places waiting colliders before the list is read.
  impl_->flushPending();
  impl_->collectColliders(out);
  // swapRemove shuffles the internal list, so the result is sorted by creation to give callers an
  // order that does not depend on earlier removals.
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->creationIndex() < b->creationIndex(); });
}

int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return impl_->bullet(); }

}  // namespace eng
