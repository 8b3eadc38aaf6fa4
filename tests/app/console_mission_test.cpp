// The console on the real mission scene: paths to one of several objects of the same name, and
// the cheats acting on the mission's player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/console.h"
#include "platform/physics/colliders.h"
#include "characters/squad/target_script.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "core/mission_table.h"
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

  // A draw the arsenal refuses is told as such: the weapon is given, the one in hand stays.
  ASSERT_EQ(result("hold \"Throw Grenade\""), "ok");
  result("wait 0.5");
  ASSERT_TRUE(weapons->pullGrenadeState);
  EXPECT_EQ(result("give 2"), "gave Pump Shotgun (slot 2) but did not draw it: a grenade throw is under way");
  EXPECT_TRUE(weapons->weaponAt(2)->haveWeapon);
  result("release \"Throw Grenade\"");
  result("wait 2");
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

// The checks of the player and of the soldiers on the mission scene, each passing and failing;
// a failure says what it found.
TEST_F(ConsoleInMission, ChecksOfThePlayerAndTheSoldiersSayWhatTheyFound) {
  open(0);
  result("wait 2.5");
  eng::testing::skipMissionBriefing(engine);
  eng::testing::holdSoldiersFire(engine);  // nothing changes the player's hit points but the test
  result("give 17");
  result("wait 1");
  FPSPlayer* player = engine.findComponent<FPSPlayer>();
  auto* look = engine.findComponent<SmoothMouseLook>();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(look, nullptr);
  player->hitPoints = 57.5f;
  // The pitch and yaw as the view shows them, recoil included.
  look->rotationY = 30;
  look->recoilY = 2.5f;
  look->rotationX = -40;
  look->recoilX = 0;
  struct Case {
    const char* line;
    const char* want;
    bool prefix = false;  // `want` begins the answer (the rest is the agent's whole line)
  };
  const Case cases[] = {
      {"expect hp = 57.5", "ok"},
      {"expect hp <= 57.5", "ok"},
      {"expect hp > 57", "ok"},
      {"expect hp < 57.5", "FAILED: expected hp < 57.5, found 57.5"},
      {"expect hp >= 58", "FAILED: expected hp >= 58, found 57.5"},
      {"expect hp = 57.49", "FAILED: expected hp = 57.49, found 57.5"},  // equal to two decimals
      {"expect look pitch = 32.5", "ok"},
      {"expect look pitch < 30", "FAILED: expected look pitch < 30, found 32.5"},
      {"expect look yaw < 0", "ok"},
      {"expect look yaw >= 0", "FAILED: expected look yaw >= 0, found -40"},
      {"look", "pitch 32.5, yaw -40"},
      {"expect weapon 17", "ok"},
      {"expect weapon 18", "FAILED: expected weapon slot 18, found Bulldog Shotgun (slot 17): ", true},
      {"expect ai \"Enemy 1\" \"target FpsPlyer\"", "ok"},
      {"expect ai \"Enemy 1\" not (dead)", "ok"},
      {"expect ai \"Enemy 1\" not \"target FpsPlyer\"",
       "FAILED: expected \"Enemy 1\" ai without \"target FpsPlyer\", found current ", true},
      {"expect ai \"Enemy 1\" (dead)", "FAILED: expected \"Enemy 1\" ai with (dead), found current ", true},
      {"kill \"Enemy 1\"", "Damage 100000 sent, 1 receiver"},
      {"expect ai \"Enemy 1\" (dead)", "ok"},
      {"give 18", "gave Falcon AR (slot 18) and drew it"},
      {"expect weapon 18", "FAILED: expected weapon slot 18, found Bulldog Shotgun (slot 17): ", true},
  };
  for (const Case& c : cases) {
    const std::string answer = result(c.line);
    if (c.prefix)
      EXPECT_EQ(answer.rfind(c.want, 0), 0u) << c.line << "\n" << answer;
    else
      EXPECT_EQ(answer, c.want) << c.line;
  }
  // While the weapons switch the one in hand is not yet the one asked for, and the check says so.
  result("frames 1");
  const std::string switching = result("expect weapon 18");
  EXPECT_NE(switching.find(", switching"), std::string::npos) << switching;
  result("wait 1");
  EXPECT_EQ(result("expect weapon 18"), "ok");
  EXPECT_EQ(console.errors(), 0);
}

// A weapon lying on the floor within reach, measured along the floor from the player's eyes, is
// picked up by a tap of Use wherever on it the player looks; one beyond the reach is not. The
// pick-up hint shows only while something usable is under the view.
TEST_F(ConsoleInMission, AWeaponOnTheFloorWithinReachIsPickedUpByATap) {
  const int kPickupSlot = mission_table::kMissions[0].pickupSlot;
  const struct Row {
    float away;   // from the eyes to the weapon's middle, along the floor
    float along;  // where on the weapon the view points: ahead of its middle, along its length
    bool picked;
  } rows[] = {{1.8f, 0, true}, {1.8f, -0.3f, true}, {1.0f, 0, true}, {1.0f, 0.3f, true}, {2.7f, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.away) + " m, " + std::to_string(r.along));
    open(0);
    result("wait 2.5");
    eng::testing::skipMissionBriefing(engine);
    eng::testing::standSoldiersDown(engine);  // the companion too: none walks across the view
    auto* weapons = engine.findComponent<PlayerWeapons>();
    const eng::ObjectRef pickup = engine.find("Pump Shotgun");
    ASSERT_TRUE(pickup);
    ASSERT_FALSE(weapons->weaponAt(kPickupSlot)->haveWeapon);
    FPSPlayer& player = *gc().FpsPlyer->getComponent<FPSPlayer>();
    eng::GameObject& help = *player.helpGuiObj;
    const eng::Vec3 at = pickup->transform().position();
    eng::Transform& body = gc().FpsPlyer->transform();
    body.setPosition({at.x, body.position().y, at.z - r.away});
    engine.createObject("Look Here").transform().setPosition(at + eng::Vec3(0, 0.12f, r.along));
    result("wait 0.5");  // the view follows the body
    ASSERT_EQ(result("aim \"Look Here\"").rfind("aimed at", 0), 0u);
    result("wait 1");
    EXPECT_EQ(help.activeSelf(), r.picked);
    result("press Use");
    result("frames 10");
    EXPECT_EQ(weapons->weaponAt(kPickupSlot)->haveWeapon, r.picked);
    EXPECT_EQ(pickup && pickup->activeInHierarchy(), !r.picked);
  }
  // Facing a bare wall within reach: no hint.
  engine.createObject("Wall").transform().setPosition(gc().FpsPlyer->transform().position() + eng::Vec3(0, 0.6f, 1.2f));
  engine.find("Wall")->addComponent<eng::BoxCollider>().size = {4, 3, 0.2f};
  ASSERT_EQ(result("aim Wall").rfind("aimed at", 0), 0u);
  result("wait 0.5");
  EXPECT_FALSE(gc().FpsPlyer->getComponent<FPSPlayer>()->helpGuiObj->activeSelf());
}

}  // namespace
}  // namespace app
