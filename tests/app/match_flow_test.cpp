// A team-deathmatch match played end to end through the real executable and a console script:
// the main menu's deathmatch button, the level list, the lobby's twenty seconds, the arena
// cutscene, a two-minute match in which the bots fight and the player dies once, the result and
// back to the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

TEST(MatchPlayedThrough, LobbyArenaResultAndBackToTheLevelList) {
  if (!std::filesystem::exists(eng::testing::gameExecutable()))
    GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  ScratchDir dir;
  const GameRun r = eng::testing::runGame(
      {"--headless", "--quiet", "--script", "-", "--seed", "4", "--fps", "30", "--data-dir",
       (dir.path() / "data").string()},
      R"script(
setkey BattleroyaleMissions 1   # left from an earlier visit
wait 5.1
expect scene MainMenu
click PlayDeathmatch
frames 1
expect scene LevelSelection
expect key BattleroyaleMissions 0
click Mission0
frames 1
expect scene EnviromentSelection
expect key TDM 1
wait 19.9
expect scene EnviromentSelection
wait 0.2
expect scene TDMCutScene_Building_v2
wait 5.1
click tapToStart
frames 1
expect scene TDM_Building_v2
wait 5
score
kill FpsPlyer
score
wait 60
score
wait 57
expect active DefeatEffect true
wait 4
expect active Failpanel true
score
click "goToNextMatch (fail)"
frames 1
expect scene LevelSelection
expect key TDM 1
expect key GameCurrency 1000
)script",
      dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("-> error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("player team 0 : enemy team 0, 01 : 54 left"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("player team 0 : enemy team 1, 01 : 54 left"), std::string::npos) << r.out;
  // The bots fight each other through the match; whatever they scored, the enemy team is ahead
  // by the player's death at least, and the match ends lost at the whistle.
  std::smatch end;
  const std::regex finished(R"(player team (\d+) : enemy team (\d+), 00 : 00 left, finished: defeat)");
  ASSERT_TRUE(std::regex_search(r.out, end, finished)) << r.out;
  EXPECT_GT(std::stoi(end[2].str()), std::stoi(end[1].str())) << r.out;
}

}  // namespace
