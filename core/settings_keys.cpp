/*
 * Builds indexed settings keys, turns stored look sensitivities into input scales, and keeps the
 * coin balance and story progress in the settings store. A sensitivity change is written first and
 * then applied by reading it back, so the store stays the single source. Coin credits saturate at
 * the int range, and a win's progress moves up one step at a time, only while the stored value has
 * not passed that level.
 */
#include "core/settings_keys.h"

#include <algorithm>
#include <limits>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/touch_control.h"

namespace keys {

// A number outside 1 to kLastBoughtGun yields an empty string, so callers must check before using
// it as a key.
std::string BuyGun(int n) {
  if (n < 1 || n > kLastBoughtGun) return {};
  return "BuyGun" + std::to_string(n);
}

std::string GunVideos(int n) {
  if (n < 1 || n > kLastBoughtGun) return {};
  return "GunVideos" + std::to_string(n);
}

std::string Playername(int n) {
  if (n < 1 || n > 4) return {};
  return "Playername" + std::to_string(n);
}

}  // namespace keys

namespace look {

namespace {
// An out-of-range stored value is replaced by the fallback, not clamped, and the store itself is
// left unchanged.
int stored(const eng::SettingsStore& store, const char* key, int fallback) {
  const int v = store.getInt(key, 0);
  return v >= kMin && v <= kMax ? v : fallback;
}
}  // namespace

int mouseSensitivity(const eng::SettingsStore& store) { return stored(store, keys::MouseSensitivity, kDefaultMouse); }
int touchSensitivity(const eng::SettingsStore& store) { return stored(store, keys::TouchSensitivity, kDefaultTouch); }

// For example, 1500 becomes 1.5 degrees, then is divided by the degrees one axis unit turns.
float axisPerPixel(int millidegrees) { return static_cast<float>(millidegrees) / 1000.0f / kDegreesPerAxisUnit; }

// Clamping before the write matters: stored() would answer an out-of-range value with the default
// instead of the nearest limit.
void storeMouseSensitivity(eng::Engine& engine, int millidegrees) {
  engine.settings().setInt(keys::MouseSensitivity, std::clamp(millidegrees, kMin, kMax));
  applySensitivity(engine);
}

void storeTouchSensitivity(eng::Engine& engine, int millidegrees) {
  engine.settings().setInt(keys::TouchSensitivity, std::clamp(millidegrees, kMin, kMax));
  applySensitivity(engine);
}

// Touch sensitivity is copied into the look areas live at this moment, so one created later needs
// another call.
void applySensitivity(eng::Engine& engine) {
  const eng::SettingsStore& store = engine.settings();
  engine.input().setMouseScale(axisPerPixel(mouseSensitivity(store)));
  const float touch = axisPerPixel(touchSensitivity(store));
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<eng::TouchControl>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine) continue;
    auto* t = static_cast<eng::TouchControl*>(c);
    if (t->kind == eng::TouchControlKind::LookArea) t->sensitivity = touch;
  }
}

}  // namespace look

namespace progress {

int addClamped(int value, long long amount) {
  // Both halves fit in 64 bits with room to spare, so the sum cannot overflow before the clamp.
  constexpr long long kLimit = 1LL << 40;
  // Clamping the amount to 2^40 cannot change the result, since anything that large already
  // saturates an int.
  const long long sum = static_cast<long long>(value) + std::clamp(amount, -kLimit, kLimit);
  return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void creditCoins(eng::SettingsStore& store, int amount) {
  if (amount < 0) {
    eng::log::warning("refused a negative coin credit of " + std::to_string(amount));
    return;
  }
  store.setInt(keys::GameCurrency, addClamped(store.getInt(keys::GameCurrency, 0), amount));
}

bool debitCoins(eng::SettingsStore& store, int price) {
  if (price < 0) {
    eng::log::warning("refused a negative price of " + std::to_string(price));
    return false;
  }
  const int balance = store.getInt(keys::GameCurrency, 0);
  // Past this check balance >= price >= 0, so the subtraction can neither overflow nor go
  // negative.
  if (balance < price) return false;
  store.setInt(keys::GameCurrency, balance - price);
  return true;
}

// The first flag wins when both are 1. Check for null before passing the result on as a
// string_view, which cannot be built from a null pointer.
const char* storyProgressKey(const eng::SettingsStore& store) {
  if (store.getInt(keys::BattleroyaleMissions, 0) == 1) return keys::LevelInfo;
  if (store.getInt(keys::AssaultMissions, 0) == 1) return keys::LevelInfo1;
  return nullptr;
}

namespace {
// Whether `key` is to rise for a win of mission `level`: it is below level + 1.
bool progressRises(const eng::SettingsStore& store, std::string_view key, int level) {
  if (key.empty()) return false;
  const int value = store.getInt(key, 0);
  // With level 4, a stored 4 rises to 5 and a stored 5 stays. The maximum int is excluded because
  // callers add 1.
  return value <= level && value != std::numeric_limits<int>::max();
}
}  // namespace

bool raiseProgress(eng::SettingsStore& store, std::string_view key, int level) {
  if (!progressRises(store, key, level)) return false;
  store.setInt(key, store.getInt(key, 0) + 1);
  return true;
}

bool payAndRaiseProgress(eng::SettingsStore& store, int coins, std::string_view key, int level) {
  if (coins < 0) {
    eng::log::warning("refused a negative coin credit of " + std::to_string(coins));
    return false;
  }
  const int balance = addClamped(store.getInt(keys::GameCurrency, 0), coins);
  // A replayed level still pays its coins, so false here means only that progress did not rise.
  if (!progressRises(store, key, level)) {
    store.setInt(keys::GameCurrency, balance);
    return false;
  }
  store.setIntsTogether({{keys::GameCurrency, balance}, {key, store.getInt(key, 0) + 1}});
  return true;
}

}  // namespace progress
