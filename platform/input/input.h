#pragma once
// The touch-input kit: virtual buttons and axes read by name (or by a handle cached once),
// cursor lock and visibility, and the "pointer held" flag.
//
// Sources (the scripted source, later the keyboard, mouse and on-screen controls) write a
// pending state at any time; the engine calls sample() once per frame, before the per-frame
// hooks, and only then do readers see the change. Every read within a frame sees the same
// snapshot.
//
// Buttons. A sample moves each button by at most one edge, so within a frame `down` implies
// `held` and `up` implies not `held`. A press and release that both happen between two samples
// are shown over two frames: down (and held) on the first, up on the next. A release and
// re-press between two samples likewise give up on one frame and down on the next. Up to three
// edges wait for later samples, so a tap on each of two consecutive frames still shows as two;
// beyond that the newest pair cancels out (the end state is kept, the extra tap is lost).
//
// Axes come in two kinds:
//  - Range: a position the source holds (sticks, triggers, d-pad). The raw value is clamped to
//    [-1, 1] and stays until the source changes it. The smoothed value moves toward the raw
//    value at `sensitivity` units per second and back toward rest at `gravity` units per
//    second (defaults 3 and 3, like keyboard axes); with `snap` a raw value of the opposite
//    sign first drops the smoothed value to 0. An infinite rate makes the axis follow at once.
//  - PointerDelta: motion since the previous sample ("Mouse X", "Mouse Y", the scroll wheel).
//    Unclamped, never smoothed, and each sample consumes it: without new motion it reads 0.
//
// On-screen controls. A button or axis may be produced by controls drawn on the screen (the
// move stick, the fire button...); each such control tells the kit whether it is shown. While
// every on-screen control of a button or axis is hidden, the button reads as released and the
// axis as at rest, whatever its sources hold (the scripted source included): hiding the controls
// takes them out of the player's hands. A held button hidden this way shows its up edge at the
// next sample; shown again while its source still holds it, it shows a down edge. A range axis
// comes back from rest toward what its source holds; pointer motion while hidden is dropped. A
// button or axis that no on-screen control produces is never affected.
//
// Unknown names read as false / 0 and warn once per name; writes to them are refused with a
// warning (also once per name, since sources write every frame). Smoothing runs on unscaled
// time so that menus shown at time scale 0 still respond.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

struct ButtonId {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t index = kNone;
  constexpr bool valid() const { return index != kNone; }
  constexpr bool operator==(const ButtonId&) const = default;
};

struct AxisId {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t index = kNone;
  constexpr bool valid() const { return index != kNone; }
  constexpr bool operator==(const AxisId&) const = default;
};

enum class AxisKind { Range, PointerDelta };

struct AxisSettings {
  AxisKind kind = AxisKind::Range;
  float sensitivity = 3.0f;  // units per second away from rest
  float gravity = 3.0f;      // units per second back toward rest
  bool snap = true;          // an opposite-sign raw value restarts from 0
};

enum class CursorLock { None, Locked, Confined };

enum class ControlView : std::uint8_t { Shown, Hidden };

class TouchInput {
 public:
  // Registers every button and axis the game reads.
  TouchInput();
  TouchInput(const TouchInput&) = delete;
  TouchInput& operator=(const TouchInput&) = delete;

  static std::span<const std::string_view> standardButtons();
  static std::span<const std::string_view> standardAxes();
  // Settings the standard axes get: pointer axes are deltas, the rest ranges with defaults.
  static AxisSettings standardAxisSettings(std::string_view axisName);

  // Registering an existing name returns its handle (an axis keeps its settings); an empty name
  // is refused.
  ButtonId registerButton(std::string_view name);
  AxisId registerAxis(std::string_view name, AxisSettings settings = {});
  bool hasButton(std::string_view name) const;
  bool hasAxis(std::string_view name) const;
  std::size_t buttonCount() const { return buttons_.size(); }
  std::size_t axisCount() const { return axes_.size(); }
  // Empty for a handle this kit did not issue.
  std::string_view buttonName(ButtonId id) const;
  std::string_view axisName(AxisId id) const;

  // Handles for the hot path; an unknown name gives an invalid handle (and its one warning).
  ButtonId buttonId(std::string_view name);
  AxisId axisId(std::string_view name);

  // Frame state. An invalid handle reads false / 0.
  bool getButton(ButtonId id) const { return id.index < buttons_.size() && buttons_[id.index].held; }
  bool getButtonDown(ButtonId id) const { return id.index < buttons_.size() && buttons_[id.index].down; }
  bool getButtonUp(ButtonId id) const { return id.index < buttons_.size() && buttons_[id.index].up; }
  float getAxis(AxisId id) const { return id.index < axes_.size() ? axes_[id.index].smoothed : 0.0f; }
  float getAxisRaw(AxisId id) const { return id.index < axes_.size() ? axes_[id.index].raw : 0.0f; }

  bool getButton(std::string_view name);
  bool getButtonDown(std::string_view name);
  bool getButtonUp(std::string_view name);
  float getAxis(std::string_view name);
  float getAxisRaw(std::string_view name);

  // Source side: changes show at the next sample. Each returns false when refused.
  bool setButton(ButtonId id, bool held);
  bool setButton(std::string_view name, bool held);
  // A tap: pressed for one sample, then released. On a held button this is a release.
  bool pressButton(ButtonId id);
  bool pressButton(std::string_view name);
  // Range axes: the new position. Pointer axes: the whole motion since the last sample.
  bool setAxis(AxisId id, float value);
  bool setAxis(std::string_view name, float value);
  // Adds to the pending value (pointer motion arriving in several events).
  bool addAxis(AxisId id, float delta);
  bool addAxis(std::string_view name, float delta);
  AxisSettings axisSettings(AxisId id) const;
  // Refused for rates that are not positive.
  bool setAxisSettings(AxisId id, AxisSettings settings);

  // On-screen controls: one producing the button or axis came into being (in the given view),
  // or went away (as it last was). A control that shows or hides is removed in its old view and
  // added in its new one. Invalid handles and removals that were never added are ignored.
  void addControl(ButtonId id, ControlView view);
  void removeControl(ButtonId id, ControlView view);
  void addControl(AxisId id, ControlView view);
  void removeControl(AxisId id, ControlView view);
  // True while on-screen controls produce it and all of them are hidden.
  bool isHidden(ButtonId id) const { return id.index < buttons_.size() && buttons_[id.index].views.hidden(); }
  bool isHidden(AxisId id) const { return id.index < axes_.size() && axes_[id.index].views.hidden(); }

  // First mouse button or any touch; sampled like the buttons.
  void setPointerHeld(bool held) { pendingPointerHeld_ = held; }
  bool pointerHeld() const { return pointerHeld_; }

  // The game's request for this frame, applied by the windowed backend: it lapses (unlocked,
  // visible) at each sample, so it holds only while something in play keeps asking for it and
  // a screen that stops the play frees the cursor without having to say so.
  CursorLock cursorLock() const { return cursorLock_; }
  void setCursorLock(CursorLock lock) { cursorLock_ = lock; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Pointer-delta axis units per pixel of mouse motion (the player's look sensitivity); a
  // value that is not finite and positive is refused.
  float mouseScale() const { return mouseScale_; }
  void setMouseScale(float scale) {
    if (scale > 0 && scale < kMaxMouseScale) mouseScale_ = scale;
  }
  static constexpr float kDefaultMouseScale = 0.1f, kMaxMouseScale = 100.0f;

  // Once per frame, before the per-frame hooks. No allocation.
  void sample(float unscaledDt);

  // Clears frame and pending state of every control, the pointer flag and the cursor (unlocked,
  // visible). Names, handles, axis settings, the on-screen controls and the remembered warnings
  // stay.
  void resetAll();
  // Forgets every on-screen control (a scene load: the controls that produced them are gone,
  // also those that never showed and so never said goodbye).
  void forgetControls();

 private:
  // How many on-screen controls produce a button or axis, shown and hidden.
  struct Views {
    std::uint16_t shownCount = 0;
    std::uint16_t hiddenCount = 0;
    bool hidden() const { return hiddenCount > 0 && shownCount == 0; }
    void add(ControlView v) {
      std::uint16_t& n = v == ControlView::Shown ? shownCount : hiddenCount;
      if (n < UINT16_MAX) ++n;
    }
    void remove(ControlView v) {
      std::uint16_t& n = v == ControlView::Shown ? shownCount : hiddenCount;
      if (n > 0) --n;
    }
  };
  struct Button {
    Views views;
    bool held = false;
    bool down = false;
    bool up = false;
    bool source = false;       // the source's latest state
    std::uint8_t queued = 0;   // edges waiting to be shown (0..3), alternating, ending at `source`
  };
  struct Axis {
    Views views;
    AxisSettings settings;
    float pending = 0.0f;
    float raw = 0.0f;
    float smoothed = 0.0f;
  };
  enum class WarnKind : std::uint8_t { ReadButton, ReadAxis, WriteButton, WriteAxis };

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>>;

  const Button* findButton(std::string_view name, WarnKind kind);
  Axis* findAxis(std::string_view name, WarnKind kind);
  void warnOnce(WarnKind kind, std::string_view name);
  static float clampFor(const AxisSettings& s, float v);

  std::vector<Button> buttons_;
  std::vector<Axis> axes_;
  std::vector<std::string> buttonNames_;
  std::vector<std::string> axisNames_;
  NameMap buttonIndex_;
  NameMap axisIndex_;
  std::vector<std::pair<WarnKind, std::string>> warned_;
  bool warnedBadHandle_ = false;

  bool pendingPointerHeld_ = false;
  bool pointerHeld_ = false;
  CursorLock cursorLock_ = CursorLock::None;
  bool cursorVisible_ = true;
  float mouseScale_ = kDefaultMouseScale;
};

// Drives a TouchInput from tests and the headless runner's input script. Changes show at the
// kit's next sample, like any source.
class ScriptedInput {
 public:
  explicit ScriptedInput(TouchInput& input) : input_(input) {}

  bool hold(std::string_view button) { return input_.setButton(button, true); }
  bool release(std::string_view button) { return input_.setButton(button, false); }
  // Down for exactly one frame, up on the next.
  bool press(std::string_view button) { return input_.pressButton(button); }
  // A pointer axis takes the value for the next frame only.
  bool axis(std::string_view name, float value) { return input_.setAxis(name, value); }
  void pointer(bool held) { input_.setPointerHeld(held); }

  TouchInput& input() { return input_; }

 private:
  TouchInput& input_;
};

}  // namespace eng
