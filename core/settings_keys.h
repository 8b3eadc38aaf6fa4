#pragma once
// The settings-store keys that carry progress, coins and choices between scenes and runs, and
// the few rules that tie them together. Nothing is cached: every helper reads the store at the
// moment of the call and writes back at once.
#include <string>
#include <string_view>

#include "core/mission_table.h"

namespace eng {
class SettingsStore;
}

namespace keys {

// Integer keys (a missing key reads 0).
inline constexpr const char* GiveVal = "GiveVal";
inline constexpr const char* IsForFirstTime = "IsForFirstTime";
inline constexpr const char* AssaultMissions = "AssaultMissions";
inline constexpr const char* BattleroyaleMissions = "BattleroyaleMissions";
inline constexpr const char* tdmMissions = "tdmMissions";
inline constexpr const char* LevelInfo = "LevelInfo";    // battle-royale progress
inline constexpr const char* LevelInfo1 = "LevelInfo1";  // assault progress
inline constexpr const char* LevelInfo2 = "LevelInfo2";  // team-deathmatch progress
inline constexpr const char* Level = "Level";
inline constexpr const char* Episode = "Episode";
inline constexpr const char* TDM = "TDM";
inline constexpr const char* GameCurrency = "GameCurrency";
inline constexpr const char* SelectedGunIndex = "SelectedGunIndex";
inline constexpr const char* StoreType = "StoreType";
inline constexpr const char* GameType = "Game Type";
inline constexpr const char* GameCoins = "GameCoins";
// The look's turn in thousandths of a degree: per pixel of mouse motion, and per reference
// pixel of a finger on the touch look area (0 or a value out of range: the default).
inline constexpr const char* MouseSensitivity = "MouseSensitivity";
inline constexpr const char* TouchSensitivity = "TouchSensitivity";

// String keys (a missing key reads "").
inline constexpr const char* Playername1 = "Playername1";
inline constexpr const char* Playername2 = "Playername2";
inline constexpr const char* Playername3 = "Playername3";
inline constexpr const char* Playername4 = "Playername4";

// "BuyGun1" ... "BuyGun9": store weapon n is owned. Empty for n outside 1..9 (weapon 0 is
// always owned and has no key).
inline constexpr int kLastBoughtGun = 9;
std::string BuyGun(int n);
// "GunVideos1" ... "GunVideos9": rewarded videos watched toward store weapon n's video price.
// Empty for n outside 1..9.
std::string GunVideos(int n);
// "Playername1" ... "Playername4"; empty for n outside 1..4.
std::string Playername(int n);

}  // namespace keys

namespace eng {
class Engine;
}

namespace look {

// Thousandths of a degree: 0.07 degrees per pixel of mouse motion (a full turn in about
// 5000 pixels), and the touch look area's 0.32 degrees per reference pixel.
inline constexpr int kDefaultMouse = 70;
inline constexpr int kDefaultTouch = 320;
inline constexpr int kMin = 5, kMax = 5000;
// The look's `sensitivity`: degrees of turn per unit of the look axes.
inline constexpr float kDegreesPerAxisUnit = 4;

// The stored sensitivities, or the defaults where the store holds none or a value out of range.
int mouseSensitivity(const eng::SettingsStore& store);
int touchSensitivity(const eng::SettingsStore& store);
// Look-axis units per pixel for a sensitivity in thousandths of a degree.
float axisPerPixel(int millidegrees);
// Stores a sensitivity (clamped to kMin..kMax) and applies both at once.
void storeMouseSensitivity(eng::Engine& engine, int millidegrees);
void storeTouchSensitivity(eng::Engine& engine, int millidegrees);
// Sets the input's mouse scale and every touch look area of the engine from the store.
void applySensitivity(eng::Engine& engine);

}  // namespace look

namespace progress {

// Mission slots per family, indices 0..19: one per story mission of the mission table (the
// team-deathmatch list has as many).
inline constexpr int kMissionsPerFamily = mission_table::kCount;
inline constexpr int kLastMission = kMissionsPerFamily - 1;

inline bool isMissionIndex(int level) { return level >= 0 && level <= kLastMission; }

// value + amount worked out in 64 bits and clamped to the int range: arithmetic on a stored
// value never wraps, whatever an edited or damaged save holds.
int addClamped(int value, long long amount);

// Adds to the coin balance (read, then write). A negative amount is refused; the balance
// saturates instead of wrapping (a negative stored balance simply grows by the amount).
void creditCoins(eng::SettingsStore& store, int amount);
// Takes a price off the balance when the balance covers it; returns whether it did.
bool debitCoins(eng::SettingsStore& store, int price);

// The progress key of the story family being played: battle royale is tested first, then
// assault; nullptr when neither flag is set.
const char* storyProgressKey(const eng::SettingsStore& store);
// Raises `key` by 1 when it is below level + 1 (the most advanced unlocked mission was won);
// returns whether it did.
bool raiseProgress(eng::SettingsStore& store, std::string_view key, int level);
// A won outcome's reward: adds `coins` to the balance and raises `key` as raiseProgress does, in
// one transaction, so the file holds both or neither (a game killed between two writes would
// keep the coins and the lock, and the mission would be won and paid again). An empty key pays
// only. Returns whether the progress rose.
bool payAndRaiseProgress(eng::SettingsStore& store, int coins, std::string_view key, int level);

}  // namespace progress
