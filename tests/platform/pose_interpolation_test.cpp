// What the window draws: the transforms, in which bodies with interpolation on (and what hangs
// under them, such as the player's cameras) show their pose between the last two physics steps.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

class PoseTest : public EngineTest {
 protected:
  Rigidbody& body(RigidbodyInterpolation mode) {
    GameObject& o = engine.createObject("Body");
    o.addComponent<SphereCollider>().radius = 0.5f;
    auto& rb = o.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.interpolation = mode;
    return rb;
  }
};

TEST_F(PoseTest, AMovingBodyAndWhatHangsUnderItAreDrawnBetweenTheLastTwoSteps) {
  Rigidbody& rb = body(RigidbodyInterpolation::Interpolate);
  GameObject& eye = engine.createObject("Eye", &rb.gameObject());
  rb.setVelocity({10, 0, 0});  // 0.2 m per 0.02 s step
  frames(3, 1.0f / 60.0f);
  // Frames of 1/60 s against steps of 1/50 s: the leftover differs from frame to frame.
  for (int i = 0; i < 7; ++i) {
    engine.step(1.0f / 60.0f);
    const double alpha = engine.fixedStepRemainder() / engine.time().fixedDeltaTime;
    const float drawnBehind = eye.transform().position().x - rb.position().x;
    // One step behind the simulation, by the share of a step the frame has run past it.
    EXPECT_NEAR(drawnBehind, -0.2 * (1 - alpha), 1e-3) << "frame " << i;
    EXPECT_EQ(eye.transform().position(), rb.transform().position());
  }
}

TEST_F(PoseTest, BodiesThatDoNotAskAreDrawnWhereThePhysicsHasThem) {
  Rigidbody& plain = body(RigidbodyInterpolation::None);
  plain.setVelocity({10, 0, 0});
  frames(3, 1.0f / 60.0f);
  for (int i = 0; i < 3; ++i) {
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(plain.transform().position(), plain.position()) << "frame " << i;
  }
}

}  // namespace
}  // namespace eng::testing
