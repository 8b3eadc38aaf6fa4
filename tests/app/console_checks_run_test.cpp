// The console's checks of positions, agents, sounds, log lines, hit points, view angles and the
// weapon in hand, used on the real scenes through the executable: the first story mission and
// the arena, each form passing; and a run whose checks all fail, each saying what it found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using eng::testing::GameRun;
using eng::testing::ScratchDir;

class ConsoleChecksRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(eng::testing::gameExecutable()))
      GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  }
  GameRun play(const std::string& script) {
    return eng::testing::runGame({"--headless", "--quiet", "--script", "-", "--seed", "4", "--fps", "30", "--data-dir",
                                  (dir_.path() / "data").string()},
                                 script, dir_.path(), 120);
  }
  ScratchDir dir_;
};

// The mission opens with the rifle a fresh install starts with; the briefing is skipped as soon
// as it lets the player.
constexpr const char* kMission = R"script(
setkey SelectedGunIndex 18
setkey Level 0
load Building_v2
frames 1
expect near FpsPlyer 0 1 0 0.01             # the mission's start
expect far FpsPlyer "Levels 0/Enemy 1" 5
wait 7.1
click onOff
expect sound GoodLuck                       # the briefing's send-off
expect log "Wave No. 1"
expect weapon 18
expect hp = 100
expect look pitch = 0
expect ai "Levels 0/Enemy 1" "target FpsPlyer"
expect ai "Levels 0/Enemy 1" not (dead)
axis "Joystick Look Y" 1
wait 2
expect look pitch = 85                      # held at the look's limit
axis "Joystick Look Y" -1
wait 3
expect look pitch = -85
axis "Joystick Look Y" 0
axis "Joystick Look X" 0.5
wait 0.5
axis "Joystick Look X" 0
expect look yaw > 10                        # turned right
expect look yaw < 360
expect no sound FireFalcon                  # the rifle has not fired
expect no log "Wave No."
give 17
wait 1
expect weapon 17
hold Forward                                # out into the open, where the soldiers hit
wait 1.5
release Forward
wait 5
expect hp < 100
expect hp > 0
god
kill "Levels 0/Enemy 1"
expect ai "Levels 0/Enemy 1" (dead)
expect sound EnemyDeath                     # his last line
)script";

TEST_F(ConsoleChecksRun, EveryFormPassesOnTheFirstMission) {
  const GameRun r = play(kMission);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("end -> exit 0 (end of script): 20 of 20 checks passed, 0 errors"), std::string::npos)
      << r.out;
}

// The arena's bots come in, fight each other and are heard; the player's death is heard too.
constexpr const char* kArena = R"script(
setkey TDM 1
load TDM_Building_v2
frames 1
expect near FpsPlyer 0 1 -30 0.01           # the player's spawn
wait 6
expect sound MatchStart
expect log "Wave No. 1"
expect ai "Bot Enemy2" "engaging true"
expect ai "Bot Enemy2" "target \"Bot Player"
expect far FpsPlyer "Bot Enemy2" 20
wait 10
expect sound AgentRifleShot
expect no log "Spawn Next Wave"           # nobody fell, so no bot came back
kill FpsPlyer
expect sound PainBig
expect hp < 1
)script";

TEST_F(ConsoleChecksRun, EveryFormPassesInTheArena) {
  const GameRun r = play(kArena);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("end -> exit 0 (end of script): 10 of 10 checks passed, 0 errors"), std::string::npos)
      << r.out;
}

// Each failed check says what it found, and the run's exit status says a check failed.
TEST_F(ConsoleChecksRun, FailedChecksSayWhatTheyFound) {
  const GameRun r = play(R"script(
setkey SelectedGunIndex 18
setkey Level 0
load Building_v2
frames 1
expect near FpsPlyer 5 1 0 1
expect far FpsPlyer FpsPlyer 1
expect no sound BgMusic
expect sound NoSuchClip
expect no log "Wave No. 1"
wait 2
expect log "no such line"
expect hp < 50
expect look pitch > 10
expect ai FpsPlyer inCover
expect ai "Levels 0/Enemy 1" isSprinting
expect weapon 17
)script");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const char* found[] = {
      "expect near FpsPlyer 5 1 0 1 -> FAILED: expected FpsPlyer within 1 m of (5.000, 1.000, 0.000), found "
      "(0.000, 1.000, 0.000), 5.000 m away",
      "expect far FpsPlyer FpsPlyer 1 -> FAILED: expected FpsPlyer at least 1 m from FpsPlyer, found 0.000 m apart",
      "expect no sound BgMusic -> FAILED: expected no sound BgMusic, found BgMusic on BgSound",
      "expect sound NoSuchClip -> FAILED: expected sound NoSuchClip, found none",
      "expect no log \"Wave No. 1\" -> FAILED: expected no log \"Wave No. 1\", found Wave No. 1\n",
      "expect log \"no such line\" -> FAILED: expected log \"no such line\", found ",
      "expect hp < 50 -> FAILED: expected hp < 50, found 100",
      "expect look pitch > 10 -> FAILED: expected look pitch > 10, found 0",
      "expect ai FpsPlyer inCover -> FAILED: expected FpsPlyer ai with inCover, found no squad agent on it",
      "expect ai \"Levels 0/Enemy 1\" isSprinting -> FAILED: expected \"Levels 0/Enemy 1\" ai with isSprinting, "
      "found current ",
      "expect weapon 17 -> FAILED: expected weapon slot 17, found Empty Hands (slot 0)",  // the rifle is not drawn yet
  };
  for (const char* line : found) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("0 of 11 checks passed, 0 errors"), std::string::npos) << r.out;
}

}  // namespace
