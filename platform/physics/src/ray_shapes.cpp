#include "platform/physics/src/ray_shapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace eng::physics_detail {

namespace {

double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 add(const D3& a, const D3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 mul(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Below this a direction component counts as parallel to the slab.
constexpr double kParallel = 1e-12;

// The skin rule shared by every shape: a start inside the skin hits at 0 when heading inwards.
bool skinHit(const ShapeRay& ray, const D3& outward, ShapeHit& hit) {
  if (dot(ray.direction, outward) >= 0) return false;
  hit.distance = 0;
  hit.normal = outward;
  return true;
}

// Where the ray enters a sphere of radius r around centre, the ray starting outside it.
// The closest approach is measured directly (not as b^2 - c) so that grazing rays stay exact.
bool entersSphere(const D3& origin, const D3& dir, const D3& centre, double r, double& t) {
  const D3 m = sub(origin, centre);
  const double b = dot(m, dir);
  if (b >= 0) return false;  // heading away
  const double a = dot(dir, dir);
  const D3 q = sub(m, mul(dir, b / a));  // from the centre to the closest approach
  const double miss2 = r * r - dot(q, q);
  if (miss2 < 0) return false;
  t = (-b - std::sqrt(a * miss2)) / a;
  return true;
}

}  // namespace

bool rayBox(const ShapeRay& ray, const D3& h, double maxDistance, ShapeHit& hit) {
  const D3& o = ray.origin;
  const D3& d = ray.direction;
  // Depth past each face pair: all negative inside.
  int nearest = 0;
  double depth = -INFINITY;
  bool outside = false;
  for (int i = 0; i < 3; ++i) {
    const double q = std::fabs(o[i]) - h[i];
    if (q > 0) outside = true;
    if (q > depth) {
      depth = q;
      nearest = i;
    }
  }
  if (!outside) {
    if (depth < -kInsideTolerance) return false;
    D3 n;
    n[nearest] = o[nearest] < 0 ? -1 : 1;
    return skinHit(ray, n, hit);
  }
  double tNear = -INFINITY, tFar = INFINITY;
  int axis = -1;  // the face pair entered last: the one hit
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kParallel) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
    }
    tFar = std::min(tFar, t2);
  }
  // Starting outside, a box ahead is entered at tNear >= 0; one behind has tFar < 0.
  if (axis < 0 || tNear > tFar || tNear < 0 || tNear > maxDistance) return false;
  hit.distance = tNear;
  hit.normal = D3();
  hit.normal[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

bool raySphere(const ShapeRay& ray, double r, double maxDistance, ShapeHit& hit) {
  const double len = std::sqrt(dot(ray.origin, ray.origin));
  if (len <= r) {
    if (len < r - kInsideTolerance || len == 0) return false;
    return skinHit(ray, mul(ray.origin, 1 / len), hit);
  }
  double t;
  if (!entersSphere(ray.origin, ray.direction, D3(), r, t) || t > maxDistance) return false;
  hit.distance = t;
  hit.normal = mul(add(ray.origin, mul(ray.direction, t)), 1 / r);
  return true;
}

bool rayCapsule(const ShapeRay& ray, double r, double hh, int axis, double maxDistance, ShapeHit& hit) {
  const D3& o = ray.origin;
  const D3& d = ray.direction;
  D3 spine;  // the closest point of the segment between the end-sphere centres
  spine[axis] = std::clamp(o[axis], -hh, hh);
  const D3 v = sub(o, spine);
  const double len = std::sqrt(dot(v, v));
  if (len <= r) {
    if (len < r - kInsideTolerance || len == 0) return false;
    return skinHit(ray, mul(v, 1 / len), hit);
  }
  // The capsule is convex and the start is outside every part of it: the first entry into the
  // straight part or either end sphere is the answer.
  double best = maxDistance;
  bool found = false;
  D3 normal;
  D3 o2 = o, d2 = d;  // the ray seen across the axis
  o2[axis] = 0;
  d2[axis] = 0;
  const double a = dot(d2, d2);
  const double b = dot(o2, d2);
  if (a > kParallel * kParallel && b < 0 && dot(o2, o2) > r * r) {
    const D3 q = sub(o2, mul(d2, b / a));
    const double miss2 = r * r - dot(q, q);
    if (miss2 >= 0) {
      const double t = (-b - std::sqrt(a * miss2)) / a;
      const double along = o[axis] + d[axis] * t;
      if (along >= -hh && along <= hh && t <= best) {
        best = t;
        found = true;
        normal = mul(add(o2, mul(d2, t)), 1 / r);
      }
    }
  }
  for (double end : {-hh, hh}) {
    D3 c;
    c[axis] = end;
    double t;
    if (entersSphere(o, d, c, r, t) && t <= best) {
      best = t;
      found = true;
      normal = mul(sub(add(o, mul(d, t)), c), 1 / r);
    }
  }
  if (!found) return false;
  hit.distance = best;
  hit.normal = normal;
  return true;
}

ExactRay rayPrimitive(const btCollisionShape& shape, const btTransform& frame, const btVector3& from,
                      const btVector3& dir, float maxDistance, float& distance, btVector3& normal) {
  const int type = shape.getShapeType();
  if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
    return ExactRay::NotPrimitive;
  // Into the shape's frame: R^T (from - p) and R^T dir, in double.
  const btMatrix3x3& basis = frame.getBasis();
  const btVector3& p = frame.getOrigin();
  const D3 rel{double(from.x()) - p.x(), double(from.y()) - p.y(), double(from.z()) - p.z()};
  ShapeRay ray;
  for (int i = 0; i < 3; ++i) {
    const D3 column{basis[0][i], basis[1][i], basis[2][i]};
    ray.origin[i] = dot(column, rel);
    ray.direction[i] = dot(column, D3{dir.x(), dir.y(), dir.z()});
  }
  ShapeHit hit;
  bool got = false;
  switch (type) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 he = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      got = rayBox(ray, D3{he.x(), he.y(), he.z()}, maxDistance, hit);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      got = raySphere(ray, static_cast<const btSphereShape&>(shape).getRadius(), maxDistance, hit);
      break;
    default: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      got = rayCapsule(ray, c.getRadius(), c.getHalfHeight(), c.getUpAxis(), maxDistance, hit);
      break;
    }
  }
  if (!got) return ExactRay::Miss;
  distance = float(hit.distance);
  const D3& n = hit.normal;
  normal = btVector3(btScalar(basis[0][0] * n.x + basis[0][1] * n.y + basis[0][2] * n.z),
                     btScalar(basis[1][0] * n.x + basis[1][1] * n.y + basis[1][2] * n.z),
                     btScalar(basis[2][0] * n.x + basis[2][1] * n.y + basis[2][2] * n.z));
  return ExactRay::Hit;
}

}  // namespace eng::physics_detail
