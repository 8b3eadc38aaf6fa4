/*
 * Exercises the saved-progress helpers against a fresh in-memory settings store per case: key
 * naming, coin arithmetic, choice of the story key and the advance to the next mission. The coin
 * and progress tests are tables whose rows give the stored value, the change and the value
 * expected afterwards. Each row is written to the store, run through one helper and read back, so
 * no row depends on the one before.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/settings_keys.h"
#include "platform/store/settings_store.h"
#include "tests/support/fixture.h"

namespace {

using Store = eng::SettingsStore;

TEST(SettingsKeys, NumberedKeysExistOnlyForTheirRange) {
  EXPECT_EQ(keys::BuyGun(1), "BuyGun1");
  EXPECT_EQ(keys::BuyGun(9), "BuyGun9");
  EXPECT_EQ(keys::Playername(4), "Playername4");
  // These values lie just outside the accepted ranges, 1 to 9 for guns and 1 to 4 for player
  // names.
  for (int n : {0, 10, -1}) EXPECT_EQ(keys::BuyGun(n), "") << n;
  for (int n : {0, 5}) EXPECT_EQ(keys::Playername(n), "") << n;
}

// The sign of credit picks the helper under test, so a debit of 900 is written as -900. A row with
// done false expects the balance to stay as it was.
struct CoinCase {
  const char* name;
  int balance;
  int credit;  // < 0: debit of -credit
  int after;
  bool done;
};

TEST(SettingsKeys, CoinsAreReadThenWritten) {
  const CoinCase cases[] = {
      {"credit a fresh install", -1, 500, 500, true},
      {"credit", 1200, 300, 1500, true},
      {"credit saturates", INT_MAX - 10, 500, INT_MAX, true},
      {"debit covered", 900, -900, 0, true},
      {"debit refused", 899, -900, 899, false},
  };
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    // Here a negative balance means that nothing is stored, so the first row checks that a missing
    // balance counts as 0. The next test stores its negative balances as they are.
    if (c.balance >= 0) store.setInt(keys::GameCurrency, c.balance);
    bool done = true;
    if (c.credit >= 0) progress::creditCoins(store, c.credit);
    else done = progress::debitCoins(store, -c.credit);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(store.getInt(keys::GameCurrency), c.after);
  }
}

// An edited or damaged save may hold any balance; the arithmetic on it never wraps.
TEST(SettingsKeys, CoinArithmeticNeverWrapsWhateverTheStoredBalance) {
  // The largest debit is written as -INT_MAX rather than INT_MIN, because negating INT_MIN
  // overflows an int.
  const CoinCase cases[] = {
      {"credit a negative balance", -1, 500, 499, true},
      {"credit the lowest balance", INT_MIN, 500, INT_MIN + 500, true},
      {"the largest credit on the lowest balance", INT_MIN, INT_MAX, -1, true},
      {"the largest credit on a negative balance", -1, INT_MAX, INT_MAX - 1, true},
      {"credit the largest balance", INT_MAX, 1, INT_MAX, true},
      {"the largest credit on the largest balance", INT_MAX, INT_MAX, INT_MAX, true},
      {"debit a negative balance", -1, -1, -1, false},
      {"debit the lowest balance", INT_MIN, -INT_MAX, INT_MIN, false},
      {"debit the largest balance", INT_MAX, -INT_MAX, 0, true},
  };
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    store.setInt(keys::GameCurrency, c.balance);
    bool done = true;
    if (c.credit >= 0) progress::creditCoins(store, c.credit);
    else done = progress::debitCoins(store, -c.credit);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(store.getInt(keys::GameCurrency), c.after);
  }
  // The sum is held at both ends of int, also when the amount itself is far wider than an int.
  EXPECT_EQ(progress::addClamped(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(progress::addClamped(INT_MIN, -1), INT_MIN);
  EXPECT_EQ(progress::addClamped(0, LLONG_MAX), INT_MAX);
  EXPECT_EQ(progress::addClamped(0, LLONG_MIN), INT_MIN);
}

TEST(SettingsKeys, NegativeAmountsAreRefused) {
  eng::LogCapture logs;
  Store store;
  store.setInt(keys::GameCurrency, 100);
  // A refused credit returns nothing to the caller, so the unchanged balance and the logged
  // warning are the signs of it.
  progress::creditCoins(store, -50);
  EXPECT_FALSE(progress::debitCoins(store, -50));
  EXPECT_EQ(store.getInt(keys::GameCurrency), 100);
  EXPECT_TRUE(logs.containsWarning("negative"));
}

TEST(SettingsKeys, TheStoryFamilyPicksItsProgressKey) {
  // With both families set the battle royale key wins; with neither the result is null, which the
  // check turns into "none" before building a string.
  struct Case {
    int battleRoyale, assault;
    const char* key;
  } cases[] = {{1, 0, keys::LevelInfo}, {0, 1, keys::LevelInfo1}, {1, 1, keys::LevelInfo}, {0, 0, nullptr}};
  for (const Case& c : cases) {
    Store store;
    store.setInt(keys::BattleroyaleMissions, c.battleRoyale);
    store.setInt(keys::AssaultMissions, c.assault);
    const char* key = progress::storyProgressKey(store);
    EXPECT_EQ(key ? std::string(key) : "none", c.key ? std::string(c.key) : "none") << c.battleRoyale << c.assault;
  }
}

TEST(SettingsKeys, ProgressRisesOnlyWhenTheMostAdvancedMissionIsWon) {
  // Winning mission 3 at progress 5 changes nothing, while winning mission 5 gives 6. At INT_MAX
  // the value stays instead of wrapping, and the function then reports no change.
  struct Case {
    int progress, level, after;
  } cases[] = {{0, 0, 1}, {5, 3, 5}, {5, 5, 6}, {19, 19, 20}, {20, 19, 20}, {INT_MAX, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    Store store;
    store.setInt(keys::LevelInfo1, c.progress);
    EXPECT_EQ(progress::raiseProgress(store, keys::LevelInfo1, c.level), c.after != c.progress);
    EXPECT_EQ(store.getInt(keys::LevelInfo1), c.after) << c.progress << " won " << c.level;
  }
}

}  // namespace
