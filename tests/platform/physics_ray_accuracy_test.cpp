// Ray casts against boxes, rotated boxes, spheres and capsules (alone, on bodies and as parts of
// compound bodies) give the exact first hit: distance, point and normal to 0.1 mm, including
// rays that pass within a millimetre of a corner or an edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

constexpr float kExact = 1e-4f;  // 0.1 mm
constexpr float kGraze = 5e-4f;  // how far the grazing rays pass from the corner or edge
const float kRoot2 = std::sqrt(2.0f);
const float kRoot3 = std::sqrt(3.0f);

enum class Kind { Box, Sphere, Capsule };

// A shape in its own frame: size for boxes; radius, height and direction for capsules.
struct Shape {
  Kind kind = Kind::Box;
  Vec3 size = Vec3::one();
  float radius = 0.5f;
  float height = 2;
  int direction = 1;
};

Shape box(Vec3 size) { return {Kind::Box, size, 0, 0, 1}; }
Shape sphere(float r) { return {Kind::Sphere, {}, r, 0, 1}; }
Shape capsule(float r, float h, int dir = 1) { return {Kind::Capsule, {}, r, h, dir}; }

Collider& addShape(GameObject& o, const Shape& s) {
  switch (s.kind) {
    case Kind::Box: {
      auto& c = o.addComponent<BoxCollider>();
      c.size = s.size;
      return c;
    }
    case Kind::Sphere: {
      auto& c = o.addComponent<SphereCollider>();
      c.radius = s.radius;
      return c;
    }
    case Kind::Capsule: break;
  }
  auto& c = o.addComponent<CapsuleCollider>();
  c.radius = s.radius;
  c.height = s.height;
  c.direction = s.direction;
  return c;
}

// One ray against one shape placed at (0, 0, 10) with a rotation. The ray and the answer are
// given in the shape's frame (centre at the origin), so every answer is worked out by hand;
// the test turns them into the world.
struct RayCase {
  const char* name;
  Shape shape;
  Vec3 euler;       // the shape's rotation
  Vec3 origin;      // in the shape's frame
  Vec3 direction;   // in the shape's frame; need not be unit length
  bool hits;
  float distance;   // along the unit direction
  Vec3 normal;      // in the shape's frame
};

const Vec3 kCentre{0, 0, 10};

std::vector<RayCase> rayCases() {
  const Vec3 z = Vec3::forward();
  const Vec3 cube{2, 2, 2};
  // A ray along (1, -1, 0) passing the corner (1, 1, -1) of the cube at kGraze, outside it or
  // inside it: the closest approach lies along the corner's diagonal (1, 1, -1) / sqrt 3.
  const Vec3 along = Vec3(1, -1, 0).normalized();
  const Vec3 diagonal = Vec3(1, 1, -1) / kRoot3;
  const Vec3 corner{1, 1, -1};
  const float chord = kGraze / kRoot3 * kRoot2;  // from the closest approach back to the entry
  // A ray along (1, 0, 1) passing the edge x = 1, z = -1 at kGraze along x - z.
  const Vec3 edgeDir = Vec3(1, 0, 1).normalized();
  auto edgeOrigin = [](float c) { return Vec3(c - 10, 0, -10); };  // on the line x - z = c
  // The cube turned 45 degrees about y: a diamond whose side corners sit at x = +-sqrt 2.
  const Vec3 yaw45{0, 45, 0};
  const Vec3 diamondNormal = Vec3(1, 0, -1).normalized();  // in the world: the face towards -z, +x
  const Vec3 odd{30, 40, 50};
  return {
      // Boxes.
      {"box head-on", box(cube), {}, {0, 0, -10}, z, true, 9, {0, 0, -1}},
      {"box oblique", box(cube), {}, {0, 0, -10}, {0.05f, 0, 1}, true, 9 * std::sqrt(1.0025f), {0, 0, -1}},
      {"box thin side", box({4, 0.01f, 4}), {}, {0, 3, 0}, {0, -1, 0}, true, 2.995f, {0, 1, 0}},
      {"box corner just outside", box(cube), {}, {1 + kGraze, 1 + kGraze, -10}, z, false, 0, {}},
      {"box corner just inside", box(cube), {}, {1 - kGraze, 1 - kGraze, -10}, z, true, 9, {0, 0, -1}},
      {"box past corner diagonally", box(cube), {}, corner + diagonal * kGraze - along * 10, along, false, 0, {}},
      {"box into corner diagonally", box(cube), {}, corner - diagonal * kGraze - along * 10, along, true, 10 - chord,
       {0, 1, 0}},
      {"box past edge", box(cube), {}, edgeOrigin(2 + kGraze * kRoot2), edgeDir, false, 0, {}},
      {"box into edge", box(cube), {}, edgeOrigin(2 - kGraze * kRoot2), edgeDir, true, 9 * kRoot2, {0, 0, -1}},
      {"box behind", box(cube), {}, {0, 0, 5}, z, false, 0, {}},
      {"box beyond reach", box(cube), {}, {0, 0, -60}, z, false, 0, {}},  // the ray is 50 m long
      // Rotated boxes: the frame turns with the box, so the same cases hold in any rotation.
      {"rotated head-on", box({2, 3, 4}), odd, {0.5f, 0.7f, -10}, z, true, 8, {0, 0, -1}},
      {"rotated into corner", box(cube), odd, corner - diagonal * kGraze - along * 10, along, true, 10 - chord, {0, 1, 0}},
      {"rotated past corner", box(cube), odd, corner + diagonal * kGraze - along * 10, along, false, 0, {}},
      {"rotated into edge", box(cube), {-20, 70, 10}, edgeOrigin(2 - kGraze * kRoot2), edgeDir, true, 9 * kRoot2,
       {0, 0, -1}},
      {"rotated past edge", box(cube), {-20, 70, 10}, edgeOrigin(2 + kGraze * kRoot2), edgeDir, false, 0, {}},
      // The diamond, given in the world's axes (its frame's z is not the world's): rays along
      // the world's +z hit its slanted faces.
      {"diamond side", box(cube), yaw45, Quat::euler(yaw45).inverse() * Vec3(0.3f, 0, -10),
       Quat::euler(yaw45).inverse() * z, true, 10 - kRoot2 + 0.3f, Quat::euler(yaw45).inverse() * diamondNormal},
      {"diamond corner just inside", box(cube), yaw45, Quat::euler(yaw45).inverse() * Vec3(kRoot2 - kGraze, 0, -10),
       Quat::euler(yaw45).inverse() * z, true, 10 - kGraze, Quat::euler(yaw45).inverse() * diamondNormal},
      {"diamond corner just outside", box(cube), yaw45, Quat::euler(yaw45).inverse() * Vec3(kRoot2 + kGraze, 0, -10),
       Quat::euler(yaw45).inverse() * z, false, 0, {}},
      // Spheres.
      {"sphere head-on", sphere(1), {}, {0, 0, -10}, z, true, 9, {0, 0, -1}},
      {"sphere off centre", sphere(1), {}, {0.6f, 0, -10}, z, true, 9.2f, {0.6f, 0, -0.8f}},
      {"sphere graze inside", sphere(1), {}, {1 - kGraze, 0, -10}, z, true,
       10 - std::sqrt(1 - (1 - kGraze) * (1 - kGraze)), {1 - kGraze, 0, -std::sqrt(1 - (1 - kGraze) * (1 - kGraze))}},
      {"sphere graze outside", sphere(1), {}, {0, 1 + kGraze, -10}, z, false, 0, {}},
      {"small sphere far off", sphere(0.05f), {}, {0, 0, -45}, {0.002f, 0, 1}, false, 0, {}},
      // Capsules: radius 0.5, end-sphere centres at +-1 along the axis.
      {"capsule middle", capsule(0.5f, 3), {}, {0, 0, -10}, z, true, 9.5f, {0, 0, -1}},
      {"capsule end", capsule(0.5f, 3), {}, {0, 1.3f, -10}, z, true, 9.6f, {0, 0.6f, -0.8f}},
      {"capsule end graze inside", capsule(0.5f, 3), {}, {0, 1.5f - kGraze, -10}, z, true,
       10 - std::sqrt(0.25f - (0.5f - kGraze) * (0.5f - kGraze)),
       {0, (0.5f - kGraze) * 2, -std::sqrt(0.25f - (0.5f - kGraze) * (0.5f - kGraze)) * 2}},
      {"capsule end graze outside", capsule(0.5f, 3), {}, {0, 1.5f + kGraze, -10}, z, false, 0, {}},
      {"capsule side graze", capsule(0.5f, 3), {}, {0.5f + kGraze, 0, -10}, z, false, 0, {}},
      {"capsule along its axis", capsule(0.5f, 3), {}, {0, 10, 0}, {0, -1, 0}, true, 8.5f, {0, 1, 0}},
      {"capsule lying along x", capsule(0.5f, 3, 0), {}, {1.3f, 0, -10}, z, true, 9.6f, {0.6f, 0, -0.8f}},
      {"capsule along z end-on", capsule(0.5f, 3, 2), {}, {0, 0, -10}, z, true, 8.5f, {0, 0, -1}},
      {"capsule rotated", capsule(0.5f, 3), odd, {0, 1.3f, -10}, z, true, 9.6f, {0, 0.6f, -0.8f}},
  };
}

class PhysicsRayAccuracyTest : public EngineTest {
 protected:
  PhysicsRayAccuracyTest() { engine.setFixedDeltaTime(0.02f); }
  PhysicsWorld& physics() { return engine.ensureModule<PhysicsWorld>(); }

  void expectHit(const RayCase& c, const RaycastHit& hit, Quat q, Vec3 from, Vec3 dir, const Collider* expected) {
    EXPECT_EQ(hit.collider, expected);
    EXPECT_NEAR(hit.distance, c.distance, kExact);
    const Vec3 point = from + dir * c.distance;
    EXPECT_NEAR(distance(hit.point, point), 0, kExact);
    const Vec3 normal = q * c.normal.normalized();
    EXPECT_NEAR(distance(hit.normal, normal), 0, kExact) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
  }
};

// Each case as a static collider, on a rigid body of its own, and as one part among others of
// a compound body (the other parts lie well out of the ray's way).
TEST_F(PhysicsRayAccuracyTest, PhysicsRaysHitPrimitivesExactly) {
  enum class Holder { Static, Body, CompoundPart };
  for (Holder holder : {Holder::Static, Holder::Body, Holder::CompoundPart}) {
    for (const RayCase& c : rayCases()) {
      SCOPED_TRACE(std::string(c.name) + " / holder " + std::to_string(int(holder)));
      const Quat q = Quat::euler(c.euler);
      GameObject& root = engine.createObject("Root");
      GameObject* shapeObject = &root;
      if (holder == Holder::CompoundPart) {
        root.transform().setPosition({0, 100, 0});
        shapeObject = &engine.createObject("Part", &root);
        addShape(engine.createObject("Other", &root), box({1, 1, 1}));
        addShape(engine.createObject("Other", &root), sphere(0.5f)).transform().setLocalPosition({0, 0, 3});
      }
      shapeObject->transform().setPosition(kCentre);
      shapeObject->transform().setRotation(q);
      const Collider& collider = addShape(*shapeObject, c.shape);
      if (holder != Holder::Static) root.addComponent<Rigidbody>().isKinematic = true;
      const Vec3 dir = (q * c.direction).normalized();
      const Vec3 from = kCentre + q * c.origin;
      RaycastHit hit;
      const bool got = physics().raycast(from, dir, hit, 50);
      EXPECT_EQ(got, c.hits);
      if (got && c.hits) expectHit(c, hit, q, from, dir, &collider);
      // The all-hits query and the line cast agree with the first hit.
      std::vector<RaycastHit> all;
      physics().raycastAll(from, dir, all, 50);
      ASSERT_EQ(all.size(), c.hits ? 1u : 0u);
      if (c.hits) expectHit(c, all[0], q, from, dir, &collider);
      if (c.hits) {
        EXPECT_TRUE(physics().linecast(from, from + dir * (c.distance + 1e-3f), hit));
        EXPECT_FALSE(physics().linecast(from, from + dir * (c.distance - 1e-3f), hit));
      }
      engine.destroyNow(&root);
    }
  }
}

// The same scene of many shapes, cast through by many rays: every first hit equals the one
// found by marching along the ray with each collider's closest point (a sphere trace).
TEST_F(PhysicsRayAccuracyTest, PhysicsRaysAgreeWithASphereTraceOfTheScene) {
  uint32_t seed = 7;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  std::vector<Collider*> colliders;
  for (int i = 0; i < 60; ++i) {
    GameObject& o = engine.createObject("Shape");
    o.transform().setPosition({rnd(-10, 10), rnd(-3, 3), rnd(-10, 10)});
    o.transform().setRotation(Quat::euler(rnd(0, 360), rnd(0, 360), rnd(0, 360)));
    const int kind = i % 3;
    const Shape s = kind == 0 ? box({rnd(0.2f, 3), rnd(0.2f, 3), rnd(0.2f, 3)})
                    : kind == 1 ? sphere(rnd(0.2f, 1.5f))
                                : capsule(rnd(0.1f, 0.8f), rnd(0.5f, 4), i % 2);
    colliders.push_back(&addShape(o, s));
    if (i % 4 == 0) o.addComponent<Rigidbody>().isKinematic = true;
  }
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 from{rnd(-14, 14), rnd(-4, 4), rnd(-14, 14)};
    // Aimed near a shape, so that most rays hit and many pass close by an edge.
    const Vec3 aim = colliders[std::size_t(rnd(0, 59.99f))]->transform().position();
    const Vec3 dir = (aim + Vec3(rnd(-1.5f, 1.5f), rnd(-1.5f, 1.5f), rnd(-1.5f, 1.5f)) - from).normalized();
    // March by the distance to the nearest surface until it is all but touched.
    // (closestPoint gives the point itself, give or take rounding, from inside.)
    bool inside = false;
    for (const Collider* c : colliders) inside = inside || distance(c->closestPoint(from), from) < 1e-5f;
    if (inside) continue;  // the start-inside rule is checked elsewhere
    double t = 0;
    const Collider* touched = nullptr;
    for (int step = 0; step < 20000 && t < 30; ++step) {
      const Vec3 p = from + dir * float(t);
      double nearest = 1e9;
      for (const Collider* c : colliders) {
        const double d = distance(c->closestPoint(p), p);
        if (d < nearest) {
          nearest = d;
          touched = c;
        }
      }
      if (nearest < 2e-6) break;
      t += nearest;
      touched = nullptr;
    }
    RaycastHit hit;
    const bool got = physics().raycast(from, dir, hit, 30);
    SCOPED_TRACE("ray " + std::to_string(i));
    ASSERT_EQ(got, touched != nullptr);
    if (!got) continue;
    ++hits;
    EXPECT_EQ(hit.collider, touched);
    EXPECT_NEAR(hit.distance, t, kExact);
  }
  EXPECT_GT(hits, 200);
}

// Starting inside a shape skips it; starting within a tenth of a millimetre of its surface
// counts as starting on it: the ray hits at once when it heads in and misses when it heads out.
TEST_F(PhysicsRayAccuracyTest, PhysicsRaysStartingInsideOrOnTheSurface) {
  GameObject& wall = engine.createObject("Wall");
  wall.transform().setPosition({0, 0, 20});
  addShape(wall, box({40, 40, 1}));
  struct Case {
    Shape shape;
    float surface;  // where the surface crosses the +z axis, from the centre
  };
  const Case cases[] = {{box({2, 2, 2}), 1}, {sphere(1), 1}, {capsule(0.5f, 3, 2), 1.5f}, {capsule(1, 3), 1}};
  for (const Case& c : cases) {
    for (bool onBody : {false, true}) {
      GameObject& o = engine.createObject("Shape");
      o.transform().setPosition(kCentre);
      const Collider& collider = addShape(o, c.shape);
      if (onBody) o.addComponent<Rigidbody>().useGravity = false;
      const Vec3 out = Vec3::forward(), in = Vec3::back();
      struct Start {
        float depth;  // below the surface; negative: outside
        Vec3 dir;
        bool hitsShape;
      };
      const Start starts[] = {
          {0.5f, out, false},  {0.5f, in, false},  // inside
          {5e-5f, out, false}, {5e-5f, in, true},  // in the skin
          {0, out, false},     {0, in, true},      // on the surface
          {-1e-3f, in, true},                      // just outside
      };
      for (const Start& s : starts) {
        SCOPED_TRACE("shape " + std::to_string(int(c.shape.kind)) + " depth " + std::to_string(s.depth) +
                     (s.dir == in ? " in" : " out") + (onBody ? " body" : ""));
        const Vec3 from = kCentre + Vec3(0, 0, c.surface - s.depth);
        RaycastHit hit;
        const bool got = physics().raycast(from, s.dir, hit, 50);
        if (s.hitsShape) {
          ASSERT_TRUE(got);
          EXPECT_EQ(hit.collider, &collider);
          EXPECT_NEAR(hit.distance, std::max(0.0f, -s.depth), kExact);
          EXPECT_NEAR(distance(hit.normal, Vec3::forward()), 0, kExact);
        } else if (s.dir == out) {
          ASSERT_TRUE(got);
          EXPECT_EQ(hit.object, &wall);
          EXPECT_NEAR(hit.distance, 19.5f - (10 + c.surface - s.depth), kExact);
        } else {
          EXPECT_FALSE(got);  // nothing lies behind it
        }
      }
      engine.destroyNow(&o);
    }
  }
}

// Layers and triggers are judged part by part inside a compound body, and a part that is
// passed over lets the ray on to the next thing along it, exactly.
TEST_F(PhysicsRayAccuracyTest, PhysicsRayFiltersApplyToEachPartOfACompound) {
  GameObject& body = engine.createObject("Body");
  body.transform().setPosition(kCentre);
  body.addComponent<Rigidbody>().isKinematic = true;
  GameObject& front = engine.createObject("Front", &body);
  front.setLayer(3);
  front.transform().setLocalPosition({0, 0, -2});
  addShape(front, box({2, 2, 1}));
  GameObject& sensor = engine.createObject("Sensor", &body);
  sensor.transform().setLocalPosition({0, 0, 0});
  addShape(sensor, sphere(1)).isTrigger = true;
  GameObject& back = engine.createObject("Back", &body);
  back.transform().setLocalPosition({0, 0, 2});
  back.transform().setLocalRotation(Quat::euler(0, 45, 0));
  addShape(back, box({2, 2, 2}));
  struct Case {
    uint32_t mask;
    QueryTriggers triggers;
    const char* expected;
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, QueryTriggers::Collide, "Front", 7.5f},
      {~(1u << 3), QueryTriggers::Collide, "Sensor", 9},
      {~(1u << 3), QueryTriggers::Ignore, "Back", 12 - kRoot2},
      {1u << 3, QueryTriggers::Ignore, "Front", 7.5f},
      {1u << 4, QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    RaycastHit hit;
    const bool got = physics().raycast({0, 0, 0}, Vec3::forward(), hit, 50, c.mask, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.expected);
    EXPECT_EQ(hit.rigidbody, body.getComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, c.distance, kExact);
  }
  std::vector<RaycastHit> all;
  ASSERT_EQ(physics().raycastAll({0, 0, 0}, Vec3::forward(), all, 50, ~(1u << 3), QueryTriggers::Collide), 2);
  EXPECT_EQ(all[0].object, &sensor);
  EXPECT_EQ(all[1].object, &back);
  EXPECT_NEAR(all[1].distance, 12 - kRoot2, kExact);
}

}  // namespace
}  // namespace eng::testing
