#pragma once
// Exact ray tests against the primitive shapes (box, sphere, capsule), in double precision.
//
// Bullet's general convex cast stops within a tolerance of the surface and can report a hit for
// a ray that passes a few millimetres outside a corner; shots and sight lines need the exact
// answer. Every test works in the shape's own frame and reports the first point where the ray
// enters the shape.
//
// Starting inside: a ray that starts deeper inside a shape than kInsideTolerance misses it. One
// that starts within that skin (or on the surface) hits it at distance 0 when it heads inwards,
// and misses it otherwise, so that a ray cast from a surface into it still hits.
#include <LinearMath/btTransform.h>

class btCollisionShape;

namespace eng::physics_detail {

// How deep a point must be to count as starting inside (so that rays from a surface still hit).
inline constexpr double kInsideTolerance = 1e-4;

struct D3 {
  double x = 0, y = 0, z = 0;
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

// A ray in a shape's frame: origin and direction (unit length, or nearly).
struct ShapeRay {
  D3 origin, direction;
};

struct ShapeHit {
  double distance = 0;
  D3 normal;  // outwards, unit length, in the shape's frame
};

// Each returns whether the ray enters the shape at a distance in [0, maxDistance].
bool rayBox(const ShapeRay& ray, const D3& halfExtents, double maxDistance, ShapeHit& hit);
bool raySphere(const ShapeRay& ray, double radius, double maxDistance, ShapeHit& hit);
// A capsule whose end-sphere centres sit at -halfHeight and +halfHeight along axis (0..2).
bool rayCapsule(const ShapeRay& ray, double radius, double halfHeight, int axis, double maxDistance, ShapeHit& hit);

enum class ExactRay { Miss, Hit, NotPrimitive };

// A world ray (from, unit dir) against a Bullet box, sphere or capsule placed at frame.
// NotPrimitive for any other shape, which the caller tests with Bullet's narrowphase.
ExactRay rayPrimitive(const btCollisionShape& shape, const btTransform& frame, const btVector3& from,
                      const btVector3& dir, float maxDistance, float& distance, btVector3& normal);

}  // namespace eng::physics_detail
