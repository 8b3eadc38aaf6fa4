// The first story mission fought end to end through the real executable and console scripts:
// won by shooting both soldiers with the starting rifle, and lost by standing in the open until
// the soldiers' bullets kill the player. Each runs on three seeds, so that neither depends on a
// lucky one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

constexpr const char* kSeeds[] = {"4", "11", "27"};

class MissionFight : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(eng::testing::gameExecutable()))
      GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  }
  // One run at 30 frames a second on a fresh data directory; every check of the script must pass.
  GameRun play(const std::string& script) {
    const std::string data = (dir_.path() / "data").string();
    GameRun r = eng::testing::runGame(
        {"--headless", "--quiet", "--script", "-", "--seed", GetParam(), "--fps", "30", "--data-dir", data}, script,
        dir_.path(), 120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    return r;
  }
  ScratchDir dir_;
};

// The mission opens as from the level list, with the rifle a fresh install starts with; the
// briefing is skipped as soon as it lets the player.
constexpr const char* kOpening = R"script(
setkey SelectedGunIndex 18
setkey Level 0
load Building_v2
frames 1
expect scene Building_v2
wait 2.5
expect active "Levels 0" true
wait 4.6
click onOff
expect active ControllerPanel true
key GameCurrency
)script";

// The player holds the trigger on one soldier, turning after him every few frames as he moves,
// then on the other, and again in turn while either stands: a soldier crouched behind a wall
// only shows himself to fire. A soldier's base object goes when he falls, so turning to a fallen
// soldier answers "no object": the only error allowed.
std::string fightScript() {
  std::string s = kOpening;
  for (int round = 0; round < 6; ++round)
    for (const char* enemy : {"\"Levels 0/Enemy 1\"", "\"Levels 0/Enemy 2\""}) {
      s += "aim " + std::string(enemy) + "\nhold Fire\n";
      for (int i = 0; i < 10; ++i) s += "wait 0.1\naim " + std::string(enemy) + "\n";
      s += "release Fire\n";
    }
  s += R"script(wait 4
expect active SuccessScreen true
expect active LevelFail false
expect text Victrykills "2"
expect key GameCurrency 1000
key GameCurrency
hp
)script";
  return s;
}

// Every error line of a transcript, unless it is an aim at a soldier who has fallen.
std::vector<std::string> unexpectedErrors(const std::string& out) {
  std::vector<std::string> bad;
  std::size_t at = 0;
  while ((at = out.find("-> error", at)) != std::string::npos) {
    const std::size_t begin = out.rfind('\n', at) + 1, stop = out.find('\n', at);
    const std::string line = out.substr(begin, stop - begin);
    const bool fallen = line.find("] aim \"Levels 0/Enemy ") != std::string::npos &&
                        line.find("-> error: no object \"Levels 0/Enemy ") != std::string::npos;
    if (!fallen) bad.push_back(line);
    at = stop;
  }
  return bad;
}

TEST_P(MissionFight, BothSoldiersShotDownWinTheMissionAndItsCoins) {
  const GameRun r = play(fightScript());
  EXPECT_NE(r.out.find("checks passed, "), std::string::npos) << r.out;
  EXPECT_TRUE(unexpectedErrors(r.out).empty()) << r.out;
}

// Stepping out into the open ahead of the start and standing there, the rifle never fired (auto
// fire switched off, so that a soldier crossing the crosshair is not shot either) and the
// companion, whose shots wound and sometimes kill, taken out first: the soldiers' bullets,
// nothing else, kill the player; the failure screen shows and no coins are paid.
TEST_P(MissionFight, StandingInTheOpenTheSoldiersShootThePlayerDead) {
  std::string s = kOpening;
  s += "kill CompanionAi\nclick Autofirefalse\nhold Forward\nwait 1.5\nrelease Forward\nhp\n";
  for (int i = 0; i < 8; ++i) s += "wait 15\nhp\n";
  s += R"script(expect active LevelFail true
expect active SuccessScreen false
expect text FailedKills "0"
key GameCurrency
sounds
)script";
  const GameRun r = play(s);
  EXPECT_EQ(r.out.find("-> error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("key GameCurrency -> (not set)"), std::string::npos) << r.out;
  // The hits the player took were the soldiers' shots: their rifle and the player's pain.
  EXPECT_NE(r.out.find("AgentRifleShot"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("FireFalcon"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MissionFight, ::testing::ValuesIn(kSeeds));

}  // namespace
