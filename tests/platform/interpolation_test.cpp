// Rigid body interpolation: between physics steps an interpolated body shows a pose between the
// last two steps, while physics-step code, queries and Rigidbody::position() see the physics pose.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

constexpr float kStep = 0.02f;   // 50 physics steps a second...
constexpr float kFrame = 1 / 60.0f;  // ... seen at 60 frames a second
constexpr float kSpeed = 3;

// What the body's own physics-step and per-frame code read.
class PoseReader : public Behaviour<PoseReader> {
 public:
  std::vector<float> stepX;         // the transform in each physics step
  std::vector<float> stepMismatch;  // transform against Rigidbody::position() in the steps
  Quat turnTo = Quat::identity();
  bool turnEveryFrame = false;
  void fixedUpdate() override {
    const Rigidbody* rb = getComponent<Rigidbody>();
    stepX.push_back(transform().position().x);
    stepMismatch.push_back((transform().position() - rb->position()).magnitude());
  }
  void update() override {
    if (turnEveryFrame) transform().setRotation(turnTo);
  }
};

class InterpolationTest : public EngineTest {
 protected:
  InterpolationTest() {
    engine.setFixedDeltaTime(kStep);
    engine.registerScene("Empty", [](Engine&) {});
  }

  // A body gliding along +x at kSpeed, with nothing in its way.
  Rigidbody& glider(RigidbodyInterpolation mode) {
    GameObject& o = engine.createObject("Glider");
    auto& rb = o.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.freezeRotation = true;
    rb.interpolation = mode;
    o.addComponent<SphereCollider>().radius = 0.5f;
    reader = &o.addComponent<PoseReader>();
    frames(1, kFrame);
    rb.setVelocity({kSpeed, 0, 0});
    return rb;
  }
  // The x the transform shows after each of `n` frames.
  std::vector<float> showX(const Rigidbody& rb, int n) {
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) {
      frames(1, kFrame);
      xs.push_back(rb.transform().position().x);
    }
    return xs;
  }
  PoseReader* reader = nullptr;
};

TEST_F(InterpolationTest, AnInterpolatedBodyMovesEveryFrame) {
  struct Case {
    const char* name;
    RigidbodyInterpolation mode;
    bool smooth;
  };
  for (const Case c : {Case{"interpolated", RigidbodyInterpolation::Interpolate, true},
                       Case{"not interpolated", RigidbodyInterpolation::None, false}}) {
    SCOPED_TRACE(c.name);
    engine.loadSceneNow("Empty");
    Rigidbody& rb = glider(c.mode);
    frames(6, kFrame);
    reader->stepX.clear();
    std::vector<float> xs = showX(rb, 60);
    int stills = 0;
    float worst = 0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
      const float advance = xs[i] - xs[i - 1];
      stills += advance < 1e-4f;
      worst = std::max(worst, std::fabs(advance - kSpeed * kFrame));
    }
    if (c.smooth) {
      EXPECT_EQ(stills, 0);
      EXPECT_LT(worst, 0.1f * kSpeed * kFrame) << "each frame moves by the frame's share";
      // Shown at most one step behind the physics pose, never ahead of it.
      EXPECT_LE(rb.transform().position().x, rb.position().x + 1e-5f);
      EXPECT_GE(rb.transform().position().x, rb.position().x - kSpeed * kStep - 1e-5f);
    } else {
      EXPECT_GE(stills, 9) << "one frame in six has no step";
      EXPECT_EQ(rb.transform().position().x, rb.position().x);
    }
    // Physics-step code reads the physics pose: whole steps of travel, the same as the body's.
    for (float m : reader->stepMismatch) EXPECT_LT(m, 1e-5f);
    for (std::size_t i = 1; i < reader->stepX.size(); ++i)
      EXPECT_NEAR(reader->stepX[i] - reader->stepX[i - 1], kSpeed * kStep, 1e-4f);
  }
}

// Moves made between frames still teleport the body, and are not blended across; turning the
// body by hand every frame (as the player's body is turned to the view) keeps its glide smooth.
TEST_F(InterpolationTest, MovesByHandStillTeleport) {
  Rigidbody& rb = glider(RigidbodyInterpolation::Interpolate);
  frames(7, kFrame);
  struct Move {
    const char* name;
    bool throughBody;
  };
  for (const Move m : {Move{"the transform", false}, Move{"the rigid body", true}}) {
    SCOPED_TRACE(m.name);
    const Vec3 to(-20, 5, 0);
    if (m.throughBody) rb.setPosition(to);
    else rb.transform().setPosition(to);
    const std::vector<float> xs = showX(rb, 12);
    for (float x : xs) EXPECT_GT(x, to.x - 0.1f) << "no blend from where it was";
    EXPECT_NEAR(rb.position().x, to.x + 12 * kFrame * kSpeed, kSpeed * kStep + 0.01f);
    EXPECT_NEAR(rb.transform().position().y, 5, 1e-4f);
  }

  reader->turnEveryFrame = true;
  std::vector<float> xs;
  for (int i = 0; i < 30; ++i) {
    reader->turnTo = Quat::euler(0, 3.0f * float(i), 0);
    frames(1, kFrame);
    xs.push_back(rb.transform().position().x);
  }
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i] - xs[i - 1], 0.5f * kSpeed * kFrame) << i;
  EXPECT_TRUE(rb.transform().rotation() == Quat::euler(0, 87, 0));
}

// A query between frames finds the body where the physics has it, not where it is shown.
TEST_F(InterpolationTest, QueriesSeeThePhysicsPose) {
  Rigidbody& rb = glider(RigidbodyInterpolation::Interpolate);
  frames(5, kFrame);
  auto& physics = engine.ensureModule<PhysicsWorld>();
  const float shown = rb.transform().position().x, actual = rb.position().x;
  ASSERT_GT(actual - shown, 0.005f);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({actual + 5, 0, 0}, {-1, 0, 0}, hit, 10));
  EXPECT_NEAR(hit.point.x, actual + 0.5f, 1e-3f);
}

}  // namespace
}  // namespace eng::testing
