/*
 * Drives the camera through the toggle button and measures the result as the distance between
 * camera and body. A tap goes from first to third person at once, while the way back passes
 * through a switching phase; a long press orbits instead. Further tests put a wall behind the
 * player, move the body with and without a fresh movingTime stamp, and drop it to watch the weapon
 * dip. Most waits are there because the camera eases to its place, so a check made straight after
 * the input would see it on the way.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/player/vitals_rig.h"

namespace vitals_test {
namespace {

using eng::Vec3;

class CameraTest : public RigTest {
 protected:
  eng::Transform& cam() { return obj("Main Camera").transform(); }
  // How far the camera stands from the body's centre.
  float reach() { return eng::distance(cam().position(), root->transform().position()); }
  // The second frame gives the press time to act and be over before the caller looks.
  void tap() {
    script.press("Toggle Camera");
    frames(2);
  }
};

TEST_F(CameraTest, TapsGoRoundTheViewsAndBack) {
  load();
  CameraControl& c = camera();
  ASSERT_FALSE(c.thirdPersonActive);
  ASSERT_LT(reach(), 1.2f);

  // First person to third: at once on the press.
  tap();
  EXPECT_TRUE(c.thirdPersonActive);
  EXPECT_TRUE(look().thirdPerson);
  seconds(1);
  EXPECT_GT(reach(), 4);

  // Third to first: the camera flies in, then the view is first person again.
  tap();
  // Only the switching flag is up at this point. The first-person flags are checked after the
  // flight.
  EXPECT_TRUE(c.tpSwitching);
  seconds(1.5);
  EXPECT_FALSE(c.thirdPersonActive);
  EXPECT_FALSE(c.tpSwitching);
  EXPECT_FALSE(look().thirdPerson);
  EXPECT_LT(reach(), 1.2f);

  // And out again, to stay.
  tap();
  EXPECT_TRUE(c.thirdPersonActive);
  seconds(1.5);
  EXPECT_TRUE(c.thirdPersonActive);
  EXPECT_FALSE(c.tpSwitching);
  EXPECT_GT(reach(), 4);
}

TEST_F(CameraTest, AHoldOrbitsInsteadOfSwitchingBack) {
  load();
  CameraControl& c = camera();
  tap();
  seconds(0.5);
  script.hold("Toggle Camera");
  // The press turns into an orbit somewhere between 0.1 and 0.4 seconds, so the two checks enclose
  // the limit without fixing it.
  seconds(0.1);
  EXPECT_FALSE(c.rotating);
  seconds(0.3);
  EXPECT_TRUE(c.rotating);
  // The player does not turn while the camera orbits.
  const float facing = root->transform().eulerAngles().y;
  for (int i = 0; i < 20; ++i) {
    script.axis("Mouse X", 3);
    frames(1);
  }
  EXPECT_NEAR(root->transform().eulerAngles().y, facing, 0.5f);
  script.release("Toggle Camera");
  frames(2);
  EXPECT_FALSE(c.rotating);
  // Time enough for a switch to show, had the release been taken for a tap.
  seconds(0.5);
  EXPECT_TRUE(c.thirdPersonActive);
  EXPECT_FALSE(c.tpSwitching);
}

struct WallCase {
  const char* name;
  const char* tag;
  bool pulledIn;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
inline void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }


class ThirdPersonWall : public CameraTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(ThirdPersonWall, PullsTheCameraInFrontOfIt) {
  const WallCase& c = GetParam();
  // A wall 3 m behind the player, whose face is at z = -2.75.
  load([&c](eng::Engine& e) { box(e, "Wall", {0, 2, -3}, {12, 4, 0.5f}, c.tag); });
  CameraControl& cc = camera();
  tap();
  seconds(1.5);
  ASSERT_TRUE(cc.thirdPersonActive);
  const float z = cam().position().z;
  if (c.pulledIn) {
    EXPECT_LT(cc.currentDistance, -1);
    // The wall is centred on z = -3 and 0.5 thick, so its near face is at -2.75. The camera has to
    // stand in front of that by at least half the collision sphere's size.
    EXPECT_GT(z, -2.75f + cc.sphereSizeTpCol * 0.5f);
  } else {
    // Zero means no correction at all: these tags are looked through, and the camera stands beyond
    // the wall.
    EXPECT_EQ(cc.currentDistance, 0);
    EXPECT_LT(z, -6);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ThirdPersonWall,
                         ::testing::Values(WallCase{"Solid", "Untagged", true}, WallCase{"Usable", "Usable", false},
                                           WallCase{"NoHitMark", "NoHitMark", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, OpenGroundLeavesTheCameraAtItsZoom) {
  load();
  CameraControl& cc = camera();
  tap();
  seconds(1.5);
  EXPECT_EQ(cc.currentDistance, 0);
  EXPECT_NEAR(cc.smoothedDistance, cc.zoomDistance, 0.05f);
  // The third-person view starts at 65 percent of the largest zoom.
  EXPECT_FLOAT_EQ(cc.zoomDistance, 0.65f * cc.maxZoom);
}

struct FollowCase {
  const char* name;
  bool moved;  // the player was moved on purpose: the camera follows rigidly
  bool snaps;
};
inline void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }


class Follow : public CameraTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(Follow, SnapsOnlyAfterAMove) {
  load();
  const Vec3 to = root->transform().position() + Vec3(5, 0, 0);
  root->transform().setPosition(to);
  // A fresh stamp marks the jump as deliberate. Without it the camera smooths the 5 m and is still
  // more than 1 m behind after a frame.
  if (GetParam().moved) camera().movingTime = now();
  frames(1);
  const float lag = std::fabs(cam().position().x - to.x);
  if (GetParam().snaps)
    EXPECT_LT(lag, 0.01f);
  else
    EXPECT_GT(lag, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Follow,
                         ::testing::Values(FollowCase{"Moved", true, true}, FollowCase{"Walked", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, TheWeaponDipsOncePerLandingAndNeverAtRest) {
  load({}, 1.0f);
  Ironsights& a = aim();
  float lowest = 0;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    lowest = std::min(lowest, a.jumpAmt);
  }
  // An exact zero: at rest not even a tiny dip may appear in the 120 frames.
  EXPECT_EQ(lowest, 0);

  root->transform().setPosition(root->transform().position() + Vec3(0, 2, 0));
  int dips = 0;
  bool dipping = false;
  for (int i = 0; i < 180; ++i) {
    frames(1);
    lowest = std::min(lowest, a.jumpAmt);
    // Counts only the change from off to on, as landState can stay up for several frames of one
    // landing.
    if (camera().landState && !dipping) ++dips;
    dipping = camera().landState;
  }
  EXPECT_EQ(dips, 1);
  EXPECT_LT(lowest, 0);
  EXPECT_EQ(a.jumpAmt, 0);
}

}  // namespace
}  // namespace vitals_test
