#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {
namespace {

// What a reader sees of one button in one frame: D down (and held), H held, U up, - idle.
char frameCode(const TouchInput& in, ButtonId id) {
  const bool held = in.getButton(id), down = in.getButtonDown(id), up = in.getButtonUp(id);
  // A frame never contradicts itself.
  EXPECT_FALSE(down && !held);
  EXPECT_FALSE(up && held);
  if (down) return 'D';
  if (up) return 'U';
  return held ? 'H' : '-';
}

// Each string holds the source's actions before one sample: h hold, r release, p press.
std::string playButton(const std::vector<std::string>& frames) {
  TouchInput in;
  ScriptedInput script(in);
  const ButtonId fire = in.buttonId("Fire");
  std::string seen;
  for (const std::string& actions : frames) {
    for (char c : actions) {
      if (c == 'h') script.hold("Fire");
      if (c == 'r') script.release("Fire");
      if (c == 'p') script.press("Fire");
    }
    in.sample(1.0f / 60.0f);
    seen += frameCode(in, fire);
  }
  return seen;
}

struct ButtonCase {
  const char* what;
  std::vector<std::string> frames;
  const char* expected;
};

TEST(InputButtons, EdgesAcrossSamples) {
  const ButtonCase cases[] = {
      {"hold across frames", {"h", "", "", "r", ""}, "DHHU-"},
      {"redundant writes add no edges", {"hh", "h", "rr", "r"}, "DHU-"},
      {"tap between two samples", {"hr", "", ""}, "DU-"},
      {"scripted press", {"p", "", ""}, "DU-"},
      {"press on consecutive frames", {"p", "p", ""}, "DUDU"},
      {"release and re-press between samples", {"h", "", "rh", "", "r"}, "DHUDU"},
      {"hold again right after a tap", {"hr", "h", ""}, "DUD"},
      {"a tap queued behind a tap", {"hrh", "", "r", ""}, "DUDU"},
      {"a double tap within one frame shows once", {"hrhr", "", ""}, "DU-"},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Queued edges show after the last action; give them frames to appear.
    std::vector<std::string> frames = c.frames;
    while (frames.size() < std::string(c.expected).size()) frames.emplace_back();
    EXPECT_EQ(playButton(frames), c.expected);
  }
}

TEST(InputButtons, ChangesShowOnlyAtTheNextSample) {
  TouchInput in;
  const ButtonId jump = in.buttonId("Jump");
  in.setButton(jump, true);
  EXPECT_FALSE(in.getButton(jump));
  EXPECT_FALSE(in.getButtonDown(jump));
  in.sample(0.016f);
  EXPECT_TRUE(in.getButtonDown(jump));
  // Other buttons are untouched.
  EXPECT_FALSE(in.getButton("Crouch"));
}

TEST(InputHandles, HandlesAndNamesReadTheSame) {
  TouchInput in;
  ScriptedInput script(in);
  script.hold("Fire");
  script.hold("Select Weapon 9");
  script.press("Reload");
  script.axis("Joystick Move X", -0.5f);
  script.axis("Mouse Y", 4.0f);
  in.sample(0.1f);
  script.release("Fire");
  in.sample(0.1f);

  for (std::string_view name : TouchInput::standardButtons()) {
    SCOPED_TRACE(std::string(name));
    const ButtonId id = in.buttonId(name);
    ASSERT_TRUE(id.valid());
    EXPECT_EQ(in.buttonName(id), name);
    EXPECT_EQ(in.getButton(id), in.getButton(name));
    EXPECT_EQ(in.getButtonDown(id), in.getButtonDown(name));
    EXPECT_EQ(in.getButtonUp(id), in.getButtonUp(name));
  }
  for (std::string_view name : TouchInput::standardAxes()) {
    SCOPED_TRACE(std::string(name));
    const AxisId id = in.axisId(name);
    ASSERT_TRUE(id.valid());
    EXPECT_EQ(in.axisName(id), name);
    EXPECT_EQ(in.getAxis(id), in.getAxis(name));
    EXPECT_EQ(in.getAxisRaw(id), in.getAxisRaw(name));
  }
  // The states set above really landed on their own controls.
  EXPECT_TRUE(in.getButtonUp("Fire"));
  EXPECT_TRUE(in.getButton("Select Weapon 9"));
  EXPECT_TRUE(in.getButtonUp("Reload"));
  EXPECT_FLOAT_EQ(in.getAxisRaw("Joystick Move X"), -0.5f);
  EXPECT_FALSE(in.getButton("Select Weapon 8"));
}

TEST(InputHandles, InvalidHandlesReadNothingAndRefuseWrites) {
  TouchInput in;
  LogCapture log;
  const ButtonId none{};
  const ButtonId foreign{static_cast<std::uint32_t>(in.buttonCount())};
  for (ButtonId id : {none, foreign}) {
    EXPECT_FALSE(in.getButton(id));
    EXPECT_FALSE(in.getButtonDown(id));
    EXPECT_FALSE(in.getButtonUp(id));
    EXPECT_FALSE(in.setButton(id, true));
    EXPECT_FALSE(in.pressButton(id));
  }
  const AxisId badAxis{static_cast<std::uint32_t>(in.axisCount())};
  EXPECT_EQ(in.getAxis(badAxis), 0.0f);
  EXPECT_FALSE(in.setAxis(badAxis, 1.0f));
  EXPECT_FALSE(in.addAxis(badAxis, 1.0f));
  EXPECT_FALSE(in.setAxisSettings(badAxis, {}));
  EXPECT_GE(log.count(LogLevel::Warning), 1u);
  EXPECT_EQ(in.buttonCount(), TouchInput::standardButtons().size());
}

TEST(InputUnknownNames, ReadsGiveNothingAndWarnOncePerName) {
  TouchInput in;
  LogCapture log;
  for (int frame = 0; frame < 3; ++frame) {
    in.sample(0.016f);
    EXPECT_FALSE(in.getButton("Fire2"));
    EXPECT_FALSE(in.getButtonDown("Fire2"));
    EXPECT_FALSE(in.getButtonUp("Fire2"));
    EXPECT_FALSE(in.buttonId("Fire2").valid());
    EXPECT_EQ(in.getAxis("Strafe"), 0.0f);
    EXPECT_EQ(in.getAxisRaw("Strafe"), 0.0f);
    EXPECT_FALSE(in.axisId("Strafe").valid());
  }
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.containsWarning("\"Fire2\""));
  EXPECT_TRUE(log.containsWarning("\"Strafe\""));

  // Another unknown name gets its own warning.
  EXPECT_FALSE(in.getButton("fire"));
  EXPECT_EQ(log.count(LogLevel::Warning), 3u);
}

TEST(InputUnknownNames, WritesAreRefusedWithAWarning) {
  TouchInput in;
  ScriptedInput script(in);
  LogCapture log;
  EXPECT_FALSE(script.hold("Shoot"));
  EXPECT_FALSE(script.press("Shoot"));
  EXPECT_FALSE(script.axis("Look X", 1.0f));
  EXPECT_FALSE(in.addAxis("Look X", 1.0f));
  EXPECT_TRUE(log.containsWarning("\"Shoot\""));
  EXPECT_TRUE(log.containsWarning("\"Look X\""));
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  // Refused means nothing was created behind the caller's back.
  EXPECT_FALSE(in.hasButton("Shoot"));
  EXPECT_FALSE(in.hasAxis("Look X"));
  EXPECT_EQ(in.buttonCount(), TouchInput::standardButtons().size());
  EXPECT_EQ(in.axisCount(), TouchInput::standardAxes().size());
}

TEST(InputAxes, RangeAxisSmoothingFollowsSensitivityGravityAndSnap) {
  struct Step {
    float set;  // NaN: leave the source alone
    float raw, smoothed;
  };
  const float keep = std::nanf("");
  const Step steps[] = {
      {1.0f, 1.0f, 0.3f}, {keep, 1.0f, 0.6f}, {keep, 1.0f, 0.9f}, {keep, 1.0f, 1.0f},  // rises at 3/s
      {0.0f, 0.0f, 0.7f}, {keep, 0.0f, 0.4f},                                          // falls at 3/s
      {-1.0f, -1.0f, -0.3f},                                                           // snaps past 0
      {-0.5f, -0.5f, -0.5f},                                                           // reaches a nearer target
      {0.25f, 0.25f, 0.25f},                                                           // snap, then 0.3 is enough
      {3.0f, 1.0f, 0.55f},                                                             // raw clamped to 1
      {-7.0f, -1.0f, -0.3f},
  };
  TouchInput in;
  const AxisId x = in.axisId("Joystick Move X");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    if (!std::isnan(s.set)) in.setAxis(x, s.set);
    in.sample(0.1f);
    EXPECT_FLOAT_EQ(in.getAxisRaw(x), s.raw);
    EXPECT_NEAR(in.getAxis(x), s.smoothed, 1e-5f);
  }
}

TEST(InputAxes, SettingsChangeTheRates) {
  TouchInput in;
  const AxisId y = in.axisId("Joystick Move Y");

  AxisSettings noSnap;
  noSnap.snap = false;
  noSnap.gravity = 5.0f;
  ASSERT_TRUE(in.setAxisSettings(y, noSnap));
  in.setAxis(y, 1.0f);
  for (int i = 0; i < 4; ++i) in.sample(0.1f);
  in.setAxis(y, -1.0f);
  in.sample(0.1f);
  EXPECT_NEAR(in.getAxis(y), 0.5f, 1e-5f);  // without snap it first falls back at gravity

  AxisSettings instant;
  instant.sensitivity = kInfinity;
  instant.gravity = kInfinity;
  ASSERT_TRUE(in.setAxisSettings(y, instant));
  in.setAxis(y, 0.8f);
  in.sample(0.0f);
  EXPECT_FLOAT_EQ(in.getAxis(y), 0.8f);

  LogCapture log;
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    AxisSettings s;
    s.gravity = bad;
    EXPECT_FALSE(in.setAxisSettings(y, s));
  }
  EXPECT_EQ(log.count(LogLevel::Warning), 3u);
  EXPECT_EQ(in.axisSettings(y).gravity, kInfinity);
}

TEST(InputAxes, PointerAxesAreRawDeltasConsumedEachSample) {
  TouchInput in;
  const AxisId mouseX = in.axisId("Mouse X");
  const AxisId wheel = in.axisId("Mouse Scroll Wheel");
  in.setAxis(mouseX, 12.5f);
  in.addAxis(wheel, 0.75f);
  in.addAxis(wheel, 0.75f);
  in.sample(0.1f);
  EXPECT_FLOAT_EQ(in.getAxisRaw(mouseX), 12.5f);  // not clamped
  EXPECT_FLOAT_EQ(in.getAxis(mouseX), 12.5f);     // not smoothed
  EXPECT_FLOAT_EQ(in.getAxis(wheel), 1.5f);       // events add up within a frame
  in.sample(0.1f);
  EXPECT_EQ(in.getAxisRaw(mouseX), 0.0f);  // no motion, no delta
  EXPECT_EQ(in.getAxis(wheel), 0.0f);

  // A range axis keeps its position across samples.
  in.setAxis("Xbox R Trigger", 0.5f);
  for (int i = 0; i < 3; ++i) in.sample(0.1f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Xbox R Trigger"), 0.5f);
}

TEST(InputAxes, NonFiniteValuesAreRefused) {
  TouchInput in;
  const AxisId x = in.axisId("Mouse X");
  in.setAxis(x, 2.0f);
  LogCapture log;
  EXPECT_FALSE(in.setAxis(x, std::nanf("")));
  EXPECT_FALSE(in.setAxis(x, kInfinity));
  in.sample(0.1f);
  EXPECT_FLOAT_EQ(in.getAxisRaw(x), 2.0f);

  const float big = std::numeric_limits<float>::max();
  EXPECT_TRUE(in.setAxis(x, big));
  EXPECT_FALSE(in.addAxis(x, big));  // the sum would overflow
  in.sample(0.1f);
  EXPECT_EQ(in.getAxisRaw(x), big);
  EXPECT_EQ(log.count(LogLevel::Warning), 3u);
}

TEST(InputNames, TheGamesNamesAreRegistered) {
  struct NameCase {
    const char* name;
    bool button;
    AxisKind kind;
  };
  const NameCase cases[] = {
      {"Fire", true, {}},
      {"Fire Mode", true, {}},
      {"Toggle Deadzone Aiming", true, {}},
      {"Select Weapon 0", true, {}},
      {"Select Weapon 9", true, {}},
      {"Select Previous Weapon", true, {}},
      {"Lean Right", true, {}},
      {"Back", true, {}},
      {"Mouse X", false, AxisKind::PointerDelta},
      {"Mouse Y", false, AxisKind::PointerDelta},
      {"Mouse Scroll Wheel", false, AxisKind::PointerDelta},
      {"Joystick Look Y", false, AxisKind::Range},
      {"Xbox L Trigger", false, AxisKind::Range},
      {"Xbox Dpad X", false, AxisKind::Range},
  };
  TouchInput in;
  LogCapture log;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.button) {
      EXPECT_TRUE(in.buttonId(c.name).valid());
    } else {
      const AxisId id = in.axisId(c.name);
      ASSERT_TRUE(id.valid());
      EXPECT_EQ(in.axisSettings(id).kind, c.kind);
    }
  }
  // The lists hold no duplicates, and every listed name is live in a fresh kit.
  EXPECT_EQ(in.buttonCount(), TouchInput::standardButtons().size());
  EXPECT_EQ(in.axisCount(), TouchInput::standardAxes().size());
  for (std::string_view n : TouchInput::standardButtons()) EXPECT_TRUE(in.hasButton(n)) << n;
  for (std::string_view n : TouchInput::standardAxes()) EXPECT_TRUE(in.hasAxis(n)) << n;
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST(InputNames, RegisteringTwiceKeepsTheHandle) {
  TouchInput in;
  LogCapture log;
  const ButtonId extra = in.registerButton("Debug Overlay");
  ASSERT_TRUE(extra.valid());
  EXPECT_EQ(in.registerButton("Debug Overlay"), extra);
  EXPECT_EQ(in.registerButton("Fire"), in.buttonId("Fire"));
  AxisSettings other;
  other.sensitivity = 10.0f;
  EXPECT_EQ(in.registerAxis("Mouse X", other), in.axisId("Mouse X"));
  EXPECT_EQ(in.axisSettings(in.axisId("Mouse X")).kind, AxisKind::PointerDelta);
  EXPECT_FALSE(in.registerButton("").valid());
  EXPECT_FALSE(in.registerAxis("").valid());
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

// The cursor lock is a request of the frame: it lapses at the next sample unless asked again,
// and the mouse scale refuses what is not a positive number.
TEST(InputState, TheCursorLockLapsesEachFrameAndTheMouseScaleIsChecked) {
  TouchInput in;
  in.setCursorLock(CursorLock::Locked);
  in.setCursorVisible(false);
  in.sample(0.016f);
  EXPECT_EQ(in.cursorLock(), CursorLock::None);
  EXPECT_TRUE(in.cursorVisible());

  EXPECT_EQ(in.mouseScale(), TouchInput::kDefaultMouseScale);
  in.setMouseScale(0.0175f);
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) in.setMouseScale(bad);
  EXPECT_EQ(in.mouseScale(), 0.0175f);
}

TEST(InputState, PointerCursorAndReset) {
  TouchInput in;
  ScriptedInput script(in);
  script.pointer(true);
  EXPECT_FALSE(in.pointerHeld());
  in.sample(0.016f);
  EXPECT_TRUE(in.pointerHeld());

  EXPECT_EQ(in.cursorLock(), CursorLock::None);
  EXPECT_TRUE(in.cursorVisible());
  in.setCursorLock(CursorLock::Locked);
  in.setCursorVisible(false);
  EXPECT_EQ(in.cursorLock(), CursorLock::Locked);
  EXPECT_FALSE(in.cursorVisible());

  const ButtonId sprint = in.buttonId("Sprint");
  script.hold("Sprint");
  script.press("Use");  // still waiting to show its release
  script.axis("Joystick Move X", 1.0f);
  in.sample(0.1f);
  script.axis("Mouse X", 3.0f);  // pending, not yet sampled

  in.resetAll();
  EXPECT_FALSE(in.getButton(sprint));
  EXPECT_FALSE(in.getButtonDown(sprint));
  EXPECT_FALSE(in.getButton("Use"));
  EXPECT_EQ(in.getAxis("Joystick Move X"), 0.0f);
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.cursorLock(), CursorLock::None);
  EXPECT_TRUE(in.cursorVisible());

  // Nothing left over surfaces later, and handles still work.
  in.sample(0.1f);
  EXPECT_EQ(frameCode(in, sprint), '-');
  EXPECT_EQ(frameCode(in, in.buttonId("Use")), '-');
  EXPECT_EQ(in.getAxisRaw("Mouse X"), 0.0f);
  EXPECT_EQ(in.getAxisRaw("Joystick Move X"), 0.0f);
  script.hold("Sprint");
  in.sample(0.1f);
  EXPECT_EQ(frameCode(in, sprint), 'D');
}

// A button or axis whose on-screen controls are all hidden reads as released, whatever its
// source holds; one no on-screen control produces is never touched.
TEST(InputOnScreenControls, HiddenControlsReadAsReleased) {
  TouchInput in;
  ScriptedInput script(in);
  const ButtonId jump = in.buttonId("Jump"), fire = in.buttonId("Fire");
  const AxisId moveX = in.axisId("Joystick Move X"), lookX = in.axisId("Mouse X");
  in.addControl(jump, ControlView::Shown);
  in.addControl(moveX, ControlView::Shown);
  in.addControl(lookX, ControlView::Shown);
  auto hide = [&](bool hidden) {
    const ControlView from = hidden ? ControlView::Shown : ControlView::Hidden;
    const ControlView to = hidden ? ControlView::Hidden : ControlView::Shown;
    in.removeControl(jump, from);
    in.addControl(jump, to);
    in.removeControl(moveX, from);
    in.addControl(moveX, to);
    in.removeControl(lookX, from);
    in.addControl(lookX, to);
  };
  const float dt = 1.0f / 60.0f;
  script.hold("Jump");
  script.hold("Fire");
  AxisSettings instant = in.axisSettings(moveX);
  instant.sensitivity = instant.gravity = kInfinity;
  ASSERT_TRUE(in.setAxisSettings(moveX, instant));
  script.axis("Joystick Move X", 0.8f);
  in.sample(dt);
  EXPECT_EQ(frameCode(in, jump), 'D');
  EXPECT_EQ(in.getAxis(moveX), 0.8f);

  hide(true);
  EXPECT_TRUE(in.isHidden(jump));
  std::string seen;
  for (int i = 0; i < 3; ++i) {
    script.axis("Mouse X", 5);
    script.press("Jump");  // taps on a hidden control go nowhere
    script.hold("Jump");
    in.sample(dt);
    seen += frameCode(in, jump);
    EXPECT_EQ(in.getAxisRaw(moveX), 0.0f);
    EXPECT_EQ(in.getAxis(moveX), 0.0f);
    EXPECT_EQ(in.getAxisRaw("Mouse X"), 0.0f);
    EXPECT_EQ(in.getAxis("Joystick Move X"), 0.0f);
    EXPECT_FALSE(in.getButton("Jump"));
  }
  EXPECT_EQ(seen, "U--");
  EXPECT_EQ(frameCode(in, fire), 'H') << "no on-screen control: untouched";

  // Shown again while the source still holds it: a fresh press; the stick is where it is held.
  hide(false);
  EXPECT_FALSE(in.isHidden(jump));
  in.sample(dt);
  EXPECT_EQ(frameCode(in, jump), 'D');
  EXPECT_EQ(in.getAxis(moveX), 0.8f);
  EXPECT_EQ(in.getAxisRaw(lookX), 0.0f) << "motion made while hidden is dropped";

  // Let go while hidden: nothing comes back.
  hide(true);
  in.sample(dt);
  script.release("Jump");
  in.sample(dt);
  hide(false);
  in.sample(dt);
  EXPECT_EQ(frameCode(in, jump), '-');
}

// With several on-screen controls for one button, it works while any of them shows; removals
// that were never added and invalid handles change nothing.
TEST(InputOnScreenControls, AnyShownControlKeepsTheButton) {
  TouchInput in;
  ScriptedInput script(in);
  const ButtonId next = in.buttonId("Select Next Weapon");
  in.addControl(next, ControlView::Shown);
  in.addControl(next, ControlView::Hidden);
  in.removeControl(next, ControlView::Hidden);
  in.removeControl(next, ControlView::Hidden);  // never added twice: ignored
  in.addControl(next, ControlView::Hidden);
  in.addControl(ButtonId{}, ControlView::Hidden);
  in.removeControl(AxisId{}, ControlView::Shown);
  script.hold("Select Next Weapon");
  in.sample(0.02f);
  EXPECT_FALSE(in.isHidden(next));
  EXPECT_EQ(frameCode(in, next), 'D');
  in.removeControl(next, ControlView::Shown);
  in.sample(0.02f);
  EXPECT_TRUE(in.isHidden(next));
  EXPECT_EQ(frameCode(in, next), 'U');
  // The last control gone, the button is nobody's and reads its source again.
  in.removeControl(next, ControlView::Hidden);
  in.sample(0.02f);
  EXPECT_EQ(frameCode(in, next), 'D');
  // resetAll keeps the controls.
  in.addControl(next, ControlView::Hidden);
  in.resetAll();
  EXPECT_TRUE(in.isHidden(next));
}

}  // namespace
}  // namespace eng
