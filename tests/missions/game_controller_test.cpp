/*
 * Runs whole missions through the controller, from start-up through win or failure to the next
 * scene, and checks the HUD, saved settings, analytics events and scene name. Settings are written
 * first, because open() stores the level, loads the scene and runs the first frame; frames() and
 * seconds() then move the game on. The settings store, GameManager's counters and the engine's
 * time scale are shared by every mission opened within one test. A result screen leaves the time
 * scale at 0, so loops that play several missions to the end set it back to 1 before opening the
 * next.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/services/analytics.h"
#include "tests/missions/mission_rig.h"

namespace {

using mission_test::MissionTest;
using eng::ProgressionStatus;

// Length of one simulated frame in seconds, about 1/60. The clock cases add it to a wanted value
// so that one frame's countdown lands exactly there.
constexpr float kFrame = eng::testing::kFrame;

// Adds each comparison's 0 or 1 over the engine's whole event list, so Start entries never disturb
// a count of outcomes.
int countEvents(eng::Engine& e, ProgressionStatus s) {
  int n = 0;
  for (const auto& ev : e.analytics().events()) n += ev.status == s;
  return n;
}

TEST_F(MissionTest, StartUpPlacesThePlayerAndBringsTheMissionInAfterTwoSeconds) {
  store().setInt(keys::Episode, 1);
  store().setInt(keys::SelectedGunIndex, 16);
  // Non-zero leftovers from an earlier mission. Without them the zero check below would pass even
  // if start-up cleared nothing.
  GameManager::Instance().KilledEnemiesCount = 7;
  GameManager::Instance().HeadShotCount = 3;
  GameManager::Instance().BombDiffuseCount = 1;
  open(3);

  GameController& c = gc();
  const GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.KilledEnemiesCount + gm.HeadShotCount + gm.BombDiffuseCount, 0);
  // Asserted rather than expected, because the next checks index element 0.
  ASSERT_EQ(engine.analytics().events().size(), 1u);
  EXPECT_EQ(engine.analytics().events()[0].status, ProgressionStatus::Start);
  // The event carries the stored, zero-based level 3, while the HUD below shows the same mission
  // to the player as 4.
  EXPECT_EQ(engine.analytics().events()[0].name, "Chapter 1 Level_3");
  EXPECT_TRUE(logs.contains("Level No . : 3"));
  EXPECT_EQ(c.FpsPlyer->transform().position(), mission_test::spawnOf(3));
  // A mission has its level number plus two enemies, here 3 + 2 = 5. The tests that play to a win
  // rely on this sum.
  EXPECT_EQ(c.TotalLevelEnemies, 5);
  EXPECT_EQ(text(c.Currentmission), "4");
  EXPECT_EQ(text(c.TotalEnemies), "5");
  EXPECT_TRUE(shown(c.BlankSscreen));
  EXPECT_FALSE(shown(c.Levels[3]));

  // Just past one second: the weapon switch and the mission's appearance must both still be
  // waiting.
  seconds(1.05);
  auto* weapons = engine.findComponent<PlayerWeapons>();
  EXPECT_EQ(weapons->currentWeapon, 0);
  EXPECT_TRUE(shown(c.BlankSscreen));

  auto& audio = engine.ensureModule<eng::AudioSystem>();
  // Remembers how many sounds have started so far, so that only those started from here on are
  // examined.
  std::size_t cursor = audio.playCount();
  // Brings the total to about 2.05 s, just beyond the two-second start-up.
  seconds(1.0);
  EXPECT_FALSE(shown(c.BlankSscreen));
  seconds(0.2);  // a switch after the scene's first two seconds takes 0.2 s
  EXPECT_EQ(weapons->currentWeapon, 16);
  EXPECT_EQ(c.CurrentWeapon, weapons->weaponOrder[16]);
  // Only the container of the stored mission may be active; the index is printed on failure.
  for (std::size_t i = 0; i < c.Levels.size(); ++i) EXPECT_EQ(shown(c.Levels[i]), i == 3) << i;
  EXPECT_TRUE(shown(c.CompanionAi));
  EXPECT_EQ(c.CompanionAi->transform().position(), mission_test::spawnOf(3) + eng::Vec3(3, 0, 0));
  auto plays = audio.playsSince(cursor);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "GoodLuck");
}

// Mission 0 has two enemies, so the first kill must leave it running and the second must end it.
TEST_F(MissionTest, TheMissionIsWonOnTheFrameAfterTheLastKill) {
  open(0);
  seconds(2.1);
  GameController& c = gc();
  kill(1);
  // Several frames rather than one, so that a win declared too early would have time to show up.
  frames(3);
  EXPECT_FALSE(c.isFinishedLevel);
  EXPECT_EQ(text(c.DeadEnemiesCount), "1");

  kill(1);
  // The kill only raises the counter. The controller compares it with the total during its next
  // frame, so the mission is still open here.
  EXPECT_FALSE(c.isFinishedLevel);
  frames(1);
  EXPECT_TRUE(c.isFinishedLevel);
  EXPECT_TRUE(shown(c.VictoryEffect));
  for (auto* o : {&c.Levels[0], &c.CrosshairCanvs, &c.ControllerPanel, &c.fpsWeapon, &c.InstanceObjects})
    EXPECT_FALSE(shown(*o)) << (*o)->name();
  // The HUD counters stop with the mission.
  EXPECT_EQ(text(c.DeadEnemiesCount), "2");
  // This third kill comes after the win. The frozen HUD label stays at 2, but the success screen
  // later reads the live counter and shows 3.
  kill(1);
  frames(1);
  EXPECT_EQ(text(c.DeadEnemiesCount), "2");

  // The banner lasts about 3.5 s: this stops shortly before the end, and the 0.15 s step below
  // crosses it.
  seconds(3.4);
  EXPECT_FALSE(shown(c.SuccessScreen));
  seconds(0.15);
  EXPECT_TRUE(shown(c.SuccessScreen));
  EXPECT_FALSE(shown(c.VictoryEffect));
  EXPECT_FALSE(shown(c.MiniMap));
  EXPECT_EQ(text(c.Victrykills), "3");
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_EQ(countEvents(engine, ProgressionStatus::Complete), 1);
}

TEST_F(MissionTest, KillCoinsArePaidAtTheKillAndTheNoticeHidesASecondLater) {
  store().setInt(keys::GameCurrency, 40);
  // Mission 5 needs seven kills, so the single kill below pays out without ending the mission.
  open(5);
  seconds(2.1);
  GameController& c = gc();
  kill(1);
  // 40 + 500 = 540, read before any frame runs, which shows that the payment happens inside the
  // kill itself. The HUD label needs one more frame.
  EXPECT_EQ(store().getInt(keys::GameCurrency), 540);
  EXPECT_TRUE(shown(c.Coins500));
  frames(1);
  EXPECT_EQ(text(c.Coins), "540");
  // Leaving at once keeps the coins.
  c.moveToHome();
  frames(1);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
  EXPECT_EQ(store().getInt(keys::GameCurrency), 540);
}

// One notice, the controller method that raises it and how long it stays up. The member pointers
// let a single loop drive them all on the live controller.
struct NoticeCase {
  const char* name;
  void (GameController::*report)();
  eng::ObjectRef GameController::*notice;  // null: the kill effects
  // Measured in game time, so a pause stretches it.
  double seconds;
};

TEST_F(MissionTest, NoticesShowAndHideOnTheirDelayedCalls) {
  const NoticeCase cases[] = {
      {"kill", &GameController::ShowEnemykillEffect, nullptr, 1},
      {"coins", &GameController::Show500Coins, &GameController::Coins500, 1},
      {"head shot", &GameController::PlayheadShotSound, &GameController::HeadshotImage, 1},
      {"low ammo", &GameController::ShowLowAmmo, &GameController::LowAmmo, 1},
      {"companion", &GameController::ShowCompanionisdead, &GameController::CompanionDeatheffect, 5},
  };
  open(0);
  // All cases share one loaded scene, since each ends with its own notice hidden again.
  for (const NoticeCase& nc : cases) {
    SCOPED_TRACE(nc.name);
    GameController& c = gc();
    // The null case has no single object to look at, so it counts the active kill effects: exactly
    // one counts as shown, and more than one is reported as a failure.
    auto anyShown = [&] {
      if (nc.notice) return shown(c.*(nc.notice));
      int n = 0;
      for (const auto& k : c.Killeffects) n += shown(k);
      EXPECT_LE(n, 1);
      return n == 1;
    };
    (c.*(nc.report))();
    EXPECT_TRUE(anyShown());
    // Checks 0.05 s before the deadline, then 0.05 s after it, which pins the delay without
    // depending on the exact frame.
    seconds(nc.seconds - 0.05);
    EXPECT_TRUE(anyShown());
    seconds(0.1);
    EXPECT_FALSE(anyShown());
  }
}

struct RewardCase {
  const char* name;
  // The first two are stored as the family flags. When both are 1, battle royale decides which
  // progress key moves.
  int battleRoyale, assault, level, progressBefore;
  int coinsPaid;         // on top of the kills' 500 each
  int progressAfter;     // of the family's key
  const char* key;       // the family's key, or nullptr
};

// Progress rises only when the mission played equals the stored progress: level 7 with 7 stored
// gives 8, while level 3 with 7 stored leaves 7.
TEST_F(MissionTest, SuccessPaysAndUnlocksByFamilyAndMission) {
  const RewardCase cases[] = {
      {"below the most advanced", 0, 1, 3, 7, 300, 7, keys::LevelInfo1},
      {"the most advanced", 0, 1, 7, 7, 300, 8, keys::LevelInfo1},
      {"mission 19", 1, 0, 19, 19, 300, 20, keys::LevelInfo},
      {"battle royale tested first", 1, 1, 4, 4, 300, 5, keys::LevelInfo},
      {"no story family", 0, 0, 2, 2, 0, 2, nullptr},
  };
  for (const RewardCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    // Removes the previous case's progress keys, which would otherwise break the check that the
    // other family's key is absent.
    store().deleteAll();
    // The previous case stopped on its success screen with time at 0, where seconds() could not
    // bring the next mission on.
    engine.setTimeScale(1);
    store().setInt(keys::BattleroyaleMissions, rc.battleRoyale);
    store().setInt(keys::AssaultMissions, rc.assault);
    if (rc.key) store().setInt(rc.key, rc.progressBefore);
    store().setInt(keys::GameCurrency, 1000);
    open(rc.level);
    seconds(2.1);
    const int kills = rc.level + 2;
    kill(kills);
    frames(1);
    seconds(3.6);
    GameController& c = gc();
    ASSERT_TRUE(shown(c.SuccessScreen));
    // For level 7 this is 1000 + 500 * 9 + 300 = 5800. Without a story family the 300 is not paid.
    const int expected = 1000 + 500 * kills + rc.coinsPaid;
    EXPECT_EQ(store().getInt(keys::GameCurrency), expected);
    EXPECT_EQ(text(c.VictoryCoins), std::to_string(expected));
    if (rc.key) {
      EXPECT_EQ(store().getInt(rc.key), rc.progressAfter);
    }
    // The other family's key never moves.
    const char* other = rc.key == keys::LevelInfo ? keys::LevelInfo1 : keys::LevelInfo;
    // Absence is stricter than an unchanged value: the key must not even be written. With no
    // family, LevelInfo is the key checked.
    EXPECT_FALSE(store().hasKey(other));
  }
}

TEST_F(MissionTest, AStoredLevelOutsideTheMissionsGoesBackToTheLevelList) {
  // The first value past the end, one well beyond it and a negative one.
  for (int level : {progress::kMissionsPerFamily, progress::kMissionsPerFamily + 5, -1}) {
    SCOPED_TRACE(level);
    // Taken anew for each level, so the check below proves that the rejected mission sent no event
    // at all.
    const std::size_t events = engine.analytics().events().size();
    store().setInt(keys::GameCurrency, 10);
    open(level);
    frames(1);
    EXPECT_EQ(engine.sceneName(), "LevelSelection");
    EXPECT_EQ(engine.analytics().events().size(), events);
    EXPECT_EQ(store().getInt(keys::GameCurrency), 10);
    EXPECT_TRUE(logs.containsWarning("Level"));
  }
}

struct ClockCase {
  // Example: 425.6 less one frame is about 425.58, shown as 7 minutes and 5 seconds, because
  // fractions are dropped.
  float before;  // timer before one frame of kFrame
  const char* text;
  bool red;
};

TEST_F(MissionTest, TheTimerCountsDownInMinutesAndSecondsAndTurnsRedBelowTen) {
  // The red case has to come last. The colour never returns to white, so any white case after it
  // would fail.
  const ClockCase cases[] = {
      {2000, "33 : 19", false},
      {425.6f, "07 : 05", false},
      {60.5f, "01 : 00", false},
      {10.0f + kFrame + 0.01f, "00 : 10", false},
      {9.99f + kFrame, "00 : 09", true},
  };
  open(0);
  GameController& c = gc();
  // The first frame has already counted down from 2000 s (33 : 20).
  EXPECT_FLOAT_EQ(c.timer, 2000 - kFrame);
  EXPECT_EQ(text(c.time), "33 : 19");
  EXPECT_EQ(c.time->color, eng::Color::white());
  for (const ClockCase& cc : cases) {
    SCOPED_TRACE(cc.text);
    c.timer = cc.before;
    frames(1);
    EXPECT_EQ(text(c.time), cc.text);
    // Comparing two booleans also fails when the text is red too early, as at 10.01 s, which still
    // reads 10.
    EXPECT_EQ(c.time->color == eng::Color::red(), cc.red);
  }
  // Red stays red.
  c.timer = 100;
  frames(1);
  EXPECT_EQ(c.time->color, eng::Color::red());
}

TEST_F(MissionTest, TheTimerRunningOutFailsTheMission) {
  store().setInt(keys::AssaultMissions, 1);
  store().setInt(keys::LevelInfo1, 4);
  store().setInt(keys::GameCurrency, 70);
  store().setInt(keys::Episode, 1);
  open(4);
  seconds(2.1);
  GameController& c = gc();
  kill(1);
  // Less than one frame, so the next frame takes the timer past zero. The label must read zero,
  // and the failure follows one frame later.
  c.timer = 0.01f;
  frames(1);
  EXPECT_EQ(text(c.time), "00 : 00");
  EXPECT_FALSE(c.isFinishedLevel);
  frames(1);
  EXPECT_TRUE(c.isFinishedLevel);
  EXPECT_TRUE(shown(c.DefeatEffect));
  EXPECT_FALSE(shown(c.Levels[4]));
  seconds(3.6);
  EXPECT_TRUE(shown(c.LevelFail));
  EXPECT_FALSE(shown(c.DefeatEffect));
  EXPECT_FALSE(shown(c.SuccessScreen));
  // 70 + 500 = 570: coins earned by kills are kept when the mission fails.
  EXPECT_EQ(text(c.FailedCoins), "570");
  EXPECT_EQ(text(c.FailedKills), "1");
  // The stored progress equals this mission, so a win would have raised it to 5. Failing must
  // leave it alone.
  EXPECT_EQ(store().getInt(keys::LevelInfo1), 4);
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_TRUE(logs.contains("Level Failed"));
  ASSERT_EQ(countEvents(engine, ProgressionStatus::Fail), 1);
  EXPECT_EQ(engine.analytics().events().back().name, "Chapter 1 Level_4");
}

TEST_F(MissionTest, AFinishedMissionIgnoresLaterOutcomes) {
  open(0);
  seconds(2.1);
  GameController& c = gc();
  kill(2);
  frames(1);
  ASSERT_TRUE(c.isFinishedLevel);
  // The player dies during the banner, a bomb goes off, the clock runs out.
  c.levelFail();
  // A count of one would win a running mission on its own, so this checks that a second win is not
  // recorded.
  GameManager::Instance().BombDiffuseCount = 1;
  c.ShowDiffusedBomb();
  c.timer = -1;
  // Longer than the 3.5 s banner, so any wrongly started failure sequence would also have reached
  // its screen.
  seconds(4);
  EXPECT_TRUE(shown(c.SuccessScreen));
  EXPECT_FALSE(shown(c.LevelFail));
  EXPECT_FALSE(shown(c.DefeatEffect));
  EXPECT_EQ(countEvents(engine, ProgressionStatus::Complete), 1);
  EXPECT_EQ(countEvents(engine, ProgressionStatus::Fail), 0);
}

TEST_F(MissionTest, DefusingTheFirstObjectiveWinsWhateverTheKills) {
  for (int count : {1, 2}) {
    SCOPED_TRACE(count);
    engine.setTimeScale(1);
    open(2);
    seconds(2.1);
    // Only a count of exactly one wins; a second defusal must not end the mission.
    GameManager::Instance().BombDiffuseCount = count;
    gc().ShowDiffusedBomb();
    // No frame runs after the call, so the win has to be decided inside ShowDiffusedBomb, with no
    // enemy killed.
    EXPECT_EQ(gc().isFinishedLevel, count == 1);
  }
}

TEST_F(MissionTest, PauseStopsTheClockAndTheNoticesUntilResume) {
  open(0);
  seconds(2.1);
  GameController& c = gc();
  c.ShowLowAmmo();
  const float before = c.timer;
  // Clicking by name covers the button's wiring as well as the method behind it.
  ASSERT_EQ(eng::clickButton(engine, "PauseGame"), eng::ClickResult::Clicked);
  EXPECT_TRUE(shown(c.PauseScreen));
  EXPECT_FALSE(shown(c.MiniMap));
  EXPECT_FALSE(shown(c.CrosshairCanvs));
  EXPECT_EQ(engine.timeScale(), 0.0f);
  // Three seconds of real time, well beyond the one second the notice would normally last.
  frames(180);
  // Exact equality is right here: with time stopped, nothing at all may be subtracted.
  EXPECT_EQ(c.timer, before);
  EXPECT_TRUE(shown(c.LowAmmo));

  ASSERT_EQ(eng::clickButton(engine, "ResumeGame"), eng::ClickResult::Clicked);
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_FALSE(shown(c.PauseScreen));
  EXPECT_TRUE(shown(c.MiniMap));
  EXPECT_TRUE(shown(c.CrosshairCanvs));
  // The pause came straight after the notice, so its whole second was still left to run.
  seconds(1.05);
  EXPECT_FALSE(shown(c.LowAmmo));
  EXPECT_LT(c.timer, before - 1.0f);
}

TEST_F(MissionTest, PausingDuringTheBannerDelaysTheResultScreen) {
  open(0);
  seconds(2.1);
  GameController& c = gc();
  kill(2);
  frames(1);
  seconds(1.0);
  c.PauseGame();
  frames(600);  // ten seconds of real time
  EXPECT_FALSE(shown(c.SuccessScreen));
  c.ResumeGame();
  // 1.0 s before the pause plus 2.4 s makes 3.4 s, just short of the banner's 3.5 s. The next step
  // takes it to 3.6 s.
  seconds(2.4);
  EXPECT_FALSE(shown(c.SuccessScreen));
  seconds(0.2);
  EXPECT_TRUE(shown(c.SuccessScreen));
}

// A result button, the mission it is pressed in, and the scene and stored level expected
// afterwards.
struct ExitCase {
  const char* button;
  int level;
  const char* scene;  // where it leads
  int levelAfter;
};

TEST_F(MissionTest, ResultButtonsLeaveTheMission) {
  const ExitCase cases[] = {
      {"replay", 6, mission_test::kScene, 6},
      {"moveToNextLevel", 6, mission_test::kScene, 7},
      {"moveToNextLevel", progress::kLastMission, "LevelSelection", progress::kLastMission},
      {"ShowStore", 6, "GunSelection", 6},
      {"moveToHome", 6, "MainMenu", 6},
  };
  for (const ExitCase& ec : cases) {
    SCOPED_TRACE(std::string(ec.button) + " from " + std::to_string(ec.level));
    store().deleteAll();
    engine.setTimeScale(1);
    open(ec.level);
    seconds(2.1);
    kill(ec.level + 2);
    frames(1);
    seconds(3.6);
    ASSERT_EQ(engine.timeScale(), 0.0f);
    ASSERT_EQ(eng::clickButton(engine, ec.button), eng::ClickResult::Clicked);
    frames(1);
    EXPECT_EQ(engine.sceneName(), ec.scene);
    // Replay keeps 6 and the next level stores 7, but from the last mission the stored level stays
    // put and the level list opens instead.
    EXPECT_EQ(store().getInt(keys::Level), ec.levelAfter);
    if (std::string(ec.button) == "ShowStore") {
      EXPECT_EQ(store().getInt(keys::StoreType), 1);
    }
    // A reloaded mission must run again: time moving, outcome cleared and the enemy total of the
    // new level, for example 7 + 2 = 9.
    if (std::string(ec.scene) == mission_test::kScene) {
      EXPECT_EQ(engine.timeScale(), 1.0f);
      EXPECT_FALSE(gc().isFinishedLevel);
      EXPECT_EQ(gc().TotalLevelEnemies, ec.levelAfter + 2);
    }
  }
}

TEST_F(MissionTest, TheNextLevelAfterTheLargestStoredOneIsTheLevelList) {
  // An edited save: "+1" on the stored level must not wrap round to a valid mission.
  open(6);
  frames(1);
  // Set after the mission has opened normally. Adding one to INT_MAX overflows a signed int, so
  // the limit has to be tested before the addition.
  store().setInt(keys::Level, INT_MAX);
  gc().moveToNextLevel();
  frames(1);
  EXPECT_EQ(engine.sceneName(), "LevelSelection");
  EXPECT_EQ(store().getInt(keys::Level), INT_MAX);
}

struct BandCase {
  int level, before, after;
};

TEST_F(MissionTest, EveryWeaponHitsByTheMissionsDamageBand) {
  // Probes the edges of the bands: 100 at 0 and 2, 75 at 3 and 5, 50 at 6 and 8, 20 from 9 to 20.
  // At 21 and -1 the damage passes through unchanged.
  const BandCase bands[] = {
      {0, 10, 100}, {2, 10, 100}, {3, 10, 75}, {5, 10, 75}, {6, 10, 50},
      {8, 10, 50},  {9, 10, 20},  {19, 10, 20}, {20, 10, 20}, {21, 10, 10}, {-1, 10, 10},
  };
  for (const BandCase& b : bands) EXPECT_EQ(GameController::damageForLevel(b.level, b.before), b.after) << b.level;

  store().setInt(keys::SelectedGunIndex, 18);
  open(7);
  seconds(2.1);
  auto* weapons = engine.findComponent<PlayerWeapons>();
  WeaponBehavior* drawn = weapons->weaponAt(18);
  EXPECT_EQ(drawn->damage, 50);
  seconds(0.5);  // the label counts the weapon in hand, once the draw is through
  ASSERT_EQ(weapons->currentWeapon, 18);
  EXPECT_EQ(text(gc().AmmoTexting), std::to_string(drawn->bulletsLeft));
  drawn->bulletsLeft = 3;
  frames(1);
  EXPECT_EQ(text(gc().AmmoTexting), "3");
  // A re-arm moves the HUD and the damage to the new weapon.
  gc().GivePistol();
  frames(1);
  EXPECT_EQ(gc().CurrentWeapon, weapons->weaponOrder[PlayerWeapons::kPistolSlot]);
  EXPECT_EQ(weapons->weaponAt(PlayerWeapons::kPistolSlot)->damage, 50);
}

TEST_F(MissionTest, HealthBarFollowsThePlayersWholeHitPoints) {
  open(0);
  auto* player = engine.findComponent<FPSPlayer>();
  // The fraction is cut off, not rounded: 57.9 becomes 57, and the bar shows 0.57 rather than
  // 0.579.
  player->hitPoints = 57.9f;
  frames(1);
  EXPECT_EQ(gc().PlayerHealth, 57);
  EXPECT_FLOAT_EQ(gc().HEALTHbAR->fillAmount, 0.57f);
  // Death hands over to the failure sequence.
  player->ApplyDamage(80, nullptr, false);
  // No frame has run since the fatal hit, so the player's death must report the failure directly.
  EXPECT_TRUE(gc().isFinishedLevel);
  EXPECT_TRUE(shown(gc().DefeatEffect));
}

}  // namespace
