// Bodies drawn between their last two physics steps, so motion is smooth at any frame rate.
#include "platform/window/pose_interpolation.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

class PoseTest : public EngineTest {
 protected:
  PoseTest() { poses = &engine.ensureModule<PoseInterpolation>(); }
  Rigidbody& body(RigidbodyInterpolation mode) {
    GameObject& o = engine.createObject("Body");
    o.addComponent<SphereCollider>().radius = 0.5f;
    auto& rb = o.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.interpolation = mode;
    return rb;
  }
  PoseInterpolation* poses = nullptr;
};

TEST_F(PoseTest, AMovingBodyAndWhatHangsUnderItAreDrawnBetweenTheLastTwoSteps) {
  Rigidbody& rb = body(RigidbodyInterpolation::Interpolate);
  GameObject& eye = engine.createObject("Eye", &rb.gameObject());
  rb.setVelocity({10, 0, 0});  // 0.2 m per 0.02 s step
  // Two steps first: until then there is no earlier pose to draw from.
  frames(3, 1.0f / 60.0f);
  // Frames of 1/60 s against steps of 1/50 s: the leftover differs from frame to frame.
  for (int i = 0; i < 7; ++i) {
    engine.step(1.0f / 60.0f);
    poses->prepare();
    const double alpha = engine.fixedStepRemainder() / engine.time().fixedDeltaTime;
    const Vec3 offset = poses->offsetFor(eye.transform());
    // One step behind the simulation, by the share of a step the frame has run past it.
    EXPECT_NEAR(offset.x, -0.2 * (1 - alpha), 1e-3) << "frame " << i;
    EXPECT_EQ(offset, poses->offsetFor(rb.transform()));
  }

  // Moved by hand since the last step: drawn where it is.
  rb.transform().setPosition({50, 0, 0});
  poses->prepare();
  EXPECT_EQ(poses->offsetFor(eye.transform()), Vec3());
}

TEST_F(PoseTest, BodiesThatDoNotAskAndTeleportsAreNotSmoothed) {
  Rigidbody& plain = body(RigidbodyInterpolation::None);
  plain.setVelocity({10, 0, 0});
  Rigidbody& jumper = body(RigidbodyInterpolation::Interpolate);
  frames(3, 1.0f / 60.0f);
  jumper.setPosition({100, 0, 0});  // a respawn across the level
  engine.step(1.0f / 60.0f);
  poses->prepare();
  EXPECT_EQ(poses->offsetFor(plain.transform()), Vec3());
  EXPECT_EQ(poses->offsetFor(jumper.transform()), Vec3());
}

}  // namespace
}  // namespace eng::testing
