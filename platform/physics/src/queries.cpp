/*
 * Finds colliders along a ray, along a swept sphere or capsule, or touching a placed shape. The
 * public calls at the end turn the layer mask and trigger choice into a filter and hand over to
 * ray, sweep or overlap, which bring Bullet up to date before looking. Rays and sweeps walk the
 * broadphase front to back with a visitor whose sink shortens the search as closer hits arrive,
 * while overlaps go through Bullet's contact test. Raw hits point at collider states and become
 * public results at the end. The scratch lists belong to the world and are reused, so one query
 * must finish before the next begins.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/src/internal.h"
#include "platform/physics/src/ray_shapes.h"
#include "platform/physics/src/tree_walk.h"

namespace eng {

namespace physics_detail {

namespace {

// Hits this close count as the same distance (metres); the earlier-created collider wins.
constexpr float kTie = 1e-5f;
// A sweep that touches within this distance of its start overlapped at the start.
constexpr float kStartDistance = 1e-4f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Keeps the closest hit, or every hit when asked to. limit is how far the walk still looks.
struct HitSink {
  // When set, add stores each hit and leaves limit alone, so the walk covers the full distance.
  std::vector<RawHit>* all = nullptr;
  // A null collider here means nothing has been hit yet; callers test that, not the distance.
  RawHit best{nullptr, kInfinity, {}, {}, -1};
  float limit;

  explicit HitSink(float maxDistance) : limit(maxDistance) {}
  void add(const RawHit& h) {
    if (all) {
      all->push_back(h);
      return;
    }
    // With a best hit at 2.0 of order 7, a hit at 2.000005 of order 3 replaces it: the distances
    // are within kTie, and the lower order wins.
    if (!best.s || h.distance < best.distance - kTie ||
        (h.distance <= best.distance + kTie && h.s->order < best.s->order))
      best = h;
    // The limit stays kTie beyond the best hit, so a tied collider further on is still reached and
    // can win by its order. Taking the minimum means it never grows.
    limit = std::min(limit, best.distance + kTie);
  }
};

// Bullet's narrowphase for the shapes without an exact test (meshes and convex hulls), on one
// shape: keeps the nearest hit on the segment it is given.
struct NarrowRay : btCollisionWorld::RayResultCallback {
  // The callback's normal is in world space. The basis is a reference, so the frame it comes from
  // must outlive the callback.
  btVector3 normal;
  int triangle = -1;
  const btMatrix3x3& basis;

  explicit NarrowRay(const btMatrix3x3& b) : basis(b) {
    // Mesh triangles are one-sided: a ray reaching one from behind passes through.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    m_closestHitFraction = 1;
  }
  // Fractions run from 0 to 1 along the segment. The returned value tells Bullet how much of it is
  // still worth searching.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = normalInWorld ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
    // Convex shapes come without shape info and so report triangle -1.
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // hasHit() looks at this pointer, so without it a recorded hit would count as a miss.
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// A ray cast: the walk's visitor, testing each collider of each object it reaches.
struct RayQuery {
  // Held by reference: the filter must live as long as the walk.
  const WorldImpl::QueryFilter& f;
  btVector3 from, dir;
  HitSink sink;

  RayQuery(const WorldImpl::QueryFilter& filter, const btVector3& a, const btVector3& d, float maxDistance)
      : f(filter), from(a), dir(d), sink(maxDistance) {}

  // The isBody flag decides which type the Info is cast to. Compound parts are tested one by one
  // in their own frames, not through the compound shape, so a hit names its collider directly. A
  // body without parts yields nothing.
  void operator()(const btCollisionObject* o, float, float leave) {
    const Info* i = infoOf(o);
    if (!i) return;
    if (!i->isBody) {
      collider(static_cast<const ColliderState*>(i), o, o->getWorldTransform(), leave);
      return;
    }
    const auto* b = static_cast<const BodyState*>(i);
    // A direct body's shape sits right in the body's transform, so no part offset is applied.
    if (b->direct) {
      collider(b->parts[0], o, o->getWorldTransform(), leave);
      return;
    }
    for (const ColliderState* s : b->parts) collider(s, o, o->getWorldTransform() * s->local, leave);
  }

  // Tries the exact ray test first and falls back to Bullet's narrowphase for shapes it does not
  // cover. The frame is the collider's own placement in the world, and leave is the distance at
  // which the ray leaves the object's box.
  void collider(const ColliderState* s, const btCollisionObject* o, const btTransform& frame, float leave) {
    if (!WorldImpl::acceptsCollider(s, f) || !s->shape) return;
    float distance;
    btVector3 normal;
    switch (rayPrimitive(*s->shape, frame, from, dir, sink.limit, distance, normal)) {
      case ExactRay::Hit: sink.add({s, distance, from + dir * distance, normal, -1}); return;
      case ExactRay::Miss: return;
      case ExactRay::NotPrimitive: break;
    }
    // A ray that starts inside a convex hull does not hit that hull. Meshes have no inside, so
    // their triangles are still tested.
    if (WorldImpl::pointInside(s, from)) return;
    // The segment ends where the object's box ends, or at the nearest hit so far.
    const float length = std::min(sink.limit, leave);
    // Nothing is left to test when the ray leaves the box at or before its start.
    if (!(length > 0)) return;
    NarrowRay cb(frame.getBasis());
    const btTransform start(btMatrix3x3::getIdentity(), from), end(btMatrix3x3::getIdentity(), from + dir * length);
    btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(o), s->shape.get(), frame, cb);
    if (!cb.hasHit()) return;
    // The fraction is of the shortened segment, not of the whole ray: 0.25 on a length of 8 is a
    // distance of 2.
    const float d = float(cb.m_closestHitFraction) * length;
    sink.add({s, d, from + dir * d, cb.normal, cb.triangle});
  }
};

// Bullet's one triangle index means two things here: the child in a body's compound, or the
// triangle of a collider with its own object. At most one output is set, and -1 stands for none.
// The object must have an Info.
void partAndTriangle(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, int& part, int& tri) {
  part = -1;
  tri = -1;
  if (!info) return;
  if (infoOf(o)->isBody) part = info->m_triangleIndex;
  else tri = info->m_triangleIndex;
}

// Whether a sweep met a mesh triangle from behind (meshes are one-sided, as for rays).
bool backFace(const ColliderState* s, int tri, const btVector3& dir) {
  // Three indices make a triangle, so triangle 4 uses entries 12 to 14. Without a mesh or with an
  // index out of range, the hit counts as a front one.
  if (!s->mesh || tri < 0 || std::size_t(tri) * 3 + 2 >= s->mesh->indices.size()) return false;
  const std::vector<btVector3>& v = s->mesh->vertices;
  const int* idx = &s->mesh->indices[std::size_t(tri) * 3];
  const btVector3 n = (v[idx[1]] - v[idx[0]]).cross(v[idx[2]] - v[idx[0]]);
  // A triangle index comes only from colliders with their own object, so that object's transform
  // is the right one. Only the sign matters, so the normal stays unnormalised; a triangle edge-on
  // to the sweep counts as a back face.
  return (s->object->getWorldTransform().getBasis() * n).dot(dir) >= 0;
}

// One object's part of a sweep, on a segment cut to the object's box and the nearest hit so far.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl& w;
  const WorldImpl::QueryFilter& f;
  const btVector3& dir;
  HitSink& sink;
  // Length of the segment given to Bullet, which turns its hit fractions into distances and back.
  float length;

  SweepCallback(const WorldImpl& world, const WorldImpl::QueryFilter& filter, const btVector3& d, HitSink& s, float len)
      : w(world), f(filter), dir(d), sink(s), length(len) {
    m_closestHitFraction = 1;
  }
  // Returning the fraction unchanged drops a hit without shortening the search, so a further
  // triangle or part of the same object can still be found.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int part, tri;
    partAndTriangle(r.m_hitCollisionObject, r.m_localShapeInfo, part, tri);
    const ColliderState* s = w.resolve(r.m_hitCollisionObject, part);
    const float distance = float(r.m_hitFraction) * length;
    // The filter is asked again here because the object passes as soon as one of its parts does,
    // and this hit may be on another part.
    if (!s || !WorldImpl::acceptsCollider(s, f) || distance <= kStartDistance || backFace(s, tri, dir))
      return m_closestHitFraction;
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The point is used as a world position as it comes, whatever the field's name says; only the
    // normal may need turning.
    sink.add({s, distance, r.m_hitPointLocal, n, tri});
    // With a length of 8 and a best hit at 2, the fraction drops to just over 0.25, which leaves
    // room for ties. When collecting every hit the limit does not shrink, so the fraction stays 1.
    m_closestHitFraction = std::min<btScalar>(1, sink.limit / length);
    return m_closestHitFraction;
  }
};

// A sphere or capsule cast: the walk's visitor, handing each object it reaches to Bullet.
struct SweepQuery {
  const WorldImpl& w;
  const WorldImpl::QueryFilter& f;
  const btConvexShape& shape;
  const btTransform& start;
  btVector3 dir;
  // Each object's callback shares this sink, so a hit on one object shortens the sweep against the
  // next.
  HitSink sink;

  void operator()(const btCollisionObject* o, float, float leave) {
    // Also turns away objects without an Info, which the callback relies on.
    if (!w.acceptsObject(o, f)) return;
    const float length = std::min(sink.limit, leave);
    if (!(length > 0)) return;
    const btTransform end(start.getBasis(), start.getOrigin() + dir * length);
    SweepCallback cb(w, f, dir, sink, length);
    btCollisionWorld::objectQuerySingle(&shape, start, end, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                        o->getWorldTransform(), cb, 0);
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const WorldImpl& w;
  WorldImpl::QueryFilter f;
  const btCollisionObject* self;
  // Gathers each touched collider once, however many contact points it has.
  std::vector<const ColliderState*>& found;
  bool firstOnly;
  bool done = false;

  OverlapCallback(const WorldImpl& world, WorldImpl::QueryFilter filter, const btCollisionObject* me,
                  std::vector<const ColliderState*>& out, bool first)
      : w(world), f(filter), self(me), found(out), firstOnly(first) {}
  // Once a first-only search has its answer, the remaining objects are skipped before their
  // narrowphase runs.
  bool needsCollision(btBroadphaseProxy* p) const override {
    return !done && w.acceptsObject(static_cast<const btCollisionObject*>(p->m_clientObject), f);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are merely near, with a positive distance. Exact touching,
    // at 0, counts as overlap.
    if (done || cp.getDistance() > 0) return 0;
    // The probe can come as either object of the pair, and the child index must be taken from the
    // other one's side.
    const bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const Info* info = infoOf(other);
    if (!info) return 0;
    const ColliderState* s = w.resolve(other, info->isBody ? (selfFirst ? index1 : index0) : -1);
    if (!s || !WorldImpl::acceptsCollider(s, f)) return 0;
    if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    if (firstOnly) done = true;
    return 0;
  }
};

// A capsule shape and its placement from the centres of its two end spheres.
struct CapsuleQuery {
  btCapsuleShape shape;
  btTransform at;
  // Bullet's capsule runs along Y, its height measured between the sphere centres. Points (0,0,0)
  // and (0,2,0) with radius 0.5 give height 2 centred at (0,1,0), 3 long from end to end. The
  // floor keeps a zero or negative radius from making a degenerate shape.
  CapsuleQuery(Vec3 p1, Vec3 p2, float radius)
      : shape(std::max(radius, 1e-4f), distance(p1, p2)),
        at(physics_detail::bt(fromToRotation(Vec3::up(), p2 - p1)), physics_detail::bt((p1 + p2) * 0.5f)) {}
};

}  // namespace

// The layer is read from the game object, not from the copy in Info, so a layer change counts at
// once. A mask of 4 accepts layer 2; the & 31 keeps the shift within the mask's 32 bits.
bool WorldImpl::acceptsCollider(const ColliderState* s, const QueryFilter& f) {
  if (s->trigger && !f.triggers) return false;
  return (f.mask >> (s->collider->gameObject().layer() & 31)) & 1u;
}

// True for a body as soon as one part passes, so whoever gets a hit on it must still check the
// part that was hit.
bool WorldImpl::acceptsObject(const btCollisionObject* o, const QueryFilter& f) const {
  const Info* i = infoOf(o);
  if (!i) return false;
  if (!i->isBody) return acceptsCollider(static_cast<const ColliderState*>(i), f);
  for (const ColliderState* s : static_cast<const BodyState*>(i)->parts)
    if (acceptsCollider(s, f)) return true;
  return false;
}

// The collider must already be placed in Bullet, as a body's part or with an object of its own;
// neither pointer is checked.
btTransform WorldImpl::worldFrame(const ColliderState* s) {
  if (s->body) return s->body->body->getWorldTransform() * s->local;
  return s->object->getWorldTransform();
}

// Inside means deeper than the tolerance, so a point on the surface is outside and a ray starting
// there can still hit.
bool WorldImpl::pointInside(const ColliderState* s, const btVector3& p) {
  const btCollisionShape* shape = s->shape.get();
  if (!shape) return false;
  const btVector3 l = worldFrame(s).invXform(p);
  const btScalar tol = btScalar(kInsideTolerance);
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 he = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(l.x()) < he.x() - tol && std::fabs(l.y()) < he.y() - tol && std::fabs(l.z()) < he.z() - tol;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      // A radius smaller than the tolerance goes negative, and its square would look like a real
      // radius; hence the r > 0 test.
      const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius() - tol;
      return r > 0 && l.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(shape);
      const int up = c->getUpAxis();
      btVector3 q(0, 0, 0);
      // Nearest point on the segment between the end-sphere centres: with a half height of 1, a
      // point at 1.3 along the axis is measured from 1, one at 0.4 from 0.4.
      q[up] = std::clamp(l[up], -c->getHalfHeight(), c->getHalfHeight());
      const btScalar r = c->getRadius() - tol;
      return r > 0 && (l - q).length2() < r * r;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      // The polyhedron exists only for hulls whose polyhedral features were initialised; for
      // others the point counts as outside.
      const btConvexPolyhedron* poly = static_cast<const btConvexHullShape*>(shape)->getConvexPolyhedron();
      if (!poly || poly->m_faces.size() == 0) return false;
      for (int i = 0; i < poly->m_faces.size(); ++i) {
        const btFace& face = poly->m_faces[i];
        const btVector3 n(face.m_plane[0], face.m_plane[1], face.m_plane[2]);
        // The plane value is the signed distance from the face, negative inside. One face without
        // enough depth settles it.
        if (n.dot(l) + face.m_plane[3] > -tol) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// Pending colliders go in first, so a box refresh that follows covers them too. The flag spares
// later queries the refresh until something sets it again.
void WorldImpl::prepareQuery() {
  flushPending();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
}

void WorldImpl::fillHit(RaycastHit& h, const ColliderState* s, const btVector3& point, const btVector3& normal,
                        float dist, int triangle) const {
  h.collider = s->collider;
  h.object = &s->collider->gameObject();
  h.rigidbody = s->attached;
  h.point = vec(point);
  const btScalar len2 = normal.length2();
  // A zero normal stays zero instead of being divided by its length.
  h.normal = len2 > 0 ? vec(normal / std::sqrt(len2)) : Vec3();
  h.distance = dist;
  h.triangleIndex = triangle;
}

namespace {
// One hit per collider (its nearest), nearest first, ties by creation order.
void finishAll(std::vector<RawHit>& raw, const WorldImpl& w, std::vector<RaycastHit>& out) {
  // Sorting by collider, then distance, puts a collider's hits side by side with the nearest
  // first, which is the one unique keeps. Mesh hits at 3 and 5 and a box at 4 end up as mesh 3,
  // box 4.
  std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) {
    return a.s->order != b.s->order ? a.s->order < b.s->order : a.distance < b.distance;
  });
  raw.erase(std::unique(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.s == b.s; }), raw.end());
  // Distances are compared exactly here: a tolerance would not give std::sort a consistent order.
  std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.s->order < b.s->order;
  });
  for (const RawHit& h : raw) {
    RaycastHit hit;
    w.fillHit(hit, h.s, h.point, h.normal, h.distance, h.triangle);
    out.push_back(hit);
  }
}
}  // namespace

bool WorldImpl::ray(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit* hit,
                    std::vector<RaycastHit>* all) {
  // Cleared before the early return, so a rejected query leaves an empty list; raycastAll counts
  // on that for its result.
  if (all) all->clear();
  const Vec3 d = dir.normalized();
  // Written as a negation so that a NaN distance is refused along with zero and negative ones. An
  // infinite distance is allowed, as the narrowphase segment is cut at each object's box.
  if (d == Vec3() || !(maxDistance > 0) || !finite(origin) || !finite(d)) return false;
  prepareQuery();
  const btVector3 from = bt(origin), direction = bt(d);
  RayQuery q(f, from, direction, maxDistance);
  scratchRaw_.clear();
  if (all) q.sink.all = &scratchRaw_;
  // A ray has no thickness, so the boxes it meets are not grown.
  const btVector3 zero(0, 0, 0);
  walkFrontToBack(*broadphase_, WalkRay(from, direction, zero, zero), q.sink.limit, scratchWalk_, q);
  if (all) {
    finishAll(scratchRaw_, *this, *all);
    return !all->empty();
  }
  // On a miss the caller's hit is left as it was.
  if (!q.sink.best.s) return false;
  if (hit) fillHit(*hit, q.sink.best.s, q.sink.best.point, q.sink.best.normal, q.sink.best.distance, q.sink.best.triangle);
  return true;
}

bool WorldImpl::sweep(const btConvexShape& shape, const btTransform& start, Vec3 dir, float maxDistance,
                      const QueryFilter& f, RaycastHit* hit, std::vector<RaycastHit>* all) {
  if (all) all->clear();
  const Vec3 d = dir.normalized();
  if (d == Vec3() || !(maxDistance > 0) || !finite(vec(start.getOrigin())) || !finite(d)) return false;
  prepareQuery();
  // The shape's own box around its centre grows every box the walk meets.
  btVector3 lo, hi;
  // Taken with the rotation but no position, so the corners are offsets from the centre: -0.5 to
  // 0.5 on each axis for a sphere of radius 0.5.
  shape.getAabb(btTransform(start.getBasis()), lo, hi);
  // Filled by position, so the order must match the fields of SweepQuery.
  SweepQuery q{*this, f, shape, start, bt(d), HitSink(maxDistance)};
  scratchRaw_.clear();
  if (all) q.sink.all = &scratchRaw_;
  walkFrontToBack(*broadphase_, WalkRay(start.getOrigin(), q.dir, lo, hi), q.sink.limit, scratchWalk_, q);
  if (all) {
    finishAll(scratchRaw_, *this, *all);
    return !all->empty();
  }
  if (!q.sink.best.s) return false;
  if (hit) fillHit(*hit, q.sink.best.s, q.sink.best.point, q.sink.best.normal, q.sink.best.distance, q.sink.best.triangle);
  return true;
}

int WorldImpl::overlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f, std::vector<Collider*>* out,
                       bool firstOnly) {
  if (out) out->clear();
  if (!finite(vec(at.getOrigin()))) return 0;
  prepareQuery();
  // The probe lives on the stack and is never added to the world; it borrows the caller's shape
  // for this one test.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(at);
  std::vector<const ColliderState*>& found = scratchFound_;
  found.clear();
  OverlapCallback cb(*this, f, &probe, found, firstOnly);
  world_->contactTest(&probe, cb);
  // Bullet's reporting order is no promise to callers; creation order is stable.
  std::sort(found.begin(), found.end(), [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
  if (out)
    for (const ColliderState* s : found) out->push_back(s->collider);
  // With firstOnly the count is 0 or 1, enough for the check calls.
  return int(found.size());
}

}  // namespace physics_detail

// --- the public queries ----------------------------------------------------------------------

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
  return impl_->ray(origin, direction, maxDistance, impl_->filterFor(layerMask, triggers), &hit, nullptr);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  return impl_->ray(origin, direction, maxDistance, impl_->filterFor(layerMask, triggers), nullptr, nullptr);
}

int PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers) {
  impl_->ray(origin, direction, maxDistance, impl_->filterFor(layerMask, triggers), nullptr, &out);
  return int(out.size());
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
  // The direction is normalised in ray, so the length has to be passed as the distance. Equal end
  // points give length 0 and no hit.
  const float len = distance(start, end);
  return impl_->ray(start, end - start, len, impl_->filterFor(layerMask, triggers), &hit, nullptr);
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, uint32_t layerMask, QueryTriggers triggers) {
  const float len = distance(start, end);
  return impl_->ray(start, end - start, len, impl_->filterFor(layerMask, triggers), nullptr, nullptr);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
  // A zero, negative or NaN radius becomes a plain ray.
  if (!(radius > 0)) return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
  btSphereShape sphere(radius);
  return impl_->sweep(sphere, physics_detail::pose(origin, Quat::identity()), direction, maxDistance,
                      impl_->filterFor(layerMask, triggers), &hit, nullptr);
}

int PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction, std::vector<RaycastHit>& out,
                                float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  if (!(radius > 0)) return raycastAll(origin, direction, out, maxDistance, layerMask, triggers);
  btSphereShape sphere(radius);
  impl_->sweep(sphere, physics_detail::pose(origin, Quat::identity()), direction, maxDistance,
               impl_->filterFor(layerMask, triggers), nullptr, &out);
  return int(out.size());
}

bool PhysicsWorld::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                               float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  // No ray fallback here: a radius of zero or less is raised to a tiny one by CapsuleQuery.
  physics_detail::CapsuleQuery q(point1, point2, radius);
  return impl_->sweep(q.shape, q.at, direction, maxDistance, impl_->filterFor(layerMask, triggers), &hit, nullptr);
}

int PhysicsWorld::capsuleCastAll(Vec3 point1, Vec3 point2, float radius, Vec3 direction, std::vector<RaycastHit>& out,
                                 float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  physics_detail::CapsuleQuery q(point1, point2, radius);
  impl_->sweep(q.shape, q.at, direction, maxDistance, impl_->filterFor(layerMask, triggers), nullptr, &out);
  return int(out.size());
}

int PhysicsWorld::overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                QueryTriggers triggers) {
  // Cleared before the radius test, so a refused radius does not leave old results behind.
  out.clear();
  if (!(radius >= 0)) return 0;
  // Radius zero is accepted and works as a test of a point, with a tiny sphere.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return impl_->overlap(sphere, physics_detail::pose(centre, Quat::identity()), impl_->filterFor(layerMask, triggers),
                        &out, false);
}

bool PhysicsWorld::checkSphere(Vec3 centre, float radius, uint32_t layerMask, QueryTriggers triggers) {
  if (!(radius >= 0)) return false;
  btSphereShape sphere(std::max(radius, 1e-4f));
  return impl_->overlap(sphere, physics_detail::pose(centre, Quat::identity()), impl_->filterFor(layerMask, triggers),
                        nullptr, true) > 0;
}

bool PhysicsWorld::checkCapsule(Vec3 point1, Vec3 point2, float radius, uint32_t layerMask, QueryTriggers triggers) {
  // Needed before building the capsule, which would raise a negative radius to the tiny minimum
  // and test with that.
  if (!(radius >= 0)) return false;
  physics_detail::CapsuleQuery q(point1, point2, radius);
  return impl_->overlap(q.shape, q.at, impl_->filterFor(layerMask, triggers), nullptr, true) > 0;
}

}  // namespace eng
