/*
 * Turns control writes made at odd moments into a steady per-sample picture that the game reads by
 * name. Writers change a button's source and queue the edge, or set an axis's pending value,
 * through a name or a faster index handle. sample() then moves that into what the getters return:
 * at most one waiting edge per button, and one smoothing step per range axis. Until the next
 * sample() the getters keep giving the same answers, so it has to run once per frame before the
 * game reads. Views attached to a control let it be switched off while it is hidden.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/base/log.h"

namespace eng {
namespace {

// Every control the game reads by name.
constexpr std::array<std::string_view, 39> kStandardButtons = {
    "Fire",
    "Reload",
    "Fire Mode",
    "Jump",
    "Crouch",
    "Prone",
    "Sprint",
    "Zoom",
    "Lean Left",
    "Lean Right",
    "Use",
    "Toggle Camera",
    "Throw Grenade",
    "Toggle Deadzone Aiming",
    "Melee Attack",
    "Toggle Flashlight",
    "Holster Weapon",
    "Drop Weapon",
    "Bullet Time",
    "Help",
    "Main Menu",
    "Pause",
    "Select Next Weapon",
    "Select Previous Weapon",
    "Select Next Grenade",
    "Select Weapon 0",
    "Select Weapon 1",
    "Select Weapon 2",
    "Select Weapon 3",
    "Select Weapon 4",
    "Select Weapon 5",
    "Select Weapon 6",
    "Select Weapon 7",
    "Select Weapon 8",
    "Select Weapon 9",
    "Left",
    "Right",
    "Forward",
    "Back",
};

// The constructor registers these in order, so an axis's position here is also its handle index:
// "Joystick Move X" is 0.
constexpr std::array<std::string_view, 11> kStandardAxes = {
    "Joystick Move X",
    "Joystick Move Y",
    "Joystick Look X",
    "Joystick Look Y",
    "Mouse X",
    "Mouse Y",
    "Mouse Scroll Wheel",
    "Xbox R Trigger",
    "Xbox L Trigger",
    "Xbox Dpad X",
    "Xbox Dpad Y",
};

// These report movement since the last sample instead of a position, so sample() empties them
// after reading and they are not clamped.
constexpr std::array<std::string_view, 3> kPointerAxes = {"Mouse X", "Mouse Y", "Mouse Scroll Wheel"};

// Most edges that may wait per button. sample() shows one edge at a time, so this also bounds how
// many samples the shown state can lag behind the source.
constexpr int kMaxQueued = 3;

bool validRate(float r) { return r > 0.0f; }  // also false for NaN; infinity means "at once"

// Moves value towards target by at most rate times dt and lands exactly on it instead of
// overshooting. With value 0.5, target 1, sensitivity 3 and dt 0.1 the step is 0.3 and the result
// 0.8.
float smoothToward(float value, float target, const AxisSettings& s, float dt) {
  // With snap, a reversal restarts from rest: value 0.6 with target -1 becomes 0 first, so the
  // step below uses sensitivity instead of gravity.
  if (s.snap && target != 0.0f && value != 0.0f && (target > 0.0f) != (value > 0.0f)) value = 0.0f;
  // Without snap a reversal counts as heading to rest until zero is reached: 0.6 with target -1
  // falls at the gravity rate.
  const bool towardRest = (value > 0.0f && target < value) || (value < 0.0f && target > value);
  const float rate = towardRest ? s.gravity : s.sensitivity;
  // Infinity times a dt of 0 would be NaN, so an infinite rate skips the multiplication and
  // arrives even in a zero-length sample.
  const float step = std::isinf(rate) ? rate : rate * dt;
  const float gap = target - value;
  if (!(step < std::fabs(gap))) return target;
  return value + std::copysign(step, gap);
}

std::string quoted(std::string_view prefix, std::string_view name) {
  std::string s(prefix);
  s += " \"";
  s += name;
  s += '"';
  return s;
}

}  // namespace

// Indices follow registration order, so the standard controls take the lowest ones and controls
// added later come after them.
TouchInput::TouchInput() {
  buttons_.reserve(kStandardButtons.size());
  axes_.reserve(kStandardAxes.size());
  for (std::string_view name : kStandardButtons) registerButton(name);
  for (std::string_view name : kStandardAxes) registerAxis(name, standardAxisSettings(name));
}

std::span<const std::string_view> TouchInput::standardButtons() { return kStandardButtons; }
std::span<const std::string_view> TouchInput::standardAxes() { return kStandardAxes; }

// A name outside the pointer table keeps the default settings, unknown names included.
AxisSettings TouchInput::standardAxisSettings(std::string_view axisName) {
  AxisSettings s;
  if (std::find(kPointerAxes.begin(), kPointerAxes.end(), axisName) != kPointerAxes.end())
    s.kind = AxisKind::PointerDelta;
  return s;
}

// Registering a known name again returns its existing handle. The index is shared by buttons_,
// buttonNames_ and buttonIndex_, so the three must grow together and entries must not be
// reordered.
ButtonId TouchInput::registerButton(std::string_view name) {
  if (name.empty()) {
    log::warning("input: a button needs a name");
    return {};
  }
  if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return {it->second};
  const auto index = static_cast<std::uint32_t>(buttons_.size());
  buttons_.emplace_back();
  buttonNames_.emplace_back(name);
  buttonIndex_.emplace(std::string(name), index);
  return {index};
}

// For a name that already exists the passed settings are ignored; setAxisSettings() is the way to
// change them.
AxisId TouchInput::registerAxis(std::string_view name, AxisSettings settings) {
  if (name.empty()) {
    log::warning("input: an axis needs a name");
    return {};
  }
  if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return {it->second};
  // One bad rate replaces both, while the other settings passed in are kept.
  if (!validRate(settings.sensitivity) || !validRate(settings.gravity)) {
    log::warning(quoted("input: axis rates must be positive; defaults used for", name));
    settings.sensitivity = AxisSettings{}.sensitivity;
    settings.gravity = AxisSettings{}.gravity;
  }
  const auto index = static_cast<std::uint32_t>(axes_.size());
  axes_.push_back({{}, settings, 0.0f, 0.0f, 0.0f});
  axisNames_.emplace_back(name);
  axisIndex_.emplace(std::string(name), index);
  return {index};
}

bool TouchInput::hasButton(std::string_view name) const { return buttonIndex_.contains(name); }
bool TouchInput::hasAxis(std::string_view name) const { return axisIndex_.contains(name); }

std::string_view TouchInput::buttonName(ButtonId id) const {
  return id.index < buttonNames_.size() ? std::string_view(buttonNames_[id.index]) : std::string_view();
}
std::string_view TouchInput::axisName(AxisId id) const {
  return id.index < axisNames_.size() ? std::string_view(axisNames_[id.index]) : std::string_view();
}

// The kind is part of the key, so one misspelt name can be reported once for reading and once for
// writing, but polling it each frame does not flood the log.
void TouchInput::warnOnce(WarnKind kind, std::string_view name) {
  for (const auto& [k, n] : warned_)
    if (k == kind && n == name) return;
  warned_.emplace_back(kind, std::string(name));
  switch (kind) {
    case WarnKind::ReadButton: log::warning(quoted("input: unknown button", name)); break;
    case WarnKind::ReadAxis: log::warning(quoted("input: unknown axis", name)); break;
    case WarnKind::WriteButton: log::warning(quoted("input: refused to set unknown button", name)); break;
    case WarnKind::WriteAxis: log::warning(quoted("input: refused to set unknown axis", name)); break;
  }
}

ButtonId TouchInput::buttonId(std::string_view name) {
  if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return {it->second};
  warnOnce(WarnKind::ReadButton, name);
  return {};
}

AxisId TouchInput::axisId(std::string_view name) {
  if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return {it->second};
  warnOnce(WarnKind::ReadAxis, name);
  return {};
}

// The pointer goes into buttons_, which may move its elements when a button is registered, so use
// it at once and don't store it.
const TouchInput::Button* TouchInput::findButton(std::string_view name, WarnKind kind) {
  if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return &buttons_[it->second];
  warnOnce(kind, name);
  return nullptr;
}

TouchInput::Axis* TouchInput::findAxis(std::string_view name, WarnKind kind) {
  if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return &axes_[it->second];
  warnOnce(kind, name);
  return nullptr;
}

bool TouchInput::getButton(std::string_view name) {
  const Button* b = findButton(name, WarnKind::ReadButton);
  return b && b->held;
}
// True for the one sample that showed the press; a second read before the next sample() still sees
// it.
bool TouchInput::getButtonDown(std::string_view name) {
  const Button* b = findButton(name, WarnKind::ReadButton);
  return b && b->down;
}
bool TouchInput::getButtonUp(std::string_view name) {
  const Button* b = findButton(name, WarnKind::ReadButton);
  return b && b->up;
}
float TouchInput::getAxis(std::string_view name) {
  const Axis* a = findAxis(name, WarnKind::ReadAxis);
  return a ? a->smoothed : 0.0f;
}
float TouchInput::getAxisRaw(std::string_view name) {
  const Axis* a = findAxis(name, WarnKind::ReadAxis);
  return a ? a->raw : 0.0f;
}

// Returns false just for a bad handle. Game code sees the change when sample() shows the queued
// edge.
bool TouchInput::setButton(ButtonId id, bool held) {
  // The flag is shared with setAxis(), so the first bad handle of either kind silences later
  // warnings for both.
  if (id.index >= buttons_.size()) {
    if (!warnedBadHandle_) log::warning("input: refused a write through an invalid handle");
    warnedBadHandle_ = true;
    return false;
  }
  Button& b = buttons_[id.index];
  // Repeating the current state queues no edge, so a writer may report a held button every frame.
  if (b.source == held) return true;
  // Source must flip together with the count's parity below, because sample() works out the oldest
  // edge from those two values.
  b.source = held;
  // A full queue and this edge cancel the newest waiting one: a tap is lost, the end state kept.
  b.queued = static_cast<std::uint8_t>(b.queued == kMaxQueued ? kMaxQueued - 1 : b.queued + 1);
  return true;
}

// Looks the name up here instead of through buttonId(), so that an unknown name is reported as a
// refused write.
bool TouchInput::setButton(std::string_view name, bool held) {
  if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return setButton(ButtonId{it->second}, held);
  warnOnce(WarnKind::WriteButton, name);
  return false;
}

// Queues a press and a release, shown by two successive samples on an idle button. If the source
// already holds the button, the first call adds nothing and the release alone is queued.
bool TouchInput::pressButton(ButtonId id) { return setButton(id, true) && setButton(id, false); }

bool TouchInput::pressButton(std::string_view name) {
  if (auto it = buttonIndex_.find(name); it != buttonIndex_.end()) return pressButton(ButtonId{it->second});
  warnOnce(WarnKind::WriteButton, name);
  return false;
}

float TouchInput::clampFor(const AxisSettings& s, float v) {
  return s.kind == AxisKind::Range ? std::clamp(v, -1.0f, 1.0f) : v;
}

// Overwrites the pending value, so the last write before sample() wins.
bool TouchInput::setAxis(AxisId id, float value) {
  if (id.index >= axes_.size()) {
    if (!warnedBadHandle_) log::warning("input: refused a write through an invalid handle");
    warnedBadHandle_ = true;
    return false;
  }
  Axis& a = axes_[id.index];
  // A NaN would pass through the clamp and stay in the smoothed value. The earlier pending value
  // is kept.
  if (!std::isfinite(value)) {
    log::warning(quoted("input: refused a non-finite value for axis", axisNames_[id.index]));
    return false;
  }
  a.pending = clampFor(a.settings, value);
  return true;
}

bool TouchInput::setAxis(std::string_view name, float value) {
  if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return setAxis(AxisId{it->second}, value);
  warnOnce(WarnKind::WriteAxis, name);
  return false;
}

// Adds to what is pending, clamping after each call on a range axis: 0.8 plus 0.5 gives 1, and
// minus 0.5 then gives 0.5. Pointer deltas just add up, 3 and 4 to 7.
bool TouchInput::addAxis(AxisId id, float delta) {
  if (id.index >= axes_.size()) return setAxis(id, 0.0f);  // refuses with the handle warning
  return setAxis(id, axes_[id.index].pending + delta);
}

bool TouchInput::addAxis(std::string_view name, float delta) {
  if (auto it = axisIndex_.find(name); it != axisIndex_.end()) return addAxis(AxisId{it->second}, delta);
  warnOnce(WarnKind::WriteAxis, name);
  return false;
}

AxisSettings TouchInput::axisSettings(AxisId id) const {
  return id.index < axes_.size() ? axes_[id.index].settings : AxisSettings{};
}

// Unlike registerAxis(), a bad rate here refuses the whole change and leaves the old settings in
// force.
bool TouchInput::setAxisSettings(AxisId id, AxisSettings settings) {
  if (id.index >= axes_.size()) {
    log::warning("input: refused axis settings for an invalid handle");
    return false;
  }
  if (!validRate(settings.sensitivity) || !validRate(settings.gravity)) {
    log::warning(quoted("input: refused axis rates that are not positive for", axisNames_[id.index]));
    return false;
  }
  Axis& a = axes_[id.index];
  a.settings = settings;
  // The kind may have changed to Range: a pending delta of 7 becomes 1 here. Raw and smoothed
  // values follow at the next sample.
  a.pending = clampFor(settings, a.pending);
  return true;
}

void TouchInput::addControl(ButtonId id, ControlView view) {
  if (id.index < buttons_.size()) buttons_[id.index].views.add(view);
}

void TouchInput::removeControl(ButtonId id, ControlView view) {
  if (id.index < buttons_.size()) buttons_[id.index].views.remove(view);
}

void TouchInput::addControl(AxisId id, ControlView view) {
  if (id.index < axes_.size()) axes_[id.index].views.add(view);
}

void TouchInput::removeControl(AxisId id, ControlView view) {
  if (id.index < axes_.size()) axes_[id.index].views.remove(view);
}

void TouchInput::sample(float unscaledDt) {
  // A negative, NaN or infinite time counts as 0: buttons still advance, while axes with finite
  // rates hold their smoothed value.
  const float dt = unscaledDt > 0.0f && std::isfinite(unscaledDt) ? unscaledDt : 0.0f;
  // Cursor state lasts one sample, so whoever wants it locked or hidden has to ask again after
  // this.
  cursorLock_ = CursorLock::None;
  cursorVisible_ = true;

  for (Button& b : buttons_) {
    b.down = false;
    b.up = false;
    if (b.views.hidden()) {
      // Out of the player's hands: released now; what the source still holds shows as a fresh
      // press once the control is back (the one waiting edge then ends at the source's state).
      b.up = b.held;
      // Cleared after up was taken from it, so the release shows in the first hidden sample and
      // not in the following ones.
      b.held = false;
      b.queued = b.source ? 1 : 0;
      continue;
    }
    if (b.queued == 0) continue;
    // The waiting edges alternate and end at the source's state; show the oldest one.
    const bool next = b.queued % 2 == 1 ? b.source : !b.source;
    // A tap between two samples leaves source false and two edges: the even count gives the press
    // now, and the remaining odd one gives the release next time.
    --b.queued;
    b.held = next;
    b.down = next;
    b.up = !next;
  }

  for (Axis& a : axes_) {
    if (a.views.hidden()) {
      // Movement made while hidden is thrown away, whereas a range axis keeps its pending position
      // and eases in from 0 once it is back.
      if (a.settings.kind == AxisKind::PointerDelta) a.pending = 0.0f;
      a.raw = a.smoothed = 0.0f;
      continue;
    }
    a.raw = a.pending;
    if (a.settings.kind == AxisKind::PointerDelta) {
      // Cleared after raw has taken it, or the same movement would be counted again in the next
      // sample.
      a.pending = 0.0f;
      a.smoothed = a.raw;
    } else {
      a.smoothed = smoothToward(a.smoothed, a.raw, a.settings, dt);
    }
  }

  pointerHeld_ = pendingPointerHeld_;
}

// Drops the views alone; values, queued edges and handles stay valid.
void TouchInput::forgetControls() {
  for (Button& b : buttons_) b.views = Views{};
  for (Axis& a : axes_) a.views = Views{};
}

// Returns controls to rest but keeps registrations, axis settings and views. No button shows an up
// edge for this, and a source still holding one must set it again.
void TouchInput::resetAll() {
  for (Button& b : buttons_) {
    // Assigning a fresh Button would also wipe the views, so they are carried across.
    const Views views = b.views;
    b = Button{};
    b.views = views;
  }
  for (Axis& a : axes_) {
    a.pending = 0.0f;
    a.raw = 0.0f;
    a.smoothed = 0.0f;
  }
  pendingPointerHeld_ = false;
  pointerHeld_ = false;
  cursorLock_ = CursorLock::None;
  cursorVisible_ = true;
}

}  // namespace eng
