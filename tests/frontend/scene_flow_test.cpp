// Every front-end button and timer leads to the scene the flow gives it, with the keys it
// writes landing before the next scene starts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "tests/frontend/front_end_fixture.h"

namespace front_end_testing {
namespace {

struct Step {
  const char* from;
  std::vector<std::pair<const char*, int>> before;  // keys written before the scene opens
  std::vector<const char*> clicks;  // in order; the last one leaves
  const char* to;
  std::vector<std::pair<const char*, int>> after;  // keys the next scene finds
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.from << " / " << s.clicks.back(); }

class SceneFlow : public FrontEndTest, public ::testing::WithParamInterface<Step> {
 protected:
  // The match lobby is the deathmatch work's; a stand-in shows that the list asks for it.
  SceneFlow() { engine.registerScene(scenes::EnviromentSelection, [](eng::Engine&) {}); }
};

TEST_P(SceneFlow, ButtonLeadsToItsScene) {
  const Step& s = GetParam();
  for (const auto& [k, v] : s.before) engine.settings().setInt(k, v);
  open(s.from);
  for (const char* button : s.clicks) click(button);
  frames(1);
  EXPECT_EQ(engine.sceneName(), s.to);
  for (const auto& [k, v] : s.after) EXPECT_EQ(key(k), v) << k;
}

using namespace keys;
const Step kSteps[] = {
    // The first visit to the main menu marks the first run: play goes to the intro.
    {scenes::MainMenu, {}, {"PlayGame"}, scenes::CutScene,
     {{AssaultMissions, 1}, {SelectedGunIndex, 18}, {Episode, 1}, {"BuyGun3", 1}, {IsForFirstTime, 1}}},
    {scenes::MainMenu, {{GiveVal, 1}, {tdmMissions, 1}}, {"PlayGame"}, scenes::LevelSelection,
     {{AssaultMissions, 1}, {tdmMissions, 0}, {IsForFirstTime, 0}}},
    {scenes::MainMenu, {{GiveVal, 1}, {AssaultMissions, 1}, {BattleroyaleMissions, 1}}, {"PlayDeathmatch"},
     scenes::LevelSelection, {{tdmMissions, 1}, {AssaultMissions, 0}, {BattleroyaleMissions, 0}}},
    {scenes::MainMenu, {{GiveVal, 1}, {StoreType, 2}}, {"GunSelection"}, scenes::GunSelection, {{StoreType, 2}}},
    {scenes::MainMenu, {{GiveVal, 1}, {StoreType, 2}}, {"GunStore"}, scenes::GunSelection, {{StoreType, 0}}},
    {scenes::MainMenu, {{GiveVal, 1}}, {"ShowStore"}, scenes::GunSelection, {{StoreType, 1}}},
    {scenes::MainMenu, {{GiveVal, 1}}, {"ShowGifts"}, scenes::GunSelection, {{StoreType, 2}}},
    {scenes::MainMenu, {{GiveVal, 1}}, {"ShowTeamMembers"}, scenes::CharacterSelect, {}},
    {scenes::CharacterSelect, {}, {"MainMenu"}, scenes::MainMenu, {}},
    {scenes::ModeSelection, {}, {"MainMenu"}, scenes::MainMenu, {}},
    {scenes::ModeSelection, {}, {"GunSelcetion"}, scenes::GunSelection, {}},
    {scenes::LevelSelection, {{AssaultMissions, 1}, {TDM, 1}}, {"Mission0"}, scenes::Building_v2,
     {{Level, 0}, {TDM, 0}, {Episode, 1}}},
    {scenes::LevelSelection, {{tdmMissions, 1}, {LevelInfo2, 6}}, {"Mission5"}, scenes::EnviromentSelection,
     {{Level, 5}, {TDM, 1}}},
    {scenes::LevelSelection, {{AssaultMissions, 1}, {StoreType, 2}}, {"Store"}, scenes::GunSelection, {{StoreType, 2}}},
    {scenes::LevelSelection, {{AssaultMissions, 1}}, {"BacktoMenu"}, scenes::MainMenu, {}},
    {scenes::GunSelection, {{tdmMissions, 1}}, {"Nextbutton"}, scenes::LevelSelection,
     {{AssaultMissions, 1}, {tdmMissions, 0}, {SelectedGunIndex, 15}}},
    {scenes::GunSelection, {}, {"BackTOMainMenu"}, scenes::MainMenu, {}},
    {scenes::GunSelection, {{StoreType, 1}}, {"GoTomainMenu"}, scenes::MainMenu, {}},
    // The mission's exits reach the front end.
    {scenes::Building_v2, {{Level, 3}}, {"PauseGame", "moveToHome (pause)"}, scenes::MainMenu, {}},
    {scenes::Building_v2, {{Level, 3}, {StoreType, 0}}, {"PauseGame", "ShowStore (pause)"}, scenes::GunSelection, {{StoreType, 1}}},
};

INSTANTIATE_TEST_SUITE_P(FrontEnd, SceneFlow, ::testing::ValuesIn(kSteps));

TEST_F(FrontEndTest, TheSplashOpensTheMainMenuAfterFiveSeconds) {
  EXPECT_STREQ(firstScene(), scenes::Splash);
  open(scenes::Splash);
  seconds(4.9);
  EXPECT_EQ(engine.sceneName(), scenes::Splash);
  seconds(0.2);
  EXPECT_EQ(engine.sceneName(), scenes::MainMenu);
}

// A won mission's result screen (at time scale 0) leaves for the front end, or for the next
// mission while the family has one.
TEST_F(FrontEndTest, TheMissionResultScreenLeavesForRealScenes) {
  struct Case {
    int level;
    const char* button;
    const char* to;
  };
  const Case cases[] = {
      {3, "moveToHome", scenes::MainMenu},
      {3, "ShowStore", scenes::GunSelection},
      {3, "moveToNextLevel", scenes::Building_v2},
      {progress::kLastMission, "moveToNextLevel", scenes::LevelSelection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    open(scenes::Building_v2, {{keys::Level, c.level}, {keys::AssaultMissions, 1}});
    GameManager::Instance().KilledEnemiesCount = 100;
    seconds(4);
    ASSERT_TRUE(active("SuccessScreen"));
    ASSERT_EQ(engine.timeScale(), 0.0f);
    click(c.button);
    frames(1);
    EXPECT_EQ(engine.sceneName(), c.to);
    GameManager::Instance().KilledEnemiesCount = 0;
    frames(1);
    engine.setTimeScale(1);
  }
}

// The intro's timeline: the camera's sweep, the door and the walk at 5 s, the next button at
// 10 s, the jump, and 5 s later the first mission, only while it is the first run.
TEST_F(FrontEndTest, TheIntroStartsTheFirstMissionOnTheFirstRunOnly) {
  for (const int firstRun : {1, 0}) {
    SCOPED_TRACE(firstRun);
    open(scenes::CutScene, {{keys::IsForFirstTime, firstRun}, {keys::Level, 7}});
    EXPECT_FALSE(active("Canvas"));
    seconds(3.05);
    const eng::Vec3 cam = engine.find("Outsidecamera")->transform().localPosition();
    EXPECT_NEAR(cam.x, 5.54f, 1e-3f);
    EXPECT_NEAR(cam.z, 14.09f, 1e-3f);
    seconds(2);
    EXPECT_TRUE(active("Canvas"));
    EXPECT_TRUE(active("Character"));
    EXPECT_FALSE(active("Outsidecamera"));
    EXPECT_FALSE(active("Nextbutton"));
    seconds(5);
    EXPECT_NEAR(engine.find("Character")->transform().localPosition().z, 5.7f, 1e-3f);
    click("Nextbutton");
    EXPECT_FALSE(active("Character"));
    EXPECT_TRUE(active("jumpingCharacter"));
    seconds(4.9);
    EXPECT_FALSE(active("Loading"));
    seconds(0.2);
    // A later run stays on the loading screen: the intro only ever starts the first mission.
    EXPECT_EQ(engine.sceneName(), firstRun ? scenes::Building_v2 : scenes::CutScene);
    EXPECT_TRUE(firstRun || active("Loading"));
    EXPECT_EQ(key(keys::Level), firstRun ? 0 : 7);
  }
}

TEST_F(FrontEndTest, TheDemoScenesLeadToEachOther) {
  open(scenes::Gameplay, {{keys::Level, 4}});
  seconds(0.2);
  EXPECT_EQ(eng::clickButton(engine, "NextButton"), eng::ClickResult::NotInteractable) << "until the line is typed";
  EXPECT_TRUE(active("EnemyAi 1"));
  EXPECT_FALSE(active("EnemyAi 0"));
  seconds(30);
  click("NextButton");
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::parking);
  click("LoadEnv1");
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::Gameplay);
}

}  // namespace
}  // namespace front_end_testing
