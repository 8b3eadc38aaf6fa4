/*
 * Writes scripted buttons and axes into the engine's input and checks the fields InputControl
 * derives from them. The fixture puts a player and an InputControl on one object and makes the
 * sticks respond at once. A test then sets the script, runs a frame and reads the fields, which
 * are only refreshed as frames pass. The script keeps its holds and axis positions between frames,
 * so later steps in a test build on earlier ones.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "player/fps_player.h"
#include "player/input_control.h"
#include "tests/support/game_state.h"

namespace {

using eng::Vec2;

class InputTest : public eng::testing::GameTest {
 protected:
  InputTest() {
    eng::GameObject& o = engine.createObject("Player");
    // On the same object as the InputControl, whose behaviour depends on the player's restarting
    // flag, as a test below relies on.
    player = &o.addComponent<FPSPlayer>();
    input = &o.addComponent<InputControl>();
    // Sticks that follow at once, so each frame reads the position the script set.
    eng::TouchInput& in = engine.input();
    // With gradual sticks, one frame would read only part of the scripted value and the exact
    // numbers in the tables would not hold.
    for (const char* axis : {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y"})
      in.setAxisSettings(in.axisId(axis), {eng::AxisKind::Range, eng::kInfinity, eng::kInfinity, true});
    // Lets both components run once, so a test's own first frame is not also their first.
    frames(1);
  }

  // Bound to the base fixture's engine, which is built before this member.
  eng::ScriptedInput script{engine.input()};
  FPSPlayer* player = nullptr;
  InputControl* input = nullptr;
};

// Controls are looked up by text, so a misspelt or missing name would not stop the build; this
// list catches it.
TEST_F(InputTest, TheKitCarriesEveryControlThePlayerReads) {
  const char* buttons[] = {"Fire", "Reload", "Fire Mode", "Jump", "Crouch", "Prone", "Sprint", "Zoom", "Lean Left",
                           "Lean Right", "Use", "Toggle Camera", "Throw Grenade", "Toggle Deadzone Aiming",
                           "Melee Attack", "Toggle Flashlight", "Holster Weapon", "Drop Weapon", "Bullet Time", "Help",
                           "Main Menu", "Pause", "Select Next Weapon", "Select Previous Weapon", "Select Next Grenade",
                           "Left", "Right", "Forward", "Back"};
  for (const char* b : buttons) EXPECT_TRUE(engine.input().hasButton(b)) << b;
  for (int n = 0; n <= 9; ++n) EXPECT_TRUE(engine.input().hasButton("Select Weapon " + std::to_string(n))) << n;
  const char* axes[] = {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y", "Mouse X", "Mouse Y",
                        "Mouse Scroll Wheel", "Xbox R Trigger", "Xbox L Trigger", "Xbox Dpad X", "Xbox Dpad Y"};
  for (const char* a : axes) EXPECT_TRUE(engine.input().hasAxis(a)) << a;
  EXPECT_EQ(logs.count(eng::LogLevel::Warning), 0u);
}

struct DeadzoneCase {
  Vec2 stick;
  // Expected both in moveInput and in moveX and moveY, since no direction button is held to add to
  // the stick.
  Vec2 move;
};
inline void PrintTo(const DeadzoneCase& c, std::ostream* os) { *os << "(" << c.stick.x << ", " << c.stick.y << ")"; }


class Deadzone : public InputTest, public ::testing::WithParamInterface<DeadzoneCase> {};

// The dead zone works on the stick's length and keeps its direction. (0.3, 0.4) has length 0.5,
// which becomes (0.5 - 0.2) / 0.8 = 0.375 along (0.6, 0.8), so (0.225, 0.3). (0.1, 0.1) is about
// 0.14 long and gives zero, and a length of 1 stays 1.
TEST_P(Deadzone, RescalesWhatLiesOutsideIt) {
  const DeadzoneCase& c = GetParam();
  script.axis("Joystick Move X", c.stick.x);
  script.axis("Joystick Move Y", c.stick.y);
  frames(1);
  EXPECT_NEAR(input->moveInput.x, c.move.x, 1e-5f);
  EXPECT_NEAR(input->moveInput.y, c.move.y, 1e-5f);
  EXPECT_NEAR(input->moveX, c.move.x, 1e-5f);
  EXPECT_NEAR(input->moveY, c.move.y, 1e-5f);
}

// The default dead zone is 0.2: the remaining 0.8 of the stick is stretched over 0..1.
INSTANTIATE_TEST_SUITE_P(Table, Deadzone,
                         ::testing::Values(DeadzoneCase{{0.1f, 0}, {0, 0}}, DeadzoneCase{{0, -0.19f}, {0, 0}},
                                           DeadzoneCase{{0.2f, 0}, {0, 0}}, DeadzoneCase{{0.3f, 0}, {0.125f, 0}},
                                           DeadzoneCase{{0, 1}, {0, 1}}, DeadzoneCase{{-1, 0}, {-1, 0}},
                                           DeadzoneCase{{0.6f, 0.8f}, {0.6f, 0.8f}},
                                           DeadzoneCase{{0.1f, 0.1f}, {0, 0}},
                                           DeadzoneCase{{0.3f, 0.4f}, {0.225f, 0.3f}}));

struct ButtonsCase {
  bool left, right, forward, back;
  // Sums of whole steps of one, so they can be compared exactly.
  float x, y;
};
// Names a row by the buttons held, such as LR for left and right together.
inline void PrintTo(const ButtonsCase& c, std::ostream* os) {
  *os << (c.left ? "L" : "") << (c.right ? "R" : "") << (c.forward ? "F" : "") << (c.back ? "B" : "");
}


class DirectionButtons : public InputTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(DirectionButtons, OppositeButtonsCancel) {
  const ButtonsCase& c = GetParam();
  const std::pair<const char*, bool> held[] = {{"Left", c.left}, {"Right", c.right}, {"Forward", c.forward}, {"Back", c.back}};
  for (const auto& [name, on] : held) on ? script.hold(name) : script.release(name);
  frames(1);
  EXPECT_EQ(input->moveXButton, c.x);
  EXPECT_EQ(input->moveYButton, c.y);
  // The stick is at rest, so the combined movement has to equal the buttons' share.
  EXPECT_EQ(input->moveX, c.x);
  EXPECT_EQ(input->moveY, c.y);
}

INSTANTIATE_TEST_SUITE_P(Table, DirectionButtons,
                         ::testing::Values(ButtonsCase{true, false, false, false, -1, 0},
                                           ButtonsCase{false, true, false, false, 1, 0},
                                           ButtonsCase{true, true, false, false, 0, 0},
                                           ButtonsCase{false, false, true, false, 0, 1},
                                           ButtonsCase{false, false, false, true, 0, -1},
                                           ButtonsCase{false, false, true, true, 0, 0},
                                           ButtonsCase{true, true, true, true, 0, 0}));

// The stick at (-0.6, 0.6) comes out of its dead zone as about (-0.573, 0.573). Forward adds up to
// 1.573 and is cut to 1, while Right against the stick leaves about 0.427, so the limit applies to
// the sum and the parts can still cancel.
TEST_F(InputTest, ButtonsAndTheStickAddUpToAtMostFull) {
  script.hold("Forward");
  script.axis("Joystick Move Y", 0.6f);
  script.axis("Joystick Move X", -0.6f);
  script.hold("Right");
  frames(1);
  EXPECT_EQ(input->moveY, 1);
  EXPECT_NEAR(input->moveX, 1 + input->moveInput.x, 1e-6f);
}

TEST_F(InputTest, TheLookStickIsShapedBeforeItsDeadzone) {
  // 0.5 × 0.5 × 60 frame-times: 0.25 at 60 frames a second, 0.5 at 30.
  script.axis("Joystick Look X", 0.5f);
  frames(3, 1.0f / 60);
  // Squaring comes first: 0.25 lies just outside the dead zone and gives 0.0625. With the dead
  // zone first, the raw 0.5 would already have been stretched to 0.375 before squaring.
  EXPECT_NEAR(input->lookInput.x, (0.25f - 0.2f) / 0.8f, 1e-4f);
  frames(60, 1.0f / 30);  // the smoothed frame time settles
  EXPECT_NEAR(input->lookInput.x, (0.5f - 0.2f) / 0.8f, 1e-4f);
  // The pointer adds its raw motion.
  script.axis("Mouse X", 2);
  frames(1, 1.0f / 30);
  // 2 + 0.375: the pointer's share goes through neither the squaring nor the dead zone.
  EXPECT_NEAR(input->lookX, 2 + (0.5f - 0.2f) / 0.8f, 1e-4f);
}

// 0.05 is too light to count and 0.2 is enough. The right trigger acts as Fire and the left as
// Zoom.
TEST_F(InputTest, TriggersHoldAboveATenth) {
  script.axis("Xbox R Trigger", 0.05f);
  script.axis("Xbox L Trigger", 0.2f);
  frames(1);
  EXPECT_FALSE(input->fireHold);
  EXPECT_TRUE(input->zoomHold);
  script.axis("Xbox R Trigger", 0.5f);
  frames(1);
  EXPECT_TRUE(input->fireHold);
}

// The pad is an axis, so presses have to be worked out from its changes. A press shows only on the
// frame a direction begins, while the hold stays up.
TEST_F(InputTest, TheDpadPressesOnceAHold) {
  script.axis("Xbox Dpad X", 1);
  frames(1);
  EXPECT_TRUE(input->xboxDpadRightHold);
  EXPECT_TRUE(input->xboxDpadRightPress);
  frames(1);
  EXPECT_TRUE(input->xboxDpadRightHold);
  EXPECT_FALSE(input->xboxDpadRightPress);
  // Going straight from right to left, with no stop at the centre, still counts as a new press.
  script.axis("Xbox Dpad X", -1);
  frames(1);
  EXPECT_FALSE(input->xboxDpadRightHold);
  EXPECT_TRUE(input->xboxDpadLeftHold);
  EXPECT_TRUE(input->xboxDpadLeftPress);
  script.axis("Xbox Dpad X", 0);
  frames(1);
  EXPECT_FALSE(input->xboxDpadLeftHold);
  EXPECT_FALSE(input->xboxDpadLeftPress);
  script.axis("Xbox Dpad X", -1);
  frames(1);
  EXPECT_TRUE(input->xboxDpadLeftPress);
  // The other axis is still at -1, so a direction held there must not swallow this press.
  script.axis("Xbox Dpad Y", 1);
  frames(1);
  EXPECT_TRUE(input->xboxDpadUpPress);
  EXPECT_FALSE(input->xboxDpadDownHold);
}

// A press flag lives for a single frame and comes together with the hold. Letting go raises
// usePressUp on the frame where useHold falls.
TEST_F(InputTest, PressesLastOneFrame) {
  script.press("Jump");
  frames(1);
  EXPECT_TRUE(input->jumpPress);
  EXPECT_TRUE(input->jumpHold);
  frames(1);
  EXPECT_FALSE(input->jumpPress);
  script.hold("Use");
  frames(1);
  EXPECT_TRUE(input->usePress);
  script.release("Use");
  frames(1);
  EXPECT_TRUE(input->usePressUp);
  EXPECT_FALSE(input->useHold);
  script.press("Select Weapon 7");
  frames(1);
  EXPECT_TRUE(input->selectWeap7Press);
  EXPECT_FALSE(input->selectWeap0Press);
}

// Fire is still held by the script, yet fireHold has to fall. Forward has been let go, yet moveY
// stays at 1: during a restart the other fields keep their last values instead of being read
// again.
TEST_F(InputTest, WhileRestartingOnlyFireLetsGo) {
  script.hold("Fire");
  script.hold("Forward");
  frames(1);
  ASSERT_TRUE(input->fireHold);
  player->restarting = true;
  script.release("Forward");
  frames(1);
  EXPECT_FALSE(input->fireHold);
  EXPECT_EQ(input->moveY, 1);
}

// A dead zone of 1 leaves a range of 1 - 1 = 0 to stretch over. Inside it the result has to be 0,
// and at full tilt 1, not the NaN that 0 / 0 would give.
TEST(InputDeadzone, ANoRangeDeadzoneNeverDividesByZero) {
  const Vec2 v = InputControl::applyDeadzone({0.5f, 0}, 1);
  EXPECT_EQ(v.x, 0);
  const Vec2 w = InputControl::applyDeadzone({1, 0}, 1);
  EXPECT_EQ(w.x, 1);
}

}  // namespace
