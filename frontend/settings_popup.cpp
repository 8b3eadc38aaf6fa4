/*
 * Converts between a bar position and a look sensitivity on a logarithmic scale, so equal bar
 * movements multiply the value by equal factors. onEnable() places the bars from the stored values
 * and the two setters store what a moved bar means. Both directions share kRange and the same
 * default, which keeps a reopened bar where it was left, up to rounding.
 */
#include "frontend/settings_popup.h"

#include <cmath>

#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/operation_names.h"
#include "frontend/screen_kit.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {
constexpr float kRange = 4;  // the bar's ends: the default divided and multiplied by this
}  // namespace

void settingspopupscript::describe(eng::ClassBuilder<settingspopupscript>& c) {
  c.op(ops::ClosePopUp, &settingspopupscript::ClosePopUp);
  c.op(ops::SetMouseSensitivity, &settingspopupscript::SetMouseSensitivity);
  c.op(ops::SetTouchSensitivity, &settingspopupscript::SetTouchSensitivity);
}

// With a default of 100, bar 0 gives t = -1 and 25, bar 0.5 gives 100, bar 0.75 gives t = 0.5 and
// 200, and bar 1 gives 400.
int settingspopupscript::fromBar(float bar, int fallback) {
  if (!std::isfinite(bar)) return fallback;
  const float t = eng::clamp01(bar) * 2 - 1;
  return static_cast<int>(std::lround(static_cast<float>(fallback) * std::pow(kRange, t)));
}

float settingspopupscript::toBar(int millidegrees, int fallback) {
  // The logarithm needs a positive ratio; without one the bar rests in the middle, at the default.
  if (millidegrees <= 0 || fallback <= 0) return 0.5f;
  const float t = std::log(static_cast<float>(millidegrees) / static_cast<float>(fallback)) / std::log(kRange);
  // A stored value beyond the bar's range is pinned to an end: 1000 against a default of 100 shows
  // as 1.
  return eng::clamp01((t + 1) / 2);
}

void settingspopupscript::onEnable() {
  screen::show(chARACHTER, false);
  const eng::SettingsStore& store = engine().settings();
  // Set without notifying, so that merely opening the pop-up does not call the setter and store a
  // rounded or pinned value over the real one.
  if (eng::Scrollbar* bar = MouseSensitivity.get())
    bar->setValueWithoutNotify(toBar(look::mouseSensitivity(store), look::kDefaultMouse));
  if (eng::Scrollbar* bar = TouchSensitivity.get())
    bar->setValueWithoutNotify(toBar(look::touchSensitivity(store), look::kDefaultTouch));
}

void settingspopupscript::SetMouseSensitivity(float bar) {
  // Checked before fromBar(), whose fallback would otherwise overwrite the player's stored value
  // with the default.
  if (!std::isfinite(bar)) return;
  look::storeMouseSensitivity(engine(), fromBar(bar, look::kDefaultMouse));
}

void settingspopupscript::SetTouchSensitivity(float bar) {
  if (!std::isfinite(bar)) return;
  look::storeTouchSensitivity(engine(), fromBar(bar, look::kDefaultTouch));
}

// Tied to the hiding itself and not to ClosePopUp(), so the character returns however the pop-up
// is switched off.
void settingspopupscript::onDisable() { screen::show(chARACHTER, true); }

void settingspopupscript::ClosePopUp() {
  if (SoundManager* sound = screen::sound()) sound->CrossButtonClickSound();
  gameObject().setActive(false);
}
