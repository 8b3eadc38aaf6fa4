#pragma once
// Plain data shared by the physics components, the world and its queries.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Layer masks: bit n selects layer n.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer but 2, the layer that objects go on to stay out of ray casts.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// Whether a query reports trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

// How Rigidbody::addForce and friends read their vector:
//   Force          newtons, applied over the step:        dv = F / m * dt
//   Acceleration   m/s^2, applied over the step:          dv = a * dt
//   Impulse        newton-seconds, applied at once:       dv = J / m
//   VelocityChange m/s, applied at once:                  dv = v
// Everything accumulates until the next physics step, where it is applied together.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// How two materials' coefficients combine. When the two materials ask for different modes, the
// one later in this list wins (Maximum over Multiply over Minimum over Average).
enum class CombineMode : uint8_t { Average, Minimum, Multiply, Maximum };

// Surface properties of a collider. Colliders share materials through shared_ptr; a collider
// without one uses the defaults below.
struct PhysicMaterial {
  float staticFriction = 0.6f;   // used while the surfaces barely slide against each other
  float dynamicFriction = 0.6f;  // used while they slide
  float bounciness = 0;          // 0 = no bounce, 1 = no energy lost
  CombineMode frictionCombine = CombineMode::Average;
  CombineMode bounceCombine = CombineMode::Average;

  // The coefficient of a contact between a surface of value a (mode ma) and one of b (mb).
  static float combine(float a, CombineMode ma, float b, CombineMode mb);
};

// Which degrees of freedom the simulation may not change (world axes).
enum class RigidbodyConstraints : uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = 0x07,
  FreezeRotation = 0x38,
  FreezeAll = 0x3F,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint8_t(a) | uint8_t(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (uint8_t(set) & uint8_t(c)) != 0;
}

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size

  static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  // Points on the surface count as inside.
  bool contains(Vec3 p) const;
  bool intersects(const Bounds& o) const;
  void encapsulate(Vec3 p);
  void encapsulate(const Bounds& b);
};

// The first (or one of all) colliders a query met. The pointers stay valid for the frame.
struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;     // the collider's object
  Rigidbody* rigidbody = nullptr;   // the rigid body the collider belongs to, if any
  Vec3 point;                       // where the ray or the swept shape touched the collider
  Vec3 normal;                      // the collider's surface normal there
  float distance = 0;               // along the direction, from the origin
  int triangleIndex = -1;           // for mesh colliders

  Transform* transform() const;
};

struct ContactPoint {
  Vec3 point;         // on the other collider's surface
  Vec3 normal;        // from the other collider towards this one
  float separation = 0;  // negative while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a collision hook receives. Valid only during the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  GameObject* object = nullptr;    // its object
  Rigidbody* rigidbody = nullptr;  // its rigid body, if any
  Vec3 relativeVelocity;           // the other's velocity minus this one's, before the step
  std::vector<ContactPoint> contacts;  // empty on exit

  Transform* transform() const;
};

}  // namespace eng
