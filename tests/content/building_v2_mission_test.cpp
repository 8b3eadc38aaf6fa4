// A mission played in the real mission scene the way a player meets it: pausing, result
// screens, missions that end in their first seconds, and the clocks.
#include <gtest/gtest.h>

#include "tests/support/mission_briefing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "characters/squad/health_script.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "tests/support/fixture.h"
#include "tests/support/soldiers.h"
#include "weapons/player_weapons.h"

namespace {

using eng::GameObject;

class MissionScene : public eng::testing::EngineTest {
 protected:
  MissionScene() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = gm.PlayerKillCount = gm.EnemyKillCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
  }
  void load(int mission) {
    engine.setTimeScale(1);
    engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }
  FPSPlayer& player() { return *gc().FpsPlyer->getComponent<FPSPlayer>(); }
  static bool shown(const eng::ObjectRef& o) { return o && o->activeSelf(); }

  // The two ways a mission ends: the last enemy of the mission killed, or the player killed.
  void win() {
    GameObject* level = gc().Levels[static_cast<std::size_t>(engine.settings().getInt(keys::Level))].get();
    for (int i = 0; i < gc().TotalLevelEnemies; ++i)
      engine.createObject("Soldier " + std::to_string(i), level).addComponent<Brisvane::HealthScript>().Damage(150);
    frames(1);
  }
  void die() { player().ApplyDamage(1000, nullptr, false); }

  // Ad requests that reached the ad sequence (the process's very first one is skipped silently).
  std::size_t adRequests() const {
    std::size_t n = 0;
    for (const auto& l : logs.lines()) n += l.text.rfind("ad sequence count", 0) == 0;
    return n;
  }
  std::size_t playsOf(const std::string& clip) {
    std::size_t n = 0;
    for (const auto& p : engine.ensureModule<eng::AudioSystem>().plays()) n += p.clip == clip;
    return n;
  }
};

// Pausing during the banner still delays the result screen; once a result screen shows, the
// pause button is gone and neither pausing nor resuming touches the stopped game.
TEST_F(MissionScene, AResultScreenCannotBePausedOrResumed) {
  struct Case {
    const char* outcome;
    bool won;
  };
  for (const Case& k : {Case{"won", true}, Case{"lost", false}}) {
    SCOPED_TRACE(k.outcome);
    load(0);
    seconds(2.1);
    GameController& c = gc();
    if (k.won) win();
    else die();
    ASSERT_TRUE(c.isFinishedLevel);
    const eng::ObjectRef& screen = k.won ? c.SuccessScreen : c.LevelFail;

    seconds(1.0);
    ASSERT_EQ(eng::clickButton(engine, "PauseGame"), eng::ClickResult::Clicked);
    frames(300);
    EXPECT_FALSE(shown(screen));
    ASSERT_EQ(eng::clickButton(engine, "ResumeGame"), eng::ClickResult::Clicked);
    seconds(2.6);
    ASSERT_TRUE(shown(screen));
    ASSERT_EQ(engine.timeScale(), 0.0f);

    EXPECT_EQ(eng::clickButton(engine, "PauseGame"), eng::ClickResult::Inactive);
    const std::size_t ads = adRequests();
    c.PauseGame();
    EXPECT_FALSE(shown(c.PauseScreen));
    EXPECT_EQ(adRequests(), ads);
    c.ResumeGame();
    EXPECT_EQ(engine.timeScale(), 0.0f);
    EXPECT_FALSE(shown(c.CrosshairCanvs));
    EXPECT_FALSE(shown(c.MiniMap));
    EXPECT_TRUE(shown(screen));

    // The screen's own exits still leave.
    ASSERT_EQ(eng::clickButton(engine, k.won ? "replay" : "replay (fail)"), eng::ClickResult::Clicked);
    frames(1);
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_FALSE(gc().isFinishedLevel);
  }
}

// A phone game sent to the background mid-mission: the pause screen waits for the player when
// he comes back; over a result screen there is nothing to pause.
TEST_F(MissionScene, GoingToTheBackgroundPausesTheMissionUntilThePlayerResumes) {
  load(0);
  seconds(2.1);
  GameController& c = gc();
  engine.applicationPause(true);
  EXPECT_TRUE(shown(c.PauseScreen));
  EXPECT_EQ(engine.timeScale(), 0.0f);
  engine.applicationPause(false);
  engine.applicationPause(true);  // hidden again while paused
  engine.applicationPause(false);
  frames(30);
  EXPECT_TRUE(shown(c.PauseScreen)) << "coming back does not resume by itself";
  EXPECT_EQ(engine.timeScale(), 0.0f);
  ASSERT_EQ(eng::clickButton(engine, "ResumeGame"), eng::ClickResult::Clicked);
  EXPECT_EQ(engine.timeScale(), 1.0f);

  win();
  seconds(4.0);
  ASSERT_TRUE(shown(c.SuccessScreen));
  engine.applicationPause(true);
  EXPECT_FALSE(shown(c.PauseScreen));
  EXPECT_TRUE(shown(c.SuccessScreen));
  engine.applicationPause(false);
}

// With the on-screen controls hidden (the victory banner, the result screen) a held stick and a
// held fire button drive nothing, scripted input included; after a replay the new mission's
// controls take them again.
TEST_F(MissionScene, HiddenControlsMoveAndFireNothing) {
  load(0);
  seconds(2.1);
  eng::testing::skipMissionBriefing(engine);
  eng::testing::standSoldiersDown(engine);  // their bullets and steps would move the player
  eng::ScriptedInput script(engine.input());
  auto holdStickAndFire = [&] {
    script.axis("Joystick Move Y", 1);
    script.hold("Fire");
  };
  auto planar = [&] {
    const eng::Vec3 p = gc().FpsPlyer->transform().position();
    return eng::Vec3(p.x, 0, p.z);
  };
  win();
  GameController& c = gc();
  ASSERT_TRUE(c.isFinishedLevel);
  ASSERT_FALSE(c.ControllerPanel->activeInHierarchy());
  ASSERT_FALSE(engine.find("crosshairUiObj")) << "the crosshair hides with its canvas";
  ASSERT_FALSE(engine.find("Autofirefalse")) << "auto fire hides with the panel";
  const eng::Vec3 start = planar();
  holdStickAndFire();
  auto* input = c.FpsPlyer->getComponent<InputControl>();
  for (int i = 0; i < 120; ++i) {  // 2 s of the 3.5 s banner
    frames(1);
    ASSERT_FALSE(input->fireHold) << i;
    ASSERT_EQ(input->moveY, 0.0f) << i;
  }
  EXPECT_FALSE(engine.input().getButton("Fire"));
  EXPECT_LT(eng::distance(planar(), start), 0.01f);

  seconds(2.0);
  ASSERT_TRUE(shown(c.SuccessScreen));
  frames(30);
  EXPECT_FALSE(engine.input().getButton("Fire"));
  EXPECT_EQ(engine.input().getAxis("Joystick Move Y"), 0.0f);
  EXPECT_FALSE(input->fireHold);

  // Replayed, the same held input walks the player and fires again.
  ASSERT_EQ(eng::clickButton(engine, "replay"), eng::ClickResult::Clicked);
  frames(1);
  seconds(2.1);
  // The briefing holds the controls back until it is skipped or ends.
  eng::testing::skipMissionBriefing(engine);
  frames(1);
  ASSERT_TRUE(gc().ControllerPanel->activeInHierarchy());
  const eng::Vec3 again = planar();
  holdStickAndFire();
  seconds(1.0);
  auto* input2 = gc().FpsPlyer->getComponent<InputControl>();
  EXPECT_TRUE(engine.input().getButton("Fire"));
  EXPECT_TRUE(input2->fireHold);
  EXPECT_GT(input2->moveY, 0.5f);
  EXPECT_GT(eng::distance(planar(), again), 1.0f);
}

// A mission lost in its first two seconds (a death before the level content comes in) stays
// lost: no level content, no companion, no bomb countdown, no good-luck line and no weapon come
// back behind the defeat banner, and the banner is not under the set-up cover.
TEST_F(MissionScene, AMissionLostInItsFirstSecondsStaysEnded) {
  constexpr int kBombMission = 2;
  load(kBombMission);
  seconds(0.5);
  GameController& c = gc();
  auto* weapons = engine.findComponent<PlayerWeapons>();
  ASSERT_NE(weapons, nullptr);
  const int slotBefore = weapons->currentWeapon;
  auto* countdown = c.Levels[kBombMission]->getComponentInChildren<BombTimeController>(true);
  ASSERT_NE(countdown, nullptr);
  die();
  ASSERT_TRUE(c.isFinishedLevel);
  EXPECT_FALSE(shown(c.BlankSscreen));
  EXPECT_TRUE(shown(c.DefeatEffect));

  seconds(3.0);
  EXPECT_FALSE(shown(c.Levels[kBombMission]));
  EXPECT_FALSE(shown(c.CompanionAi));
  EXPECT_EQ(countdown->timer, 200.0f);
  EXPECT_EQ(playsOf("GoodLuck"), 0u);
  EXPECT_EQ(weapons->currentWeapon, slotBefore);
  EXPECT_FALSE(logs.contains("SHowWeapon1"));
  EXPECT_FALSE(shown(c.BlankSscreen));
  EXPECT_TRUE(shown(c.DefeatEffect));

  seconds(0.6);
  EXPECT_TRUE(shown(c.LevelFail));
  EXPECT_FALSE(shown(c.Levels[kBombMission]));
  EXPECT_FALSE(shown(c.CompanionAi));
}

// A "TDM" 1 left by an interrupted match or an edited save: the mission scene clears it, so the
// mission's own soldiers count as kills and the mission is won and paid as any other.
TEST_F(MissionScene, AStoredMatchFlagIsClearedAndTheMissionCanBeWon) {
  engine.settings().setInt(keys::TDM, 1);
  engine.settings().setInt(keys::AssaultMissions, 1);
  engine.settings().setInt(keys::LevelInfo1, 0);
  engine.settings().setInt(keys::GameCurrency, 0);
  load(0);
  EXPECT_EQ(engine.settings().getInt(keys::TDM, -1), 0);
  seconds(2.5);
  GameController& c = gc();
  ASSERT_TRUE(shown(c.Levels[0]));
  std::vector<Brisvane::HealthScript*> soldiers;
  c.Levels[0]->getComponentsInChildren(soldiers);
  ASSERT_EQ(static_cast<int>(soldiers.size()), c.TotalLevelEnemies);
  for (Brisvane::HealthScript* h : soldiers) h->Damage(100000);
  frames(1);
  EXPECT_EQ(GameManager::Instance().KilledEnemiesCount, 2);
  EXPECT_EQ(GameManager::Instance().PlayerKillCount, 0);
  EXPECT_TRUE(c.isFinishedLevel);
  seconds(3.6);
  EXPECT_TRUE(shown(c.SuccessScreen));
  EXPECT_EQ(engine.settings().getInt(keys::GameCurrency),
            2 * GameController::kKillCoins + GameController::kMissionCoins);
  EXPECT_EQ(engine.settings().getInt(keys::LevelInfo1), 1);
}

// A jump tapped on the paused game does nothing: no sound while paused and no jump at the
// resume.
TEST_F(MissionScene, AJumpTappedWhilePausedIsNotKept) {
  load(0);
  seconds(2.5);
  eng::testing::skipMissionBriefing(engine);
  GameController& c = gc();
  auto* walker = c.FpsPlyer->getComponent<FPSRigidBodyWalker>();
  ASSERT_TRUE(walker->grounded);
  const float y0 = c.FpsPlyer->transform().position().y;
  const std::size_t jumps = playsOf("Jump");
  ASSERT_EQ(eng::clickButton(engine, "PauseGame"), eng::ClickResult::Clicked);
  eng::ScriptedInput script(engine.input());
  script.press("Jump");
  frames(10);
  EXPECT_EQ(playsOf("Jump"), jumps);
  ASSERT_EQ(eng::clickButton(engine, "ResumeGame"), eng::ClickResult::Clicked);
  float highest = y0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    highest = std::max(highest, c.FpsPlyer->transform().position().y);
  }
  EXPECT_FALSE(walker->jumping);
  EXPECT_EQ(playsOf("Jump"), jumps);
  EXPECT_LT(highest, y0 + 0.05f);
  // The game goes on taking jumps.
  script.press("Jump");
  frames(10);
  EXPECT_TRUE(walker->jumping);
  EXPECT_EQ(playsOf("Jump"), jumps + 1);
}

// A jump on a storey of the building comes down on the slab, not into it.
TEST_F(MissionScene, AJumpOnAStoreyLandsOnTheSlab) {
  constexpr int kStoreyMission = 5;  // starts on the first storey
  load(kStoreyMission);
  seconds(2.5);
  eng::testing::skipMissionBriefing(engine);
  GameObject& body = *gc().FpsPlyer;
  auto* walker = body.getComponent<FPSRigidBodyWalker>();
  ASSERT_TRUE(walker->grounded);
  const float rest = body.transform().position().y;
  eng::ScriptedInput script(engine.input());
  script.press("Jump");
  frames(5);
  ASSERT_TRUE(walker->jumping);
  float lowest = rest;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    lowest = std::min(lowest, body.transform().position().y);
  }
  EXPECT_FALSE(walker->jumping);
  EXPECT_GT(lowest, rest - 0.005f);
  EXPECT_NEAR(body.transform().position().y, rest, 0.002f);
}

// The mission clock counts game time exactly at any frame rate: 2000 s last 2000 s, and the
// display shows the whole seconds left all the way down.
TEST_F(MissionScene, TheMissionTimerLastsItsTwoThousandSecondsAtAnyFrameRate) {
  struct Mark {
    double at;  // seconds into the mission
    const char* shows;
  };
  const Mark marks[] = {{600.5, "23 : 19"}, {1990.5, "00 : 09"}};
  for (const int fps : {30, 60, 120}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    const float dt = 1.0f / static_cast<float>(fps);
    load(0);
    eng::testing::standSoldiersDown(engine);  // a clock test: the soldiers' moves only cost time
    frames(1, dt);
    GameController& c = gc();
    player().invulnerable = true;
    const eng::Time& t = engine.time();
    // The mission started with the scene, and the first frame already counted.
    std::size_t mark = 0;
    while (!c.isFinishedLevel && t.timeSinceLevelLoad < 2010) {
      frames(1, dt);
      if (mark < std::size(marks) && t.timeSinceLevelLoad >= marks[mark].at) {
        EXPECT_EQ(c.time->text, marks[mark].shows) << "at " << t.timeSinceLevelLoad;
        ++mark;
      }
      if (!c.isFinishedLevel && std::fmod(t.timeSinceLevelLoad, 250.0) < dt) {
        ASSERT_NEAR(c.timer, 2000 - t.timeSinceLevelLoad, 1e-3) << "at " << t.timeSinceLevelLoad;
      }
    }
    ASSERT_TRUE(c.isFinishedLevel);
    EXPECT_NEAR(t.timeSinceLevelLoad, 2000.0, 1.5 * dt);
    EXPECT_TRUE(shown(c.DefeatEffect));
    EXPECT_EQ(c.time->text, "00 : 00");
  }
}

// The bomb's countdown of a bomb mission starts with the level content (2 s into the mission)
// and fails the mission when its 200 s are up, to the frame.
TEST_F(MissionScene, TheBombCountdownLastsItsTwoHundredSecondsAtAnyFrameRate) {
  constexpr int kBombMission = 7;
  for (const int fps : {30, 60, 120}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    const float dt = 1.0f / static_cast<float>(fps);
    load(kBombMission);
    GameController& c = gc();
    player().invulnerable = true;
    auto* countdown = c.Levels[kBombMission]->getComponentInChildren<BombTimeController>(true);
    ASSERT_NE(countdown, nullptr);
    const eng::Time& t = engine.time();
    double started = -1;
    while (!c.isFinishedLevel && t.timeSinceLevelLoad < 220) {
      frames(1, dt);
      if (started < 0 && countdown->isActiveAndEnabled()) started = t.timeSinceLevelLoad;
    }
    ASSERT_TRUE(c.isFinishedLevel);
    ASSERT_GT(started, 0);
    EXPECT_NEAR(started, 2.0, 1.5 * dt);
    // Activated during a frame's delayed calls, the countdown takes its first delta a frame later.
    EXPECT_NEAR(t.timeSinceLevelLoad - started, 200.0, 1.5 * dt);
    EXPECT_EQ(countdown->time->text, "00 : 00");
  }
}

}  // namespace
