/*
 * Drives the player's mouse look through a loaded rig and checks the yaw, pitch, recoil and cursor
 * state that come out. Each rig test calls load() before look(), because look() searches the
 * engine for a component that the scene creates. Input then goes in through the scripted axes, or
 * as pixels through KeyBindings, and takes effect when frames() steps the engine. The angle clamp
 * is static, so its table runs without a scene.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <string>

#include "core/settings_keys.h"
#include "platform/store/settings_store.h"
#include "platform/ui/touch_control.h"
#include "platform/ui/ui.h"
#include "platform/window/key_bindings.h"
#include "tests/player/vitals_rig.h"

namespace vitals_test {
namespace {

struct PitchCase {
  const char* name;
  float mouseY;  // pointer motion each frame
  float recoilY;
  bool invert;
  // Expected after the last frame. In each row inputY is rotationY plus the remaining recoil, and
  // the limit of 85 applies to that sum: with recoil 5, rotationY stops at 80 looking up but
  // reaches -90 looking down.
  float rotationY;
  float inputY;
  float recoilAfter;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
inline void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }


// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the one RigTest already has.
class Pitch : public RigTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(Pitch, StaysWithinTheLimitsRecoilIncluded) {
  const PitchCase& c = GetParam();
  load();
  SmoothMouseLook& l = look();
  l.invertVerticalLook = c.invert;
  l.recoilY = c.recoilY;
  // At motion 5 the look asks for 20 degrees a frame, 1200 in all, so the pitch ends at its limit.
  for (int i = 0; i < 60; ++i) {
    script.axis("Mouse Y", c.mouseY);
    frames(1);
  }
  EXPECT_FLOAT_EQ(l.rotationY, c.rotationY);
  EXPECT_FLOAT_EQ(l.inputY, c.inputY);
  EXPECT_FLOAT_EQ(l.recoilY, c.recoilAfter);
  // Positive pitch looks up.
  const float up = l.transform().forward().y;
  EXPECT_NEAR(up, std::sin(c.inputY * eng::kDeg2Rad), 0.02f);
}

// Mouse motion turns by motion × sensitivity (4) degrees a frame.
INSTANTIATE_TEST_SUITE_P(
    Table, Pitch,
    ::testing::Values(PitchCase{"Up", 5, 0, false, 85, 85, 0}, PitchCase{"Down", -5, 0, false, -85, -85, 0},
                      PitchCase{"InvertedUp", 5, 0, true, -85, -85, 0},
                      PitchCase{"RecoilKeepsTheSum", 5, 5, false, 80, 85, 5},
                      PitchCase{"FastLookFoldsTheRecoilIn", 25, 5, false, 85, 85, 0},
                      PitchCase{"RecoilLookingDown", -5, 5, false, -90, -85, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, DeadzoneAimingTurnsNothing) {
  load();
  look().dzAiming = true;
  // Without the flag these frames would ask for 5 × 4 × 10 = 200 degrees of yaw.
  for (int i = 0; i < 10; ++i) {
    script.axis("Mouse X", 5);
    frames(1);
  }
  EXPECT_EQ(look().rotationX, 0);
  EXPECT_EQ(look().horizontalDelta, 0);
}

TEST_F(RigTest, TurningReportsTheYawOfTheFrame) {
  load();
  script.axis("Mouse X", 2);
  frames(1);
  EXPECT_FLOAT_EQ(look().horizontalDelta, 8);
  EXPECT_FLOAT_EQ(look().rotationX, 8);
}

// Mouse motion in pixels, as the window hands it over: the stored sensitivity is the turn per
// pixel, a change applies at once, and a stored value out of range gives the default.
TEST_F(RigTest, TheStoredSensitivityIsTheTurnPerPixel) {
  // Stored before load(), so the scene must pick the values up as it starts. The unit is a
  // thousandth of a degree per pixel: 140 turns 100 pixels into 14 degrees.
  engine.settings().setInt(keys::MouseSensitivity, 140);
  engine.settings().setInt(keys::TouchSensitivity, 640);
  eng::TouchControl* touch = nullptr;
  load([&](eng::Engine& e) {
    eng::GameObject& o = e.createObject("TouchLook");
    o.addComponent<eng::RectTransform>();
    touch = &o.addComponent<eng::TouchControl>();
    touch->kind = eng::TouchControlKind::LookArea;
    touch->sensitivity = 0.08f;
  });
  eng::KeyBindings mouse(engine.input(), {});
  const auto turnOf = [&](float pixels) {
    // Yaw accumulates over the calls, so only the difference belongs to this motion.
    const float before = look().rotationX;
    mouse.mouseMotion(pixels, 0);
    frames(1);
    return look().rotationX - before;
  };
  EXPECT_NEAR(turnOf(100), 14, 1e-3);
  ASSERT_NE(touch, nullptr);
  // The touch control's factor is multiplied by the look's own 4, so 640 leaves 0.16 in the
  // control.
  EXPECT_NEAR(touch->sensitivity * look().sensitivity, 0.64f, 1e-5) << "degrees per reference pixel";

  look::storeMouseSensitivity(engine, 35);
  EXPECT_NEAR(turnOf(100), 3.5f, 1e-3);
  EXPECT_EQ(engine.settings().getInt(keys::MouseSensitivity), 35);

  for (int bad : {0, -3, 1000000}) {
    engine.settings().setInt(keys::MouseSensitivity, bad);
    engine.settings().setInt(keys::TouchSensitivity, bad);
    // The values were written straight to the settings, so they are applied here by hand;
    // storeMouseSensitivity does both.
    look::applySensitivity(engine);
    EXPECT_NEAR(turnOf(100), 7, 1e-3) << bad << ": 0.07 degrees per pixel";
    EXPECT_NEAR(touch->sensitivity, 0.08f, 1e-6) << bad;
  }
  EXPECT_EQ(look().sensitivity, 4) << "the look's own factor stays as it is";
}

TEST_F(RigTest, APausedGameFreesTheCursorAndHoldsTheView) {
  load();
  EXPECT_EQ(engine.input().cursorLock(), eng::CursorLock::Locked);
  EXPECT_FALSE(engine.input().cursorVisible());
  const eng::Quat before = look().transform().rotation();
  engine.setTimeScale(0);
  for (int i = 0; i < 5; ++i) {
    script.axis("Mouse X", 5);
    frames(1);
  }
  EXPECT_EQ(engine.input().cursorLock(), eng::CursorLock::None);
  EXPECT_TRUE(engine.input().cursorVisible());
  EXPECT_EQ(look().rotationX, 0);
  EXPECT_EQ(look().transform().rotation(), before);
}

struct ClampCase {
  float angle, min, max, result;
};
inline void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.angle << " in " << c.min << ".." << c.max; }


class Clamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(Clamp, KeepsTheSignOfTheRemainder) {
  const ClampCase& c = GetParam();
  EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.result);
  EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.result);
}

// Whole turns come off before the limits apply: 370 gives 10, not 360, and -720.5 gives -0.5, not
// 359.5, which would clamp to 85. NaN must come out as 0.
INSTANTIATE_TEST_SUITE_P(Table, Clamp,
                         ::testing::Values(ClampCase{370, -360, 360, 10}, ClampCase{-370, -360, 360, -10},
                                           ClampCase{100, -85, 85, 85}, ClampCase{-720.5f, -85, 85, -0.5f},
                                           ClampCase{NAN, -85, 85, 0}));

}  // namespace
}  // namespace vitals_test
