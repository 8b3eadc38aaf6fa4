/*
 * Checks the objectives completed by standing in them, and the bomb countdown, both inside a
 * running mission and without one. The mission must have come in before an objective is placed,
 * since its level container is hidden until then. Holding is simulated by calling triggerStay()
 * once per step, so a hold takes no engine time, while the countdown and the controller move on
 * only with frames() and seconds(). Completing an objective hides it and raises the shared
 * BombDiffuseCount, from which the controller decides whether the mission is won.
 */
#include <gtest/gtest.h>

#include "missions/objectives.h"
#include "platform/services/analytics.h"
#include "tests/missions/mission_rig.h"

namespace {

using mission_test::MissionTest;

// Steps are the engine's physics step (0.02 s): 5 s of holding is 250 steps.
class ObjectiveTest : public MissionTest {
 protected:
  // An objective of type T inside the current mission's level content, with its display and
  // progress indicator, and the defuse sound off until the player holds.
  template <class T>
  T& place(int mission) {
    GameObject* level = gc().Levels[static_cast<std::size_t>(mission)].get();
    GameObject& o = engine.createObject("Objective", level);
    auto& sound = o.addComponent<eng::AudioSource>();
    sound.clip = eng::AudioClip::make("Defuse", 1);
    sound.loop = true;
    sound.setEnabled(false);
    GameObject& ui = engine.createObject("UiImage", level);
    engine.createObject("Background", &ui);
    // Kept so that tests can read the progress. Every call of place() replaces it, so it belongs
    // to the objective placed last.
    fill_ = &engine.createObject("Fill", &ui).addComponent<eng::Image>();
    ui.setActive(false);
    auto& t = o.addComponent<T>();
    t.time = &engine.createObject("time", level).addComponent<eng::Text>();
    t.UiImage = &ui;
    return t;
  }
  GameObject& player() { return *gc().FpsPlyer; }
  // Holds for `steps` physics steps; returns how many it took to complete (0: not completed).
  int hold(HoldObjective& o, GameObject& who, int steps) {
    // Completion shows as the objective switching itself off, and the step that did it is
    // returned. An objective that is inactive from the start also gives 0, so a 0 alone does not
    // prove that the hold was too short.
    for (int i = 1; i <= steps; ++i) {
      const bool wasActive = o.gameObject().activeInHierarchy();
      if (!wasActive) return i - 1;
      o.triggerStay(who);
      if (!o.gameObject().activeSelf()) return i;
    }
    return 0;
  }
  eng::AudioSource& sound(HoldObjective& o) { return *o.getComponent<eng::AudioSource>(); }

  eng::Image* fill_ = nullptr;
};

TEST_F(ObjectiveTest, HoldingFiveSecondsDefusesTheBombAndWinsTheMission) {
  open(2);
  seconds(2.1);
  auto& bomb = place<BombDisposeScript>(2);
  EXPECT_EQ(hold(bomb, player(), 1), 0);
  EXPECT_TRUE(bomb.UiImage->activeSelf());
  EXPECT_TRUE(sound(bomb).enabled());
  // One step leaves 4.98 s, and the dropped fraction makes that 4. The text is red from the start
  // because five seconds is already below ten.
  EXPECT_EQ(bomb.time->text, "00 : 04");
  EXPECT_EQ(bomb.time->color, eng::Color::red());
  EXPECT_FLOAT_EQ(fill_->fillAmount, 0.02f / 5);

  const int steps = 1 + hold(bomb, player(), 300);
  // 250 steps of 0.02 s make 5 s; adding them up in floating point may need one step more.
  EXPECT_GE(steps, 250);
  EXPECT_LE(steps, 251);
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 1);
  EXPECT_FALSE(bomb.gameObject().activeSelf());
  EXPECT_FALSE(bomb.UiImage->activeSelf());
  EXPECT_FALSE(sound(bomb).enabled());
  EXPECT_TRUE(gc().isFinishedLevel);
  EXPECT_EQ(GameManager::Instance().KilledEnemiesCount, 0);
}

TEST_F(ObjectiveTest, LeavingRestartsTheHoldAndOthersNeitherAdvanceNorReset) {
  open(2);
  seconds(2.1);
  auto& bomb = place<BombDisposeScript>(2);
  GameObject& enemy = engine.createObject("Soldier");
  enemy.setTag("Enemy1");

  // Five steps short of completion, so the enemy's 50 steps that follow would finish the job if
  // they counted.
  EXPECT_EQ(hold(bomb, player(), 245), 0);  // 4.9 s
  const float atLeave = bomb.elapsed;
  EXPECT_EQ(hold(bomb, enemy, 50), 0);
  bomb.triggerExit(enemy);
  EXPECT_EQ(bomb.elapsed, atLeave);

  bomb.triggerExit(player());
  EXPECT_EQ(bomb.elapsed, 0.0f);
  EXPECT_EQ(bomb.timer, 5.0f);
  EXPECT_FALSE(sound(bomb).enabled());
  EXPECT_FALSE(bomb.UiImage->activeSelf());
  EXPECT_EQ(bomb.time->text, "00 : 00");  // keeps its last text

  // Had the first 4.9 s been kept, this hold would complete after about five steps.
  EXPECT_EQ(hold(bomb, player(), 245), 0);
  EXPECT_GT(hold(bomb, player(), 10), 0);
}

TEST_F(ObjectiveTest, AFlagCountsButWinsNothingAndABombAfterItDoesNotWin) {
  open(7);
  seconds(2.1);
  auto& flag = place<flagCapture>(7);
  flag.necessaryTime = 2;  // the display and the progress still count in fives
  const int steps = hold(flag, player(), 200);
  EXPECT_GE(steps, 100);
  EXPECT_LE(steps, 101);
  // After two of the five seconds the indicator stands near 0.4 even though the flag is already
  // taken.
  EXPECT_FLOAT_EQ(fill_->fillAmount, flag.elapsed / 5);
  // Flags and bombs share one counter. The flag takes it to 1 without a win, so the bomb below
  // makes it 2, which is not the first objective any more.
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 1);
  EXPECT_FALSE(gc().isFinishedLevel);

  auto& bomb = place<BombDisposeScript>(7);
  EXPECT_GT(hold(bomb, player(), 300), 0);
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 2);
  EXPECT_FALSE(gc().isFinishedLevel);
}

TEST_F(ObjectiveTest, TheBombCountdownStartsWithTheLevelAndFailsTheMissionOnce) {
  open(10);
  GameObject* level = gc().Levels[10].get();
  GameObject& clockObj = engine.createObject("BombTimeController", level);
  auto& clock = clockObj.addComponent<BombTimeController>();
  // Short enough to run out within the test; it loses time only while its level is showing.
  clock.timer = 3;
  clock.time = &engine.createObject("time", &clockObj).addComponent<eng::Text>();
  seconds(1.5);
  EXPECT_EQ(clock.timer, 3.0f);  // the level content is not showing yet

  seconds(0.6);  // the level comes in at 2 s
  ASSERT_TRUE(level->activeInHierarchy());
  auto& bomb = place<BombDisposeScript>(10);
  // About 0.1 s of the level has passed since it came in, leaving 2.9 s, shown as 2.
  EXPECT_EQ(clock.time->text, "00 : 02");
  EXPECT_EQ(clock.time->color, eng::Color::red());
  hold(bomb, player(), 100);  // the player is mid-hold when the clock runs out
  seconds(3.0);
  EXPECT_EQ(clock.time->text, "00 : 00");
  EXPECT_TRUE(gc().isFinishedLevel);
  EXPECT_TRUE(gc().DefeatEffect->activeSelf());
  seconds(3.6);
  EXPECT_TRUE(gc().LevelFail->activeSelf());
  int fails = 0;
  for (const auto& e : engine.analytics().events()) fails += e.status == eng::ProgressionStatus::Fail;
  // The controller stays finished after the clock reaches zero, so later frames must not report
  // the failure again.
  EXPECT_EQ(fails, 1);
}

TEST_F(ObjectiveTest, ObjectivesWithoutAMissionControllerStillComplete) {
  // No scene is opened here, so there is no controller to tell and the shared counter is the only
  // result.
  GameObject& o = engine.createObject("Bomb");
  auto& bomb = o.addComponent<BombDisposeScript>();
  GameObject& who = engine.createObject("Player");
  who.setTag("Player");
  GameManager::Instance().BombDiffuseCount = 0;
  EXPECT_GT(hold(bomb, who, 300), 0);
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 1);

  auto& clock = engine.createObject("Clock").addComponent<BombTimeController>();
  clock.timer = 0.05f;
  // About 0.17 s, well past the 0.05 s left, so the clock runs out with nobody to fail.
  frames(10);
  EXPECT_LE(clock.timer, 0.0f);
}

}  // namespace
