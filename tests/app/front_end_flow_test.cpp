// The game played end to end through the real executable and console scripts: a fresh install
// from the splash to the first mission, and a later run from the level list through a lost
// mission to the store, where a purchase becomes the loadout of the next mission.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

class PlayedThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(eng::testing::gameExecutable()))
      GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  }
  // One run of the game on the shared data directory; every check of the script must pass.
  GameRun play(const std::string& script, const char* fps = "60") {
    GameRun r = eng::testing::runGame(
        {"--headless", "--quiet", "--script", "-", "--seed", "4", "--fps", fps, "--data-dir", data().string()}, script,
        dir_);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-> error"), std::string::npos) << r.out;
    return r;
  }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  ScratchDir dir_;
};

TEST_F(PlayedThrough, AFreshInstallGoesFromTheSplashThroughTheIntroToTheFirstMission) {
  const GameRun r = play(R"script(
expect scene Splash
wait 4.9
expect scene Splash
wait 0.2
expect scene MainMenu
expect key IsForFirstTime 1
expect text InGameCurreny "0"
click PlayGame
frames 1
expect scene CutScene
expect key SelectedGunIndex 18
expect key AssaultMissions 1
expect key Episode 1
expect key BuyGun3 1
wait 10.1
expect active Nextbutton true
click Nextbutton
wait 5.1
expect scene Building_v2
expect key Level 0
expect active "cutScenecamera 0" true
expect active ControllerPanel false
wait 2.5
expect active "Slot 18" true
expect active "Levels 0" true
wait 5
click onOff
expect active ControllerPanel true
)script");
  EXPECT_NE(r.out.find("start -> scene Splash"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("18 of 18 checks passed"), std::string::npos) << r.out;
}

TEST_F(PlayedThrough, AStorePurchaseIsTheLoadoutOfTheNextMission) {
  // The first run: the main menu's first visit, then the player leaves through the exit pop-up.
  GameRun first = play("wait 5.1\nexpect scene MainMenu\nclick OnExit\nclick exitYes\nwait 1\n");
  EXPECT_NE(first.out.find("(quit)"), std::string::npos) << first.out;

  // A later run, at 10 frames a second: the level list, a mission lost on its clock, the store.
  const GameRun r = play(R"script(
setkey GameCurrency 3000   # coins from earlier play
wait 5.3
expect key IsForFirstTime 0
click PlayGame
frames 1
expect scene LevelSelection
expect active CurrentMarker true
click Mission0
frames 1
expect scene Building_v2
wait 3
kill CompanionAi   # left to him, the companion's kills would pay their coins
wait 1998
wait 4
expect active LevelFail true
click "ShowStore (fail)"
frames 1
expect scene GunSelection
expect key StoreType 1
expect active WeaponStore false
click ShowWeaponStore
click nextWeapon
click nextWeapon
click nextWeapon
click nextWeapon
expect text gunsnametext "Hornet PDW"
expect active buybutton true
click buybutton
expect key BuyGun4 1
expect key GameCurrency 1200
expect key SelectedGunIndex 19
click Nextbutton
frames 1
expect scene LevelSelection
click Mission0
frames 1
expect scene Building_v2
wait 2.5
expect active "Slot 19" true
expect key SelectedGunIndex 19
click PauseGame
click "moveToHome (pause)"
frames 1
expect scene MainMenu
expect text InGameCurreny "1200"
)script",
                         "10");
  EXPECT_NE(r.out.find("19 of 19 checks passed"), std::string::npos) << r.out;
}

// The front end's scenes, each reached by clicks from the main menu and left again.
TEST_F(PlayedThrough, EveryMenuSceneIsReachedByClicks) {
  const GameRun r = play(R"script(
setkey GiveVal 1
wait 5.1
click ShowTeamMembers
frames 1
expect scene CharacterSelect
click SelectChar2
expect active Chacater2 true
click MainMenu
frames 1
expect scene MainMenu
click ShowGifts
frames 1
expect scene GunSelection
expect active "StorePanels 5" true
click GoTomainMenu
frames 1
expect scene MainMenu
click PlayDeathmatch
frames 1
expect scene LevelSelection
expect active "Episode1view 1" true
click ShowAssaultMissions
expect active "Episode1view 2" true
click Store
frames 1
expect scene GunSelection
expect active "StorePanels 5" true   # the page last asked for
click ShowWeaponStore
click BackTOMainMenu
frames 1
expect scene MainMenu
click showsettingpopup
expect active settingpopup true
click ClosePopUp
click OnExit
click "ShowStars (4)"
click Rateus
click exitNo
expect active ExitopopUp false
)script");
  EXPECT_NE(r.out.find("14 of 14 checks passed"), std::string::npos) << r.out;
}

TEST_F(PlayedThrough, WithoutArgumentsTheGameStartsAtTheSplash) {
  const GameRun r = eng::testing::runGame({"--quiet", "--data-dir", data().string(), "--seed", "2"}, "", dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("[   0.000] start -> scene Splash, seed 2, 60 fps\n", 0), 0u) << r.out;
}

}  // namespace
