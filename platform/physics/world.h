#pragma once
// The physics world: one Bullet world per engine, stepped once per engine physics step.
//
//   auto& physics = engine.ensureModule<eng::PhysicsWorld>();
//   eng::RaycastHit hit;
//   if (physics.raycast(eye, forward, hit, 100, shootMask)) hit.collider->...;
//
// Phases: in ModulePhase::PhysicsSimulate (after the physics-step hooks) hand-made transform
// moves and field changes are picked up, accumulated forces applied and the world stepped by the
// fixed step; dynamic bodies then write their poses back. In ModulePhase::PhysicsContacts the
// trigger and collision hooks run: enter on the first step two colliders touch, stay on each
// later step, exit on the first step they no longer do (or at once, when either is disabled or
// destroyed). Hooks go to every live component of the collider's object and, when different,
// of its rigid body's object, disabled components included. Pairs are reported in a stable order.
// A pair with nobody listening on either side (only the engine's physics components there) as
// the step's contacts are gathered is tracked but not delivered: a component added during that
// step's hooks hears it from the next step.
//
// Queries see the world as of the last step (or syncTransforms()) plus colliders enabled since.
// Ray and line casts are exact for boxes, spheres and capsules; their cost follows what lies in
// front of the ray, not its length.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/base/math.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"

class btDiscreteDynamicsWorld;

namespace eng {

class PhysicsWorld : public EngineModule {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity{0, -9.81f, 0};   // read at every step
  bool queriesHitTriggers = true;
  // Solver passes per step (read at every step; below 1 counts as 1): more keep stacks and
  // joints firmer, fewer cost less.
  int solverIterations = 10;
  // Sleeping (read at every step): a body whose speed stays below both thresholds for
  // sleepDelay seconds, together with every body it touches, rests until something wakes it.
  // Sooner sleep saves step time; a prop slowly coming to rest may stop a little early.
  // Negative or non-finite values are ignored (the last good ones stay); a delay of 0 never
  // lets bodies sleep.
  float sleepDelay = 2;             // seconds
  float sleepLinearSpeed = 0.1f;    // metres per second
  float sleepAngularSpeed = 0.1f;   // radians per second

  // --- what collides with what
  // The layer matrix: ignored layer pairs neither collide nor trigger. Applied at the next step.
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;
  // Two colliders stop colliding with each other (trigger events between them go on). Only for
  // colliders that take part in physics now; disabling either forgets it.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool getIgnoreCollision(const Collider& a, const Collider& b) const;

  // --- queries. A zero direction hits nothing; a ray or line never hits a collider it starts
  // inside (deeper than 0.1 mm: from within that skin or on the surface it hits at distance 0
  // when it heads inwards), and a swept shape never hits one it overlaps at the start. Hits are
  // ordered by distance, ties by collider creation order.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // One hit per collider; returns the count.
  int raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float maxDistance = kInfinity,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool linecast(Vec3 start, Vec3 end, uint32_t layerMask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                  uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  int sphereCastAll(Vec3 origin, float radius, Vec3 direction, std::vector<RaycastHit>& out,
                    float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The capsule spans the centres of its two end spheres, point1 and point2.
  bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                   float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
  int capsuleCastAll(Vec3 point1, Vec3 point2, float radius, Vec3 direction, std::vector<RaycastHit>& out,
                     float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching or inside the sphere, in creation order; returns the count.
  int overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool checkSphere(Vec3 centre, float radius, uint32_t layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool checkCapsule(Vec3 point1, Vec3 point2, float radius, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Brings every collider and kinematic body to its transform now, instead of at the next step.
  void syncTransforms();

  // Every collider taking part now, in creation order.
  void colliders(std::vector<Collider*>& out);
  // The static level geometry of the whole scene, every layer (static_geometry.h).
  void appendStaticTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices);

  // How many colliders and rigid bodies take part now.
  int colliderCount() const;
  int bodyCount() const;

  // The Bullet world underneath, for tools and benchmarks. Do not add or remove objects.
  btDiscreteDynamicsWorld& bulletWorld();

  // --- EngineModule
  void runPhase(ModulePhase phase, float dt) override;
  void sceneUnloading() override;
  void sceneLoaded() override;

  physics_detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng
