/*
 * Loads the mission scene and checks how it is built, then plays missions in it to their end. The
 * BuildingV2 tests look at the twenty mission levels, the button bindings, the objects kept across
 * loads and the defusing of a bomb through physics. The BuildingV2OnDisk tests make their own
 * engine over a temporary directory, so that rewards and progress can be followed into stored
 * settings. Throughout, the mission number is stored before the scene is loaded, and about two
 * seconds are run before anything relies on the mission's content or the drawn weapon.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "ads/ad_manager.h"
#include "characters/squad/health_script.h"
#include "content/building_v2.h"
#include "content/player_rig.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/mission_table.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/services/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"
#include "tests/support/soldiers.h"
#include "weapons/player_weapons.h"

namespace {

using eng::GameObject;
namespace fs = std::filesystem;

// Base for the tests that need no settings file. It registers the scenes without loading one, so
// gc() may be called only after a test has loaded the mission scene.
class BuildingV2 : public eng::testing::GameTest {
 protected:
  BuildingV2() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }
};

TEST_F(BuildingV2, HoldsTwentyInactiveMissionsWithBombsInTheBriefingsBombMissions) {
  engine.settings().setInt(keys::Level, 0);
  engine.loadSceneNow(kBuildingV2Scene);
  GameController& c = gc();
  // The sizes are asserted, not just expected, because the loop below indexes the levels up to
  // this count.
  ASSERT_EQ(c.Levels.size(), std::size_t{progress::kMissionsPerFamily});
  ASSERT_EQ(c.Spawnpoints.size(), std::size_t{progress::kMissionsPerFamily});
  std::set<int> bombMissions;
  for (int i = 0; i < mission_table::kCount; ++i)
    if (mission_table::kMissions[i].bomb) bombMissions.insert(i);
  // Ties the mission table to a fixed list, and the loop below ties the scene to the table. Moving
  // a bomb to another mission therefore means changing the table, the scene and this line
  // together.
  EXPECT_EQ(bombMissions, (std::set<int>{2, 7, 10, 13, 16}));
  for (int i = 0; i < progress::kMissionsPerFamily; ++i) {
    SCOPED_TRACE(i);
    GameObject* level = c.Levels[static_cast<std::size_t>(i)].get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name(), "Levels " + std::to_string(i));
    // Holds for mission 0 too, although it is the stored one: no frame has run since the load, and
    // a level is switched on only later.
    EXPECT_FALSE(level->activeSelf());
    std::vector<BombDisposeScript*> bombs;
    std::vector<BombTimeController*> clocks;
    // The levels are inactive at this point, so the search has to be told to include inactive
    // objects; otherwise the bombs would not turn up.
    level->getComponentsInChildren(bombs, true);
    level->getComponentsInChildren(clocks, true);
    // A set holds a value once at most, so this is 0 or 1: mission 7 expects one bomb and one
    // clock, mission 8 none.
    const std::size_t expected = bombMissions.count(i);
    EXPECT_EQ(bombs.size(), expected);
    EXPECT_EQ(clocks.size(), expected);
    if (expected) {
      EXPECT_EQ(clocks[0]->timer, 200.0f);
      EXPECT_EQ(bombs[0]->necessaryTime, 5.0f);
      EXPECT_NE(bombs[0]->time.get(), nullptr);
      EXPECT_NE(bombs[0]->UiImage.get(), nullptr);
    }
  }
  // Every object the controller names is there, and the weapon inventory is where others look.
  for (const eng::ObjectRef* r : {&c.BlankSscreen, &c.InstanceObjects, &c.Coins500, &c.LowAmmo, &c.CompanionDeatheffect,
                                  &c.DefeatEffect, &c.ControllerPanel, &c.fpsWeapon, &c.VictoryEffect, &c.CompanionAi,
                                  &c.HeadshotImage, &c.CrosshairCanvs, &c.FpsPlyer, &c.SuccessScreen, &c.LevelFail,
                                  &c.PauseScreen, &c.MiniMap, &c.CurrentWeapon, &c.Eaglesound})
    EXPECT_TRUE(static_cast<bool>(*r));
  EXPECT_EQ(c.Killeffects.size(), 4u);
  EXPECT_NE(engine.find("FPS Weapons"), nullptr);
  EXPECT_NE(engine.find("Instaniateobjects"), nullptr);
  // Looking the controller up by name must give the same object as looking it up by component,
  // since other code may use either way.
  EXPECT_EQ(engine.find("GameController"), &c.gameObject());
  // Every name the scene's wiring and screen tables use has its object.
  for (const char* fault : {"to wire", "lacks the wired component", "no parent", "has no target"})
    EXPECT_FALSE(logs.containsWarning(fault)) << fault;
}

// The mission's own buttons; the player rig's auto-fire controls (which sit in the mission's
// controller panel) keep the names the player knows them by and call their operation on the
// player.
TEST_F(BuildingV2, EveryButtonIsNamedAfterTheOperationItCalls) {
  engine.settings().setInt(keys::Level, 0);
  engine.loadSceneNow(kBuildingV2Scene);
  const GameObject& rig = *gc().FpsPlyer;
  std::vector<GameObject*> all;
  engine.allObjects(all);
  std::set<std::string> names;
  for (GameObject* o : all) {
    auto* b = o->getComponent<eng::Button>();
    if (!b) continue;
    names.insert(o->name());
    // Stops the test on a button with no binding, because the next line reads the first one; a
    // second binding would mean that one click does two things.
    ASSERT_EQ(b->onClick.size(), 1u) << o->name();
    const eng::UiBinding& bind = b->onClick[0];
    const bool autoFire = o->name() == "Autofiretrue" || o->name() == "Autofirefalse";
    // For these buttons only the target is compared, not the name with the operation. Whether the
    // operation exists is still checked further down, as for the others.
    if (o->transform().isChildOf(rig.transform()) || autoFire) {
      EXPECT_EQ(bind.target.get(), &rig) << o->name();
    } else {
      // Buttons that share an operation are told apart by a suffix after a space, which is cut off
      // here: "replay (pause)" becomes "replay". A name without a space, such as "PauseGame",
      // stays whole, because substr with npos takes the rest of the string.
      const std::string bare = o->name().substr(0, o->name().find(' '));
      EXPECT_EQ(bind.op, bare) << o->name();
    }
    ASSERT_TRUE(bind.target) << o->name();
    bool handled = false;
    // One component that knows the operation is enough, whichever of the target's components it
    // is. An unknown operation name would otherwise show up only as a button that does nothing.
    for (const auto& comp : bind.target->components()) handled |= comp->hasOp(bind.op);
    EXPECT_TRUE(handled) << o->name() << " -> " << bind.target->name() << "." << bind.op;
  }
  // The names were gathered in a set, so a count of 1 says that the name occurs, not how many
  // buttons bear it.
  for (const char* n : {"PauseGame", "ResumeGame", "replay", "replay (pause)", "replay (fail)", "moveToNextLevel",
                        "ShowStore", "ShowStore (pause)", "moveToHome", "moveToHome (fail)", "SoundOnn", "SoundOFFF",
                        "Autofiretrue", "Autofirefalse"})
    EXPECT_EQ(names.count(n), 1u) << n;
}

TEST_F(BuildingV2, PersistentObjectsAreMadeOnceAndKept) {
  engine.settings().setInt(keys::Level, 1);
  engine.loadSceneNow(kBuildingV2Scene);
  // A raw pointer is kept across the scene changes on purpose: at the end it must still equal the
  // singleton's instance, which shows that the manager was carried over and not made anew.
  SoundManager* sound = SoundManager::instance.get();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->BgSound.get(), nullptr);
  ASSERT_EQ(eng::clickButton(engine, "PauseGame"), eng::ClickResult::Clicked);
  ASSERT_EQ(eng::clickButton(engine, "replay (pause)"), eng::ClickResult::Clicked);
  frames(2);
  // Unlike loadSceneNow, this load is asked for and then takes effect in the frame that follows,
  // hence the frame before the scene name is read.
  engine.loadScene("LevelSelection");
  frames(1);
  EXPECT_EQ(engine.sceneName(), "LevelSelection");
  for (const char* name : {names::SoundManager, names::AdManager}) {
    std::vector<GameObject*> all;
    engine.allObjects(all);
    int n = 0;
    // Counts objects by name, because a lookup by name would return one and hide a duplicate made
    // by a later scene.
    for (GameObject* o : all) n += o->name() == name;
    EXPECT_EQ(n, 1) << name;
    ASSERT_NE(engine.find(name), nullptr) << name;
    EXPECT_TRUE(engine.find(name)->keptAcrossLoads()) << name;
  }
  EXPECT_EQ(SoundManager::instance.get(), sound);
  EXPECT_NE(engine.findComponent<AdManager>(), nullptr);
  // The mission silenced the music; it goes on at volume 0.
  EXPECT_EQ(sound->BgSound->volume, 0.0f);
  EXPECT_TRUE(sound->BgSound->isPlaying());
}

// A stored mission played to the end through the real scene and a settings file on disk.
class BuildingV2OnDisk : public ::testing::Test {
 protected:
  // The process id and the test's name go into the directory name, so neither tests running side
  // by side nor the two tests of this fixture share a settings file. Anything left under that name
  // is removed first, as old settings would change the starting balance and progress. The shared
  // game state is reset by hand, because this fixture derives from the plain test class.
  BuildingV2OnDisk()
      : dir_(fs::temp_directory_path() /
             ("breachline-building-v2-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    eng::log::setEcho(false);
    eng::testing::resetGameState();
    fs::remove_all(dir_);
  }
  // Uses the remove_all overload with an error code: a failed clean-up then can't throw out of the
  // destructor. The log echo is switched back on for the tests that follow.
  ~BuildingV2OnDisk() override {
    eng::log::setEcho(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(BuildingV2OnDisk, WinningTheMostAdvancedAssaultMissionPaysAndUnlocks) {
  {
    // The engine lives in an inner block, so it is gone before the settings file is opened again
    // below.
    eng::Engine engine(eng::Engine::Options{7, dir_.string()});
    registerAllScenes(engine);
    eng::SettingsStore& store = engine.settings();
    ASSERT_TRUE(store.isPersistent());
    store.setInt(keys::AssaultMissions, 1);
    store.setInt(keys::BattleroyaleMissions, 0);
    // The stored progress and the mission played are both 4, so this is the furthest mission
    // reached and winning it must move the progress on.
    store.setInt(keys::LevelInfo1, 4);
    store.setInt(keys::Level, 4);
    store.setInt(keys::Episode, 1);
    store.setInt(keys::GameCurrency, 250);
    store.setInt(keys::SelectedGunIndex, 17);
    engine.loadSceneNow(kBuildingV2Scene);
    engine.runFor(2.3);  // the loadout is drawn at 2 s and a switch then takes 0.2 s

    GameController& c = *engine.findComponent<GameController>();
    ASSERT_EQ(c.TotalLevelEnemies, 6);
    GameObject* level = c.Levels[4].get();
    ASSERT_TRUE(level->activeInHierarchy());
    auto* weapons = engine.findComponent<PlayerWeapons>();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->currentWeapon, 17);
    for (int i = 0; i < c.TotalLevelEnemies; ++i) {
      GameObject& enemy = engine.createObject("Soldier " + std::to_string(i), level);
      // The test makes its own soldiers under the level and kills them with one blow of 150, so
      // the result doesn't hang on where the mission's soldiers are. The frame after each kill
      // gives the controller a chance to take it in.
      enemy.addComponent<Brisvane::HealthScript>().Damage(150);
      engine.step(1.0f / 60);
    }
    // Assault kills re-arm the player with a random gun.
    EXPECT_GE(weapons->firstWeapon, PlayerWeapons::kRandomGunFirst);
    EXPECT_LE(weapons->firstWeapon, PlayerWeapons::kRandomGunLast);
    EXPECT_TRUE(c.isFinishedLevel);
    EXPECT_TRUE(c.VictoryEffect->activeSelf());
    EXPECT_FALSE(level->activeSelf());
    // Victory is declared at once, but the success screen comes some seconds later. The wait has
    // to come before the checks on it, and on the time scale, which is zero once the screen is up.
    engine.runFor(3.6);

    ASSERT_TRUE(c.SuccessScreen->activeSelf());
    // The opening balance of 250, 500 for each of the six kills and 300 for the win: 250 + 3000 +
    // 300 = 3550.
    const int coins = 250 + 6 * 500 + 300;
    EXPECT_EQ(c.VictoryCoins->text, std::to_string(coins));
    EXPECT_EQ(c.Victrykills->text, "6");
    EXPECT_EQ(engine.timeScale(), 0.0f);
    const auto& events = engine.analytics().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, eng::ProgressionStatus::Start);
    EXPECT_EQ(events[1].status, eng::ProgressionStatus::Complete);
    for (const auto& e : events) EXPECT_EQ(e.name, "Chapter 1 Level_4");

    ASSERT_EQ(eng::clickButton(engine, "moveToNextLevel"), eng::ClickResult::Clicked);
    // The success screen has stopped game time, yet a single step must be enough to bring in the
    // next mission and set the time scale back to 1.
    engine.step(1.0f / 60);
    EXPECT_EQ(engine.sceneName(), kBuildingV2Scene);
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(engine.findComponent<GameController>()->TotalLevelEnemies, 7);
  }
  // What the mission wrote is on disk.
  eng::SettingsStore reopened(dir_ / eng::SettingsStore::kFileName);
  EXPECT_EQ(reopened.getInt(keys::GameCurrency), 250 + 6 * 500 + 300);
  EXPECT_EQ(reopened.getInt(keys::LevelInfo1), 5);
  EXPECT_EQ(reopened.getInt(keys::Level), 5);
  // Winning an assault mission moves LevelInfo1 from 4 to 5 and must leave the other family's
  // progress untouched.
  EXPECT_EQ(reopened.getInt(keys::LevelInfo), 0);
}

TEST_F(BuildingV2OnDisk, DefusingTheBombOfMissionTwoWinsIt) {
  eng::Engine engine(eng::Engine::Options{3, dir_.string()});
  registerAllScenes(engine);
  engine.settings().setInt(keys::BattleroyaleMissions, 1);
  engine.settings().setInt(keys::Level, 2);
  engine.loadSceneNow(kBuildingV2Scene);
  engine.runFor(2.1);
  GameController& c = *engine.findComponent<GameController>();
  auto* bomb = c.Levels[2]->getComponentInChildren<BombDisposeScript>();
  ASSERT_NE(bomb, nullptr);
  GameObject& player = *c.FpsPlyer;
  // Calls the trigger handler directly, without moving the player or running physics. The limit of
  // 300 calls matches a hold of five seconds at sixty calls a second, and the loop ends early once
  // the bomb's object is switched off.
  for (int i = 0; i < 300 && bomb->gameObject().activeSelf(); ++i) bomb->triggerStay(player);
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 1);
  EXPECT_TRUE(c.isFinishedLevel);
  engine.runFor(3.6);
  EXPECT_TRUE(c.SuccessScreen->activeSelf());
  // The directory started empty and nobody was killed, so the balance is the 300 for the win
  // alone.
  EXPECT_EQ(engine.settings().getInt(keys::GameCurrency), 300);
  EXPECT_EQ(engine.settings().getInt(keys::LevelInfo), 1);
}

TEST_F(BuildingV2, StandingAtTheBombDefusesItThroughItsTriggerVolume) {
  engine.settings().setInt(keys::Level, 13);
  engine.loadSceneNow(kBuildingV2Scene);
  // One of the mission's soldiers stands beside the bomb: none may shove the player off it.
  eng::testing::standSoldiersDown(engine);
  seconds(2.1);
  GameController& c = gc();
  GameObject& player = *c.FpsPlyer;
  auto* bomb = c.Levels[13]->getComponentInChildren<BombDisposeScript>();
  ASSERT_NE(bomb, nullptr);
  // The starting position is copied before the first move, so the player can be put back well
  // outside the bomb's volume.
  const eng::Vec3 away = player.transform().position();
  // The bomb lies on the floor; the rig's body stands with its centre above it.
  const eng::Vec3 atBomb = bomb->transform().position() + eng::Vec3(0, player_rig::kBodyCentreHeight, 0);
  // The body meets the volume with its capsule and its sphere; the hold still counts real time.
  ASSERT_NE(player.getComponent<eng::SphereCollider>(), nullptr);

  // In for three seconds, out, and back in: the hold starts again from zero.
  player.transform().setPosition(atBomb);
  seconds(3);
  // Slightly less than the three seconds waited, to leave room for the frames before the volume
  // notices the body.
  EXPECT_GT(bomb->elapsed, 2.8f);
  EXPECT_TRUE(bomb->UiImage->activeSelf());
  player.transform().setPosition(away);
  seconds(0.1);
  EXPECT_EQ(bomb->elapsed, 0.0f);
  EXPECT_FALSE(bomb->UiImage->activeSelf());

  player.transform().setPosition(atBomb);
  // The hold takes five seconds. After 4.8 the mission must still be open, and the further 0.4
  // makes 5.2 and wins it. Had the first three seconds been kept, 3 + 4.8 would already have been
  // enough.
  seconds(4.8);
  EXPECT_FALSE(c.isFinishedLevel);
  seconds(0.4);
  EXPECT_TRUE(c.isFinishedLevel);
  // The body touches the volume with two colliders, yet the defusal must be counted once.
  EXPECT_EQ(GameManager::Instance().BombDiffuseCount, 1);
}

}  // namespace
