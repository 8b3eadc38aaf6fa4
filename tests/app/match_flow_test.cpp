// A team-deathmatch match played end to end through the real executable and a console script:
// the main menu's deathmatch button, the level list, the lobby's twenty seconds, the arena
// cutscene, a two-minute match in which the bots fight, the player dies once and then fights
// back, the result and back to the list. The fighting decides the outcome; the test checks that
// the banner, the panel and the pay all follow the final score.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

// Lines of the transcript that hold `text`.
std::vector<std::string> linesWith(const std::string& out, const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
    const std::size_t begin = out.rfind('\n', at) + 1;
    lines.push_back(out.substr(begin, out.find('\n', at) - begin));
  }
  return lines;
}

// Lines of the transcript that answer with an error.
std::vector<std::string> errorLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = out.find("-> error", at)) != std::string::npos) {
    const std::size_t begin = out.rfind('\n', at) + 1, stop = out.find('\n', at);
    lines.push_back(out.substr(begin, stop - begin));
    at = stop;
  }
  return lines;
}

std::string matchScript() {
  std::string s = R"script(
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
weapon
kill FpsPlyer
score
wait 5
weapon
hold Fire
)script";
  // The player turns to one enemy bot after another with the trigger held, until the whistle.
  for (int i = 0; i < 96; ++i) s += "aim \"Bot Enemy" + std::to_string(1 + i % 4) + "\"\nwait 1.17\n";
  s += R"script(release Fire
score
wait 4
active SuccessPanel
active Failpanel
active Drawpanel
score
click goToNextMatch
click "goToNextMatch (fail)"
click "goToNextMatch (draw)"
frames 1
expect scene LevelSelection
expect key TDM 1
key GameCurrency
key SelectedGunIndex
)script";
  return s;
}

TEST(MatchPlayedThrough, LobbyArenaResultAndBackToTheLevelList) {
  if (!std::filesystem::exists(eng::testing::gameExecutable()))
    GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  ScratchDir dir;
  const GameRun r = eng::testing::runGame(
      {"--headless", "--quiet", "--script", "-", "--seed", "4", "--fps", "30", "--data-dir",
       (dir.path() / "data").string()},
      matchScript(), dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("player team 0 : enemy team 0, 01 : 54 left"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("player team 0 : enemy team 1, 01 : 54 left"), std::string::npos) << r.out;
  // A fresh install never wrote a loadout: the first run's rifle is drawn after the intro and
  // again after the respawn, and the store still holds no loadout.
  const std::vector<std::string> weapons = linesWith(r.out, "] weapon -> ");
  ASSERT_EQ(weapons.size(), 2u) << r.out;
  for (const std::string& line : weapons)
    EXPECT_NE(line.find("-> Falcon AR (slot 18): 30 / 180"), std::string::npos) << line;
  EXPECT_NE(r.out.find("key SelectedGunIndex -> (not set)"), std::string::npos) << r.out;

  // One outcome, decided at the whistle from the score, and everything after follows it.
  std::smatch end;
  const std::regex finished(R"(player team (\d+) : enemy team (\d+), 00 : 00 left, finished: (\w+))");
  ASSERT_TRUE(std::regex_search(r.out, end, finished)) << r.out;
  const int mine = std::stoi(end[1].str()), theirs = std::stoi(end[2].str());
  const std::string outcome = end[3].str();
  EXPECT_GT(mine + theirs, 1) << "the bots scored nothing: they did not fight\n" << r.out;
  struct Result {
    const char* outcome;
    const char* panel;
    const char* exit;
    int coins;  // the result's pay, and the victory bonus of the team-deathmatch family
  };
  const Result results[] = {{"victory", "SuccessPanel", "goToNextMatch", 1000 + 300},
                            {"defeat", "Failpanel", "\"goToNextMatch (fail)\"", 1000},
                            {"draw", "Drawpanel", "\"goToNextMatch (draw)\"", 600}};
  const char* expected = mine > theirs ? "victory" : mine < theirs ? "defeat" : "draw";
  EXPECT_EQ(outcome, expected) << r.out;
  for (const Result& res : results) {
    const bool chosen = outcome == res.outcome;
    EXPECT_NE(r.out.find(std::string("active ") + res.panel + " -> " + (chosen ? "true" : "false")),
              std::string::npos)
        << res.panel << "\n" << r.out;
    if (chosen) {
      EXPECT_NE(r.out.find("key GameCurrency -> " + std::to_string(res.coins)), std::string::npos) << r.out;
    }
  }
  // The only errors: aiming at a bot that is down (between its fall and its return), and the
  // two panels' exits that are not showing.
  int hiddenExits = 0;
  for (const std::string& line : errorLines(r.out)) {
    const bool aimAtFallen = line.find("] aim \"Bot Enemy") != std::string::npos;
    const bool hiddenExit = line.find("] click ") != std::string::npos && line.find("is inactive") != std::string::npos;
    hiddenExits += hiddenExit ? 1 : 0;
    EXPECT_TRUE(aimAtFallen || hiddenExit) << line;
  }
  EXPECT_EQ(hiddenExits, 2) << r.out;
}

}  // namespace
