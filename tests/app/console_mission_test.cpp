// The console on the real mission scene: paths to one of several objects of the same name, and
// the cheats acting on the mission's player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/console.h"
#include "characters/squad/target_script.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "player/smooth_mouse_look.h"
#include "tests/support/fixture.h"
#include "tests/support/mission_briefing.h"
#include "tests/support/soldiers.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_catalogue.h"

namespace app {
namespace {

class ConsoleInMission : public eng::testing::EngineTest {
 protected:
  ConsoleInMission() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = gm.PlayerKillCount = gm.EnemyKillCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
  }
  void open(int mission) {
    engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(kBuildingV2Scene);
  }
  std::string result(std::string_view line) {
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }

  Console console{engine};
};

// A bomb mission has three objects named "time": the mission clock, the bomb's countdown and
// the hold display. A path from a root picks one; the bare name is the first made.
TEST_F(ConsoleInMission, PathsTellTheThreeClocksOfABombMissionApart) {
  open(2);
  EXPECT_EQ(result("wait 2.5"), "ok, 150 frames");
  const std::pair<const char*, const char*> cases[] = {
      {"text time", "\"33 : 17\""},
      {"text \"Missions/Levels 2/Bomb HUD/BombTimeController/time\"", "\"03 : 19\""},
      {"text \"Levels 2/Bomb HUD/BombTimeController/time\"", "\"03 : 19\""},
      {"text \"Missions/Levels 2/Bomb HUD/time\"", "\"\""},
      {"active \"Missions/Levels 7/Bomb HUD/BombTimeController/time\"", "false"},
      {"expect text \"Missions/Levels 2/Bomb HUD/BombTimeController/time\" \"03 : 19\"", "ok"},
      {"text \"Missions/Levels 2/Bomb/time\"", "error: text: no object \"Missions/Levels 2/Bomb/time\""},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
}

// `kill` takes the player through its own damage path, so that the mission is lost as by any
// death; `hp` shows the hit points; the answers say what happened.
TEST_F(ConsoleInMission, KillAndHpReachTheMissionsPlayer) {
  open(0);
  result("wait 2.5");
  EXPECT_EQ(result("hp"), "100");
  EXPECT_EQ(result("kill FpsPlyer"), "FpsPlyer killed, hit points 100 -> -99900");
  EXPECT_TRUE(gc().isFinishedLevel);
  EXPECT_TRUE(gc().DefeatEffect->activeSelf());
  EXPECT_EQ(result("hp"), "-99900");
  EXPECT_EQ(result("kill FpsPlyer"), "error: FpsPlyer is dead already, nothing changed");
  result("wait 3.6");
  EXPECT_EQ(result("expect active LevelFail true"), "ok");
  EXPECT_EQ(result("give 17"), "error: the player's weapons are put away, nothing given");

  engine.setTimeScale(1);
  open(0);
  result("wait 2.5");
  EXPECT_EQ(result("god"), "god: on");
  EXPECT_EQ(result("kill FpsPlyer"), "error: FpsPlyer survived (god is on), 100 hit points");
  EXPECT_FALSE(gc().isFinishedLevel);
  EXPECT_EQ(result("hp"), "100");
}

TEST_F(ConsoleInMission, GiveDrawsTheWeaponInASlot) {
  open(0);
  result("wait 2.5");
  auto* weapons = engine.findComponent<PlayerWeapons>();
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(result("give 17"), "gave Bulldog Shotgun (slot 17) and drew it");
  EXPECT_TRUE(weapons->weaponAt(17)->haveWeapon);
  result("wait 1");  // the switch takes its time
  EXPECT_EQ(weapons->currentWeapon, 17);
  EXPECT_EQ(gc().CurrentWeapon, weapons->weaponOrder[17]);
  const std::string past = std::to_string(weapon_catalogue::kSlots);
  EXPECT_EQ(result("give " + past), "error: no weapon in slot " + past + ", nothing given");
  EXPECT_EQ(result("give -1"), "error: no weapon in slot -1, nothing given");
  EXPECT_EQ(weapons->currentWeapon, 17);
}

// `aim` turns the view through the look's own yaw and pitch, so that the view holds on the next
// frames: at a soldier's torso, at any other object's position.
TEST_F(ConsoleInMission, AimTurnsTheViewToASoldiersTorsoAndHoldsIt) {
  open(0);
  result("wait 2.5");
  eng::testing::skipMissionBriefing(engine);
  eng::testing::holdSoldiersFire(engine);  // a hit's kick would turn the view on its own
  eng::GameObject* cam = engine.findWithTag("MainCamera");
  ASSERT_NE(cam, nullptr);
  auto forwardTo = [&](eng::Vec3 p) {
    return eng::angle(cam->transform().forward(), p - cam->transform().position());
  };
  const std::string answer = result("aim \"Enemy 1\"");
  EXPECT_EQ(answer.rfind("aimed at Enemy 1, ", 0), 0u) << answer;
  EXPECT_NE(answer.find(" m"), std::string::npos) << answer;
  result("frames 2");
  auto* look = engine.findComponent<SmoothMouseLook>();
  ASSERT_NE(look, nullptr);
  const eng::GameObject* enemy = engine.find("Enemy 1");
  ASSERT_NE(enemy, nullptr);
  // The first soldier stands ahead and to the left: the yaw turns left, the pitch stays level.
  EXPECT_LT(look->rotationX, 0);
  EXPECT_LT(std::abs(look->rotationY), 10);
  eng::GameObject* soldierTorso = nullptr;
  if (auto* t = enemy->getComponent<Brisvane::TargetScript>()) soldierTorso = t->myLOSTarget.get();
  ASSERT_NE(soldierTorso, nullptr);
  EXPECT_LT(forwardTo(soldierTorso->transform().position()), 3.0f);

  // Anything else: its position, high or low, the pitch within the look's limits.
  const std::string far = result("aim \"Spawnpoints 3\"");
  EXPECT_EQ(far.rfind("aimed at Spawnpoints 3, ", 0), 0u) << far;
  result("frames 2");
  EXPECT_LT(forwardTo(engine.find("Spawnpoints 3")->transform().position()), 3.0f);
  EXPECT_GE(look->rotationY, look->minimumY);
  EXPECT_LE(look->rotationY, look->maximumY);
  EXPECT_EQ(result("aim Nobody"), "error: no object Nobody");
  EXPECT_EQ(result("aim"), "error: usage: aim OBJECT");
}

}  // namespace
}  // namespace app
