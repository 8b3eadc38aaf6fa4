#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace physics_detail {

namespace {

// Fractions this close count as the same distance; the earlier-created collider wins.
constexpr btScalar kTie = 1e-6f;
// A sweep that touches within this fraction of its start overlapped at the start.
constexpr btScalar kStartFraction = 1e-6f;
// How deep a point must be to count as starting inside (so that rays from a surface still hit).
constexpr btScalar kInsideTolerance = 1e-4f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void partAndTriangle(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, int& part, int& tri) {
  part = -1;
  tri = -1;
  if (!info) return;
  if (infoOf(o)->isBody) part = info->m_triangleIndex;
  else tri = info->m_triangleIndex;
}

// Keeps the closest hit, or every hit when asked to.
struct HitSink {
  std::vector<RawHit>* all = nullptr;
  RawHit best{nullptr, 2, {}, {}, -1};

  // Returns the fraction Bullet may still accept.
  btScalar add(const RawHit& h) {
    if (all) {
      all->push_back(h);
      return 1;
    }
    if (!best.s || h.fraction < best.fraction - kTie ||
        (h.fraction <= best.fraction + kTie && h.s->order < best.s->order))
      best = h;
    return std::min<btScalar>(1, best.fraction + kTie);
  }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  const WorldImpl& w;
  WorldImpl::QueryFilter f;
  btVector3 from, to;
  HitSink sink;

  RayCallback(const WorldImpl& world, WorldImpl::QueryFilter filter, const btVector3& a, const btVector3& b)
      : w(world), f(filter), from(a), to(b) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    return w.acceptsObject(static_cast<const btCollisionObject*>(p->m_clientObject), f);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int part, tri;
    partAndTriangle(r.m_collisionObject, r.m_localShapeInfo, part, tri);
    const ColliderState* s = w.resolve(r.m_collisionObject, part);
    if (!s || !WorldImpl::acceptsCollider(s, f) || WorldImpl::pointInside(s, from)) return m_closestHitFraction;
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = sink.add({s, r.m_hitFraction, from.lerp(to, r.m_hitFraction), n, tri});
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// Whether a sweep met a mesh triangle from behind (meshes are one-sided, as for rays).
bool backFace(const ColliderState* s, int tri, const btVector3& dir) {
  if (!s->mesh || tri < 0 || std::size_t(tri) * 3 + 2 >= s->mesh->indices.size()) return false;
  const std::vector<btVector3>& v = s->mesh->vertices;
  const int* idx = &s->mesh->indices[std::size_t(tri) * 3];
  const btVector3 n = (v[idx[1]] - v[idx[0]]).cross(v[idx[2]] - v[idx[0]]);
  return (s->object->getWorldTransform().getBasis() * n).dot(dir) >= 0;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const WorldImpl& w;
  WorldImpl::QueryFilter f;
  btVector3 dir;
  HitSink sink;

  SweepCallback(const WorldImpl& world, WorldImpl::QueryFilter filter, const btVector3& d) : w(world), f(filter), dir(d) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return w.acceptsObject(static_cast<const btCollisionObject*>(p->m_clientObject), f);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int part, tri;
    partAndTriangle(r.m_hitCollisionObject, r.m_localShapeInfo, part, tri);
    const ColliderState* s = w.resolve(r.m_hitCollisionObject, part);
    if (!s || !WorldImpl::acceptsCollider(s, f) || r.m_hitFraction <= kStartFraction || backFace(s, tri, dir))
      return m_closestHitFraction;
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = sink.add({s, r.m_hitFraction, r.m_hitPointLocal, n, tri});
    return m_closestHitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const WorldImpl& w;
  WorldImpl::QueryFilter f;
  const btCollisionObject* self;
  std::vector<const ColliderState*>& found;
  bool firstOnly;
  bool done = false;

  OverlapCallback(const WorldImpl& world, WorldImpl::QueryFilter filter, const btCollisionObject* me,
                  std::vector<const ColliderState*>& out, bool first)
      : w(world), f(filter), self(me), found(out), firstOnly(first) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return !done && w.acceptsObject(static_cast<const btCollisionObject*>(p->m_clientObject), f);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (done || cp.getDistance() > 0) return 0;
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
  CapsuleQuery(Vec3 p1, Vec3 p2, float radius)
      : shape(std::max(radius, 1e-4f), distance(p1, p2)),
        at(physics_detail::bt(fromToRotation(Vec3::up(), p2 - p1)), physics_detail::bt((p1 + p2) * 0.5f)) {}
};

}  // namespace

bool WorldImpl::acceptsCollider(const ColliderState* s, const QueryFilter& f) {
  if (s->trigger && !f.triggers) return false;
  return (f.mask >> (s->collider->gameObject().layer() & 31)) & 1u;
}

bool WorldImpl::acceptsObject(const btCollisionObject* o, const QueryFilter& f) const {
  const Info* i = infoOf(o);
  if (!i) return false;
  if (!i->isBody) return acceptsCollider(static_cast<const ColliderState*>(i), f);
  for (const ColliderState* s : static_cast<const BodyState*>(i)->parts)
    if (acceptsCollider(s, f)) return true;
  return false;
}

btTransform WorldImpl::worldFrame(const ColliderState* s) {
  if (s->body) return s->body->body->getWorldTransform() * s->local;
  return s->object->getWorldTransform();
}

bool WorldImpl::pointInside(const ColliderState* s, const btVector3& p) {
  const btCollisionShape* shape = s->shape.get();
  if (!shape) return false;
  const btVector3 l = worldFrame(s).invXform(p);
  const btScalar tol = kInsideTolerance;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 he = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(l.x()) < he.x() - tol && std::fabs(l.y()) < he.y() - tol && std::fabs(l.z()) < he.z() - tol;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius() - tol;
      return r > 0 && l.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(shape);
      const int up = c->getUpAxis();
      btVector3 q(0, 0, 0);
      q[up] = std::clamp(l[up], -c->getHalfHeight(), c->getHalfHeight());
      const btScalar r = c->getRadius() - tol;
      return r > 0 && (l - q).length2() < r * r;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      const btConvexPolyhedron* poly = static_cast<const btConvexHullShape*>(shape)->getConvexPolyhedron();
      if (!poly || poly->m_faces.size() == 0) return false;
      for (int i = 0; i < poly->m_faces.size(); ++i) {
        const btFace& face = poly->m_faces[i];
        const btVector3 n(face.m_plane[0], face.m_plane[1], face.m_plane[2]);
        if (n.dot(l) + face.m_plane[3] > -tol) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

float WorldImpl::rayLengthLimit(Vec3 origin, float maxDistance) const {
  // Long rays lose precision in Bullet's hit fractions: never reach past the world's box.
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  bool any = false;
  for (const btDbvt& set : broadphase_->m_sets)
    if (const btDbvtNode* root = set.m_root) {
      if (!any) {
        lo = root->volume.Mins();
        hi = root->volume.Maxs();
        any = true;
      } else {
        lo.setMin(root->volume.Mins());
        hi.setMax(root->volume.Maxs());
      }
    }
  if (!any) return 0;
  const btVector3 o = bt(origin);
  const btVector3 far((std::max)(std::fabs(lo.x() - o.x()), std::fabs(hi.x() - o.x())),
                      (std::max)(std::fabs(lo.y() - o.y()), std::fabs(hi.y() - o.y())),
                      (std::max)(std::fabs(lo.z() - o.z()), std::fabs(hi.z() - o.z())));
  return std::min(maxDistance, float(far.length()) + 1.0f);
}

void WorldImpl::fillHit(RaycastHit& h, const ColliderState* s, const btVector3& point, const btVector3& normal,
                        float dist, int triangle) const {
  h.collider = s->collider;
  h.object = &s->collider->gameObject();
  h.rigidbody = s->attached;
  h.point = vec(point);
  const btScalar len2 = normal.length2();
  h.normal = len2 > 0 ? vec(normal / std::sqrt(len2)) : Vec3();
  h.distance = dist;
  h.triangleIndex = triangle;
}

namespace {
// One hit per collider (its nearest), nearest first, ties by creation order.
void finishAll(std::vector<RawHit>& raw, const WorldImpl& w, float length, std::vector<RaycastHit>& out) {
  std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) {
    return a.s->order != b.s->order ? a.s->order < b.s->order : a.fraction < b.fraction;
  });
  raw.erase(std::unique(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.s == b.s; }), raw.end());
  std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.s->order < b.s->order;
  });
  for (const RawHit& h : raw) {
    RaycastHit hit;
    w.fillHit(hit, h.s, h.point, h.normal, float(h.fraction) * length, h.triangle);
    out.push_back(hit);
  }
}
}  // namespace

bool WorldImpl::ray(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit* hit,
                    std::vector<RaycastHit>* all) {
  if (all) all->clear();
  const Vec3 d = dir.normalized();
  if (d == Vec3() || !(maxDistance > 0) || !finite(origin) || !finite(d)) return false;
  flushPending();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  const float length = rayLengthLimit(origin, maxDistance);
  if (!(length > 0)) return false;
  const btVector3 from = bt(origin), to = bt(origin + d * length);
  RayCallback cb(*this, f, from, to);
  scratchRaw_.clear();
  if (all) cb.sink.all = &scratchRaw_;
  world_->rayTest(from, to, cb);
  if (all) {
    finishAll(scratchRaw_, *this, length, *all);
    return !all->empty();
  }
  if (!cb.sink.best.s) return false;
  if (hit) fillHit(*hit, cb.sink.best.s, cb.sink.best.point, cb.sink.best.normal, float(cb.sink.best.fraction) * length,
                   cb.sink.best.triangle);
  return true;
}

bool WorldImpl::sweep(const btConvexShape& shape, const btTransform& start, Vec3 dir, float maxDistance,
                      const QueryFilter& f, RaycastHit* hit, std::vector<RaycastHit>* all) {
  if (all) all->clear();
  const Vec3 d = dir.normalized();
  const Vec3 origin = vec(start.getOrigin());
  if (d == Vec3() || !(maxDistance > 0) || !finite(origin) || !finite(d)) return false;
  flushPending();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  const float reach = float((hi - lo).length());
  const float length = std::min(maxDistance, rayLengthLimit(origin, kInfinity) + reach);
  if (!(length > 0)) return false;
  const btTransform end(start.getBasis(), start.getOrigin() + bt(d * length));
  SweepCallback cb(*this, f, bt(d));
  scratchRaw_.clear();
  if (all) cb.sink.all = &scratchRaw_;
  world_->convexSweepTest(&shape, start, end, cb, 0);
  if (all) {
    finishAll(scratchRaw_, *this, length, *all);
    return !all->empty();
  }
  if (!cb.sink.best.s) return false;
  if (hit) fillHit(*hit, cb.sink.best.s, cb.sink.best.point, cb.sink.best.normal, float(cb.sink.best.fraction) * length,
                   cb.sink.best.triangle);
  return true;
}

int WorldImpl::overlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f, std::vector<Collider*>* out,
                       bool firstOnly) {
  if (out) out->clear();
  if (!finite(vec(at.getOrigin()))) return 0;
  flushPending();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(at);
  std::vector<const ColliderState*>& found = scratchFound_;
  found.clear();
  OverlapCallback cb(*this, f, &probe, found, firstOnly);
  world_->contactTest(&probe, cb);
  std::sort(found.begin(), found.end(), [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
  if (out)
    for (const ColliderState* s : found) out->push_back(s->collider);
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
  const float len = distance(start, end);
  return impl_->ray(start, end - start, len, impl_->filterFor(layerMask, triggers), &hit, nullptr);
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, uint32_t layerMask, QueryTriggers triggers) {
  const float len = distance(start, end);
  return impl_->ray(start, end - start, len, impl_->filterFor(layerMask, triggers), nullptr, nullptr);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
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
  out.clear();
  if (!(radius >= 0)) return 0;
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
  if (!(radius >= 0)) return false;
  physics_detail::CapsuleQuery q(point1, point2, radius);
  return impl_->overlap(q.shape, q.at, impl_->filterFor(layerMask, triggers), nullptr, true) > 0;
}

}  // namespace eng
