#pragma once
// The physics world's own bookkeeping on top of Bullet. Only the physics sources include this.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/src/interpolation.h"
#include "platform/physics/src/solver_rows.h"
#include "platform/physics/src/tree_walk.h"

namespace eng::physics_detail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat quat(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Whether an object has a component that could act on contact hooks, as last worked out, and
// what its component list looked like then (its length and its last component's creation
// order: any component added or removed since changes one of them).
struct ListenCache {
  std::size_t count = ~std::size_t(0);
  uint64_t last = 0;
  bool listens = true;
};

// Whether something moves, and how: decides which pairs are worth testing.
enum class Kind : uint8_t { Static, Kinematic, Dynamic };

// The common head of everything Bullet objects and shapes point back at.
struct Info {
  WorldImpl* world = nullptr;
  const void* bodyId = nullptr;  // the rigid body it moves with; a body's parts never meet
  uint64_t order = 0;            // the component's creation order: stable tie-breaks
  int layer = 0;
  Kind kind = Kind::Static;
  bool isBody = false;
  bool trigger = false;
  bool empty = false;            // a body without colliders
};

// The sizes a shape was built from (after scaling), to rebuild only on real changes.
struct ShapeDims {
  ColliderShape shape = ColliderShape::None;
  Vec3 halfExtents;
  float radius = 0, halfHeight = 0;
  int axis = 1;
  Vec3 scale;
  uint32_t meshVersion = 0;
  bool convex = false;
  bool operator==(const ShapeDims&) const = default;
};

struct MeshData {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderState : Info {
  // What the per-step check of every resting collider reads first, together.
  Collider* collider = nullptr;
  BodyState* body = nullptr;      // set when it is a part of that body's compound shape
  uint64_t version = ~uint64_t(0);  // transform version the pose was taken at
  const Transform* parent = nullptr;
  ColliderGeometry localKey;      // the collider's fields the shape was built from

  Rigidbody* attached = nullptr;  // the rigid body it moves with (compound part or follower)
  int childIndex = -1;
  std::size_t slot = 0;           // in WorldImpl::colliders_
  std::unique_ptr<btCollisionShape> shape;  // null when there is nothing to collide with
  std::unique_ptr<MeshData> mesh;
  std::unique_ptr<btCollisionObject> object;  // its own Bullet object when not a compound part
  bool objectInWorld = false;
  ShapeDims dims;
  btTransform local = btTransform::getIdentity();  // compound part: centre frame in the body frame
  std::vector<ColliderState*> ignored;  // pair-wise ignores
  bool everBuilt = false;
  bool pending = true;  // enabled, to be placed in Bullet at the next query or step
  bool customMaterial = false;  // has a material of its own: contacts go through the material callback
  ListenCache listen;  // about the collider's object
  uint32_t movedStep = 0;  // the step a static collider was last moved by hand
};

struct BodyState : Info {
  Rigidbody* rb = nullptr;
  std::size_t slot = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> parts;      // compound children, in compound order
  std::vector<ColliderState*> followers;  // triggers and meshes riding along as own objects
  bool direct = false;  // the one part's shape is the body's own, without a compound around it
  bool restedThroughStep = false;  // asleep as the last step began: Bullet left its contacts alone
  ListenCache listen;  // about the body's object
  bool inWorld = false;
  bool partsDirty = true;  // rebuild the compound and the mass properties
  bool massDirty = true;
  // What the Bullet body was last set up with.
  float mass = -1, drag = -1, angularDrag = -1, dampingDt = -1;
  bool kinematic = false, useGravity = false, freezeRotation = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  Vec3 centerOfMass, scale, gravity;
  Vec3 comOffset;  // centre of mass in the body's frame, scaled
  uint64_t version = ~uint64_t(0);
  Vec3 preStepVelocity;
  uint32_t layerGroup = 0, layerMask = 0;
  PoseHistory poses;  // with interpolation on (interpolation.cpp)
};

struct JointState {
  SpringJoint* joint = nullptr;
  std::size_t slot = 0;
};

inline bool nearlySame(const btTransform& a, const btTransform& b) {
  constexpr float kEps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kEps;
}

// Turns Bullet's contact callback for the collider's materials on or off for one object.
void useMaterialCallback(btCollisionObject& o, bool custom);

// Bullet keeps its damping as a fraction lost per second; ours is drag per step.
float dampingFor(float drag, float dt);

// The collider's shape placed by a transform.
ColliderGeometry toWorld(const ColliderGeometry& local, const Transform& t);

inline Info* infoOf(const btCollisionObject* o) { return o ? static_cast<Info*>(o->getUserPointer()) : nullptr; }
inline Info* infoOf(const btCollisionShape* s) { return s ? static_cast<Info*>(s->getUserPointer()) : nullptr; }
// The collider behind a Bullet object when it stands for exactly one: a collider with an object
// of its own, or a body whose shape is its one part's. Null for compounds and empty bodies.
inline const ColliderState* loneCollider(const Info* i) {
  if (!i) return nullptr;
  if (!i->isBody) return static_cast<const ColliderState*>(i);
  const auto* b = static_cast<const BodyState*>(i);
  return b->direct ? b->parts[0] : nullptr;
}

// Bullet's world, less the work it does every step on bodies that sleep: their velocities are
// zero (it zeroes them as they fall asleep), so damping them and predicting where they go
// changes nothing that is read before they wake, and waking predicts afresh.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void predictUnconstraintMotion(btScalar timeStep) override;
};

class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  std::size_t ignoredPairs = 0;  // pair-wise ignores in the world
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

enum class EventType : uint8_t { None, Enter, Stay, Exit };

struct RawContact {
  ColliderState* a;
  ColliderState* b;
  uint32_t seq;
  btVector3 onA, onB, normalOnB;  // normalOnB points from b towards a
  float distance;
};

// A collider with a Bullet object of its own (static, or riding a body as a trigger or mesh), as
// the per-step check sees it: the values its Bullet object was last made from, side by side in
// one list, so that checking hundreds of resting colliders each step stays cheap.
struct Watch {
  ColliderState* s;
  const Collider* c;
  const GameObject* o;
  uint64_t version;
  const Transform* parent;
  const PhysicMaterial* material;
  float fields[6];  // the shape's own fields: centre and size, radius, height
  int extra;        // a capsule's direction, a mesh's version
  int layer;
  ColliderShape shape;
  bool trigger;
};

// Where one manifold's contacts went in the contact list, to be taken over as they are while
// both of its objects rest.
struct ManifoldSpan {
  const btPersistentManifold* manifold;
  int index;  // in the dispatcher's list
  uint32_t begin, end;
  // A quiet pair (nobody on either side listens) keeps no contacts, only its pair and count.
  ColliderState* a;
  ColliderState* b;
  uint32_t touching;
  bool quiet;
};

struct RawHit {
  const ColliderState* s;
  float distance;
  btVector3 point, normal;
  int triangle;
};

struct PairEntry {
  ColliderState* a = nullptr;  // a->info.order < b->info.order
  ColliderState* b = nullptr;
  Collider* ca = nullptr;
  Collider* cb = nullptr;
  Rigidbody* ra = nullptr;
  Rigidbody* rb = nullptr;
  bool trigger = false;
  bool quiet = false;  // no listener on either side as the step's contacts were gathered
  uint32_t begin = 0, count = 0;  // contacts in raw_ (none kept for a quiet pair)
  Vec3 velA, velB;
};

struct Event {
  EventType type;
  PairEntry pair;
};

class WorldImpl {
 public:
  WorldImpl(PhysicsWorld& owner, Engine& engine);
  ~WorldImpl();

  // --- membership
  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool events = true);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addJoint(SpringJoint& j);
  void removeJoint(SpringJoint& j);

  // --- rules
  void ignoreLayerCollision(int a, int b, bool ignore);
  bool getIgnoreLayerCollision(int a, int b) const;
  void ignoreCollision(Collider& a, Collider& b, bool ignore);
  bool getIgnoreCollision(const Collider& a, const Collider& b) const;
  bool layersMeet(int a, int b) const { return (layerMasks_[a & 31] >> (b & 31)) & 1u; }
  // Asked for every pair that meets: the common answer (neither has ignores) stays inline.
  static bool ignoredPair(const ColliderState* a, const ColliderState* b) {
    return !a->ignored.empty() && !b->ignored.empty() && ignoredPairSlow(a, b);
  }
  static bool ignoredPairSlow(const ColliderState* a, const ColliderState* b);
  static bool pairAllowed(const Info& a, const Info& b);

  // --- phases
  void simulate(float dt);
  void dispatchContacts();
  void syncAll();
  void syncScene(float dt);
  // Colliders enabled since the last query or step get their Bullet objects now, from the
  // fields they have by then (fields are usually set right after adding the component).
  void flushPending() {
    if (!pendingAttach_.empty()) placePending();
  }
  void setTearingDown(bool t) { tearingDown_ = t; }

  // --- interpolation (interpolation.cpp)
  void rememberStepStarts();          // in each step, once the scene is synced
  void restorePhysicsPoses();         // before a frame's physics steps
  void showInterpolated();            // after them

  // --- rigid body services
  void teleport(Rigidbody& rb);
  btTransform bodyFrameFromTransform(const BodyState& b) const;

  // --- queries
  struct QueryFilter {
    uint32_t mask;
    bool triggers;
  };
  QueryFilter filterFor(uint32_t mask, QueryTriggers q) const {
    return {mask, q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && owner_.queriesHitTriggers)};
  }
  bool acceptsObject(const btCollisionObject* o, const QueryFilter& f) const;
  static bool acceptsCollider(const ColliderState* s, const QueryFilter& f);
  ColliderState* resolve(const btCollisionObject* o, int part) const;
  static bool pointInside(const ColliderState* s, const btVector3& p);
  static btTransform worldFrame(const ColliderState* s);
  // Colliders enabled since and bodies moved since the last step are placed for queries.
  void prepareQuery();
  bool ray(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit* hit,
           std::vector<RaycastHit>* all);
  bool sweep(const btConvexShape& shape, const btTransform& start, Vec3 dir, float maxDistance,
             const QueryFilter& f, RaycastHit* hit, std::vector<RaycastHit>* all);
  int overlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f, std::vector<Collider*>* out,
              bool firstOnly);
  void fillHit(RaycastHit& h, const ColliderState* s, const btVector3& point, const btVector3& normal,
               float distance, int triangle) const;

  btDiscreteDynamicsWorld& bullet() { return *world_; }
  int colliderCount() const { return int(colliders_.size()); }
  void collectColliders(std::vector<Collider*>& out) const;
  int bodyCount() const { return int(bodies_.size()); }
  PhysicsWorld& owner() { return owner_; }
  Engine& engine() { return engine_; }

 private:
  // membership helpers
  Rigidbody* ownerBodyOf(const Collider& c) const;
  void attach(ColliderState& s);       // places the collider by its owner: compound part or own object
  void detach(ColliderState& s);       // takes it out of Bullet (keeps the pairs)
  void buildShape(ColliderState& s, const ColliderGeometry& g);
  void placeObject(ColliderState& s, const ColliderGeometry& g);
  void setObjectFilter(ColliderState& s);
  void addObject(ColliderState& s);
  void removeObject(ColliderState& s);
  void rebuildParts(BodyState& b);
  void updateMass(BodyState& b);
  void updateBodyMaterial(BodyState& b);
  void setBodyFilter(BodyState& b);
  void claimColliders(BodyState& b);
  void releaseColliders(BodyState& b);
  void placePending();

  // per-step sync
  void syncCollider(ColliderState& s);
  void rebuildWatch();
  void syncBody(BodyState& b, float dt);
  bool bodyUnchanged(const BodyState& b, float dt) const;
  // The body's frame from its transform, worked out only when something needs it.
  struct LazyFrame {
    LazyFrame(const WorldImpl& w, const BodyState& b) : world(w), body(b) {}
    const WorldImpl& world;
    const BodyState& body;
    bool ready = false;
    btTransform frame, inverse;
    const btTransform& get() {
      if (!ready) {
        frame = world.bodyFrameFromTransform(body);
        inverse = frame.inverse();
        ready = true;
      }
      return frame;
    }
    const btTransform& inv() {
      get();
      return inverse;
    }
  };
  // Flags: the part moved within the body, its layer changed.
  int syncPart(BodyState& b, ColliderState& s, LazyFrame& frame, bool force);
  void applyPushes(BodyState& b, float dt);
  void applyJoint(SpringJoint& j, float dt);
  void writeBack();
  void rebuildRestingTree();
  void applySleeping();
  void wakeTouching();

  // contacts
  void gatherContacts();
  bool gatherPass(bool allowQuiet);  // false: quiet pairs got in the way of a regrouping
  // Puts current_ in pair order; false when two manifolds gave the same pair.
  bool sortPairs();
  void addPair(std::vector<PairEntry>& to, ColliderState* a, ColliderState* b, std::size_t begin, std::size_t end,
               bool quiet) const;
  void dropPairsOf(ColliderState* s, bool sendExits);
  void deliver(const Event& e);
  // Whether any live component there could act on a contact hook. The engine's own physics
  // components have none, so level geometry and plain props need no Collision built for them.
  bool objectListens(const GameObject& o, ListenCache& cache) const;
  bool sideListens(const Collider& c, const Rigidbody* rb) const;
  bool pairListens(const ColliderState* a, const ColliderState* b) const {
    return sideListens(*a->collider, a->attached) || sideListens(*b->collider, b->attached);
  }
  void deliverExitNow(const PairEntry& p);
  Vec3 velocityOf(const ColliderState* s) const;

  PhysicsWorld& owner_;
  Engine& engine_;
  PairFilter filter_;
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;  // boxSphere_ swapped
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<Solver> solver_;
  std::unique_ptr<DynamicsWorld> world_;

  std::vector<ColliderState*> colliders_;
  std::vector<BodyState*> bodies_;
  std::vector<JointState*> joints_;
  uint32_t layerMasks_[32];
  bool filtersDirty_ = false;
  bool aabbsStale_ = false;
  std::vector<Watch> watch_;
  bool watchDirty_ = true;  // colliders joined, left or changed between own object and compound part
  uint64_t attachments_ = 0;  // every attach and detach: a collider's body (and so its listeners) may differ
  // What the last gathering of contacts saw: while nothing was created and no collider changed
  // hands since, a pair nobody listened to still has nobody listening.
  uint64_t quietCreations_ = ~uint64_t(0), quietAttachments_ = ~uint64_t(0);
  bool stillQuiet_ = false;
  std::vector<ColliderState*> pendingReattach_;
  std::vector<ColliderState*> pendingAttach_;
  // States of colliders and bodies that left the world, reused when others join (a pooled
  // grenade switched off and on again), and the membership code's working lists.
  std::vector<std::unique_ptr<ColliderState>> spareColliders_;
  std::vector<std::unique_ptr<BodyState>> spareBodies_;
  std::vector<ColliderState*> placeScratch_, releaseScratch_;
  std::vector<Collider*> claimScratch_;
  std::vector<PairEntry> droppedScratch_;
  ColliderState* newColliderState();
  BodyState* newBodyState();
  void retire(ColliderState* s);
  void retire(BodyState* b);
  bool staticMoved_ = false;
  int restingTreeBuiltAt_ = 0;  // leaves in Bullet's tree of resting objects at its last top-down build
  bool tearingDown_ = false;
  Vec3 appliedGravity_;
  float sleepDelay_ = 2, sleepLinear_ = 0.1f, sleepAngular_ = 0.1f;  // as last applied

  // contacts, kept between steps so that steady steps do not allocate
  std::vector<RawContact> raw_, rawBefore_;
  std::vector<ManifoldSpan> spans_, spansBefore_;
  std::vector<PairEntry> current_, table_, sortedPairs_;
  std::vector<uint32_t> pairOrder_;  // last step's sorting permutation
  std::vector<Event> events_, enters_, stays_;
  std::size_t cursor_ = 0;
  bool dispatching_ = false;
  uint32_t stepIndex_ = 0;
  Collision hitA_, hitB_;
  const TypeInfo* quietTypes_[6];  // the physics components, which ignore contact hooks

  // query scratch
  std::vector<RawHit> scratchRaw_;
  std::vector<const ColliderState*> scratchFound_;
  std::vector<WalkEntry> scratchWalk_;
};

}  // namespace eng::physics_detail
