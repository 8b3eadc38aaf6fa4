// The short balance run: a few story missions played by the autoplayer through the real
// executable, on two seeds, in the `idle` and `player` styles, held to the targets that hold
// whatever the missions' tuning: standing idle loses, and not in the first seconds after the
// briefing; playing wins the first mission; no soldier is killed by his own side. The full
// table is scripts/balance.sh's (docs/balance.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

// The missions of the short run; more belong here as the missions' tuning settles.
constexpr int kMissions[] = {0, 2, 10, 19};  // the first, the early bomb, the middle, the end
constexpr const char* kSeeds[] = {"1", "2"};
constexpr double kIdleLosesNoSoonerThan = 5;  // seconds after the briefing

// The key=value words of the run's result line; empty when there is none.
std::map<std::string, std::string> resultOf(const std::string& out) {
  std::map<std::string, std::string> fields;
  const std::size_t at = out.find("\nresult ");
  if (at == std::string::npos) return fields;
  std::istringstream line(out.substr(at + 8, out.find('\n', at + 1) - at - 8));
  std::string word;
  while (line >> word)
    if (const std::size_t eq = word.find('='); eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  return fields;
}

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(eng::testing::gameExecutable()))
      GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  }
  GameRun play(const std::vector<std::string>& args) { return eng::testing::runGame(args, "", dir_.path(), 600); }
  std::map<std::string, std::string> mission(const char* style, int mission, const char* seed) {
    const GameRun r = play({"--autoplay", style, "--mission", std::to_string(mission), "--seed", seed, "--fps", "30",
                            "--quiet"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    auto fields = resultOf(r.out);
    EXPECT_FALSE(fields.empty()) << r.out;
    return fields;
  }
  ScratchDir dir_;
};

TEST_F(Autoplay, IdleLosesLatePlayerWinsTheFirstMissionAndNoSoldierFallsToHisOwnSide) {
  for (int m : kMissions)
    for (const char* seed : kSeeds) {
      SCOPED_TRACE("mission " + std::to_string(m) + ", seed " + seed);
      auto idle = mission("idle", m, seed);
      EXPECT_EQ(idle["outcome"], "lost");
      EXPECT_GE(std::atof(idle["time"].c_str()), kIdleLosesNoSoonerThan);
      EXPECT_EQ(idle["kills_player"], "0");
      EXPECT_EQ(idle["kills_own_side"], "0");
      auto player = mission("player", m, seed);
      if (m == 0) {
        EXPECT_EQ(player["outcome"], "won");
      }
      EXPECT_EQ(player["kills_own_side"], "0");
      EXPECT_EQ(player["mission"], std::to_string(m));
      EXPECT_EQ(player["style"], "player");
    }
}

TEST_F(Autoplay, ARunRepeatsExactlyForItsSeed) {
  const std::vector<std::string> args = {"--autoplay", "player", "--mission", "2", "--seed", "7", "--fps", "30", "--quiet"};
  const GameRun a = play(args), b = play(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_FALSE(resultOf(a.out).empty()) << a.out;
}

TEST_F(Autoplay, BadStylesAndMissionsAreRefusedBeforeAnythingRuns) {
  const std::vector<std::vector<std::string>> bad = {
      {"--autoplay", "sniper"},
      {"--autoplay", "player", "--mission", "20"},
      {"--autoplay", "player", "--mission", "-1"},
      {"--mission", "3"},
      {"--autoplay", "idle", "--script", "-"},
      {"--autoplay", "idle", "--scene", "Splash"},
  };
  for (const auto& args : bad) {
    const GameRun r = play(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << ": " << r.out << r.err;
    EXPECT_EQ(r.out.find("result "), std::string::npos);
  }
}

}  // namespace
