// The autoplayer's hand: a reaction delay before it acts, a turn bounded per frame that takes
// the shorter way round, and an aim error that shrinks while it tracks.
#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/auto_player.h"
#include "autoplay/hand.h"
#include "platform/base/random.h"

namespace {

using autoplay::Angles;

TEST(Reaction, ActsOnlyOnceTheDelayHasPassedAndNotWhenStopped) {
  autoplay::Reaction r;
  EXPECT_FALSE(r.step(1.0f));  // never started
  r.start(0.3f);
  int frames = 0;
  while (!r.step(1.0f / 60.0f)) ++frames;
  EXPECT_EQ(frames, 17);  // 18 frames of 1/60 s: the first at or past 0.3 s
  EXPECT_TRUE(r.step(1.0f / 60.0f));
  r.stop();
  EXPECT_FALSE(r.step(1.0f));
  // A new sighting starts the wait over.
  r.start(0.25f);
  EXPECT_FALSE(r.step(0.2f));
  EXPECT_TRUE(r.step(0.1f));
}

TEST(BoundedTurn, MovesAtMostTheRateTimesTheFrameAndTheShorterWayRound) {
  struct Row {
    Angles now, want;
    float rate, dt;
    Angles expect;
  };
  const Row rows[] = {
      {{0, 0}, {90, 0}, 180, 0.1f, {18, 0}},       // bounded
      {{0, 0}, {3, -4}, 180, 0.1f, {3, -4}},       // within reach: all the way
      {{0, 0}, {30, 40}, 100, 0.1f, {6, 8}},       // both axes scaled together
      {{170, 0}, {-170, 0}, 1000, 0.1f, {20, 0}},  // across ±180: right, not left
      {{-170, 0}, {170, 0}, 100, 0.1f, {-10, 0}},
      {{0, 0}, {90, 0}, 0, 0.1f, {0, 0}},          // no rate, no turn
  };
  for (const Row& r : rows) {
    const Angles t = autoplay::boundedTurn(r.now, r.want, r.rate, r.dt);
    EXPECT_NEAR(t.yaw, r.expect.yaw, 1e-3f) << r.now.yaw << " -> " << r.want.yaw;
    EXPECT_NEAR(t.pitch, r.expect.pitch, 1e-3f) << r.now.pitch << " -> " << r.want.pitch;
  }
}

TEST(BoundedTurn, AHalfTurnTakesAsManyFramesAsTheRateAllows) {
  Angles view{0, 0};
  int frames = 0;
  for (; frames < 1000; ++frames) {
    const Angles t = autoplay::boundedTurn(view, {180, 0}, 220, 1.0f / 30.0f);
    if (std::fabs(t.yaw) < 1e-4f) break;
    EXPECT_LE(std::fabs(t.yaw), 220.0f / 30.0f + 1e-3f);
    view.yaw += t.yaw;
  }
  EXPECT_EQ(frames, 25);  // 180 / (220 / 30) = 24.5 frames
}

TEST(AnglesOf, YawTurnsRightFromForwardAndPitchLooksUp) {
  EXPECT_NEAR(autoplay::anglesOf({1, 0, 0}).yaw, 90, 1e-3f);
  EXPECT_NEAR(autoplay::anglesOf({0, 0, -1}).yaw, 180, 1e-3f);
  EXPECT_NEAR(autoplay::anglesOf({0, 1, 1}).pitch, 45, 1e-3f);
}

TEST(AimError, StartsLargeOnANewTargetAndShrinksToItsFloorWhileTracking) {
  autoplay::AimError e;
  eng::Random random(7);
  e.retarget(random);
  EXPECT_NEAR(std::hypot(e.offset.yaw, e.offset.pitch), e.startDegrees, 1e-3f);
  e.track(e.halfLife);
  EXPECT_NEAR(e.size, e.startDegrees / 2, 1e-3f);
  EXPECT_NEAR(std::hypot(e.offset.yaw, e.offset.pitch), e.size, 1e-3f);
  for (int i = 0; i < 100; ++i) e.track(0.1f);
  EXPECT_FLOAT_EQ(e.size, e.floorDegrees);
  e.retarget(random);
  EXPECT_FLOAT_EQ(e.size, e.startDegrees);
}

TEST(Styles, NamesRoundTripAndUnknownOnesAreRefused) {
  for (const char* name : {"idle", "spray", "player"}) {
    const auto s = autoplay::styleNamed(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(autoplay::styleName(*s), name);
  }
  EXPECT_FALSE(autoplay::styleNamed("Player"));
  EXPECT_FALSE(autoplay::styleNamed(""));
}

}  // namespace
