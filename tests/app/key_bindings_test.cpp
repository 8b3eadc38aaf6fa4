// The game's key-binding table driving the touch-input kit's names.
#include "app/key_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "tests/support/fixture.h"

namespace app {
namespace {

using eng::BindingAction;

// Key and mouse events go into `keys`, which turns them into named buttons and axes on the
// engine's touch input; `in` refers to that same input, so the tests read the result there after
// stepping a frame. GoogleTest builds a new fixture for each test, so held keys and queued clicks
// do not carry over.
class KeyBindingsTest : public eng::testing::EngineTest {
 protected:
  eng::KeyBindings keys{engine.input(), keyBindingTable()};
  eng::TouchInput& in = engine.input();
  void frame() { engine.step(eng::testing::kFrame); }
};

TEST_F(KeyBindingsTest, EveryRowNamesAButtonOrAxisTheGameReads) {
  for (const eng::KeyBinding& b : keyBindingTable()) {
    const std::string target(b.target);
    switch (b.action) {
      case BindingAction::Hold:
      case BindingAction::Tap: EXPECT_TRUE(in.hasButton(target)) << b.key << " -> " << target; break;
      case BindingAction::Axis: EXPECT_TRUE(in.hasAxis(target)) << b.key << " -> " << target; break;
      // A click target is not looked up among the buttons or axes here, only required to be
      // non-empty.
      case BindingAction::Click: EXPECT_FALSE(target.empty()) << b.key; break;
    }
  }
}

TEST_F(KeyBindingsTest, KeysHoldTheirButtonsAndTwoKeysShareOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"W", "Forward"}, {"Down", "Back"},   {"A", "Left"},        {"D", "Right"},   {"Space", "Jump"},
      {"C", "Crouch"},  {"Left Shift", "Sprint"}, {"R", "Reload"}, {"E", "Use"},     {"Mouse Left", "Fire"},
      {"Mouse Right", "Zoom"}, {"3", "Select Weapon 3"}, {"9", "Select Weapon 9"}, {"Escape", "Pause"},
  };
  for (const auto& [key, button] : cases) {
    // Each press and release gets its own frame, because the button state is read after a step.
    keys.keyEvent(key, true);
    frame();
    EXPECT_TRUE(in.getButtonDown(button)) << key;
    keys.keyEvent(key, false);
    frame();
    EXPECT_FALSE(in.getButton(button)) << key;
  }
  // W and Up both move forward: letting go of one keeps it held.
  keys.keyEvent("W", true);
  keys.keyEvent("Up", true);
  keys.keyEvent("W", false);
  frame();
  EXPECT_TRUE(in.getButton("Forward"));
  // Up is still down at this point, so this call is what lets Forward go.
  keys.releaseAll();
  frame();
  EXPECT_FALSE(in.getButton("Forward"));
}

TEST_F(KeyBindingsTest, TheMouseLooksAndTheWheelSwitchesWeapons) {
  keys.mouseMotion(12, -4);
  keys.mouseMotion(3, 0);
  frame();
  // Motion within a frame adds up at a tenth per unit: (12 + 3) * 0.1 = 1.5, and -4 gives -0.4.
  EXPECT_FLOAT_EQ(in.getAxisRaw("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Mouse Y"), -0.4f);
  frame();
  EXPECT_FLOAT_EQ(in.getAxisRaw("Mouse X"), 0.0f) << "motion lasts one frame";

  keys.keyEvent("Wheel Up", true);
  // The release arrives before any frame has run, yet the press must still show in the next one.
  keys.keyEvent("Wheel Up", false);
  frame();
  EXPECT_TRUE(in.getButtonDown("Select Next Weapon"));
  keys.keyEvent("Wheel Down", true);
  keys.keyEvent("Wheel Down", false);
  frame();
  EXPECT_TRUE(in.getButtonDown("Select Previous Weapon"));
}

TEST_F(KeyBindingsTest, EscapeAsksForThePauseOrResumeButton) {
  keys.keyEvent("Escape", true);
  ASSERT_EQ(keys.pendingClicks().size(), 1u);
  // Pending clicks are held as row indices into the binding table.
  EXPECT_EQ(keyBindingTable()[keys.pendingClicks()[0]].target, "ResumeGame|PauseGame");
  keys.keyEvent("Escape", true);  // a repeat
  EXPECT_EQ(keys.pendingClicks().size(), 1u);
}

}  // namespace
}  // namespace app
