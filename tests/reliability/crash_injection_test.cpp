// Kills the real game with SIGKILL at seeded random moments, during play and at start-up, and
// checks after every kill that the settings file passes SQLite's integrity check and that every
// write the game reported as done is still there. BREACHLINE_CRASH_KILLS sets the number of kills
// (BREACHLINE_REPAIR_KILLS for kills during the repair of a damaged file).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/game_process.h"
#include "tests/reliability/store_files.h"

namespace reliability {
namespace {

struct Write {
  std::string key;
  std::string value;
};

struct Plan {
  std::string script;
  std::vector<Write> writes;  // the script's setkey commands, in order
};

// A mission played with input while progress-like keys are written between frames.
Plan makePlan(std::mt19937_64& rng, int run) {
  Plan p;
  std::ostringstream s;
  auto setkey = [&](const std::string& key, const std::string& value) {
    s << "setkey " << key << " " << value << "\n";
    p.writes.push_back({key, value});
  };
  setkey("AssaultMissions", "1");
  setkey("Level", std::to_string(rng() % 20));
  s << "load Building_v2\nframes 2\n";
  const char* actions[] = {"hold Forward", "release Forward", "press Jump", "hold Fire", "release Fire",
                           "axis \"Mouse X\" 0.7", "axis \"Joystick Move Y\" -1", "frames 3", "wait 0.1"};
  for (int n = 0; n < 24; ++n) {
    s << actions[rng() % std::size(actions)] << "\n";
    setkey("Slot" + std::to_string(rng() % 8), std::to_string(run * 100 + n));
    if (n % 6 == 5) setkey("Note" + std::to_string(rng() % 3), "run" + std::to_string(run) + "-" + std::to_string(n));
  }
  s << "quit\n";
  p.script = s.str();
  return p;
}

// How many of the plan's writes the transcript reports as done (they run in order).
std::size_t reportedWrites(const std::string& transcript) {
  std::size_t n = 0;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);)
    if (line.find("] setkey ") != std::string::npos && line.find(" -> ok") != std::string::npos) ++n;
  return n;
}

GameRun gameRun(const fs::path& data, const std::string& script, std::uint64_t seed) {
  GameRun run;
  run.args = {"--headless", "--quiet", "--script", "-", "--seed", std::to_string(seed), "--data-dir", data.string()};
  run.input = script;
  run.timeoutSeconds = 120;
  return run;
}

class CrashInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(gameExecutable())) GTEST_SKIP() << "no executable at " << gameExecutable();
  }
};

TEST_F(CrashInjection, KillsNeverCorruptTheStoreOrLoseAReportedWrite) {
  const int kills = countFromEnv("BREACHLINE_CRASH_KILLS", 40);
  std::mt19937_64 rng(baseSeed());
  ScratchDir dir("crash");
  const fs::path data = dir.path() / "data";
  const fs::path file = data / kSettingsFile;

  // Runs to the end, now and then: how long a run lasts on this machine at this moment, and when
  // start-up is over.
  double runSeconds = 0, startupSeconds = 0;
  auto calibrate = [&] {
    ScratchDir calibration("crash-calibration");
    const Plan plan = makePlan(rng, 0);
    GameRun run = gameRun(calibration.path(), plan.script, 1);
    const auto t0 = std::chrono::steady_clock::now();
    double startup = 0;
    run.onLine = [&](const std::string& line) {
      if (startup == 0 && line.find("] start -> ") != std::string::npos)
        startup = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    const GameResult r = runGame(run);
    ASSERT_TRUE(r.exited && r.exitStatus == 0) << r.describe() << "\n" << r.err;
    ASSERT_EQ(reportedWrites(r.out), plan.writes.size()) << r.out;
    const bool first = runSeconds == 0;
    runSeconds = first ? r.seconds : 0.7 * runSeconds + 0.3 * r.seconds;
    startupSeconds = first ? startup : 0.7 * startupSeconds + 0.3 * startup;
  };
  calibrate();

  std::map<std::string, std::string> expected;  // every key's last reported value
  int startupKills = 0, exitedFirst = 0;
  std::size_t checked = 0, inFlightLanded = 0;
  for (int k = 1; k <= kills; ++k) {
    if (k % 10 == 0) {
      calibrate();
      if (HasFatalFailure()) return;
    }
    const Plan plan = makePlan(rng, k);
    // Every fourth kill lands in start-up (opening and recovering the store); the rest anywhere.
    const double window = k % 4 == 0 ? std::max(startupSeconds, 0.002) : runSeconds * 1.1;
    const double at = std::uniform_real_distribution<double>(0, window)(rng);
    GameRun run = gameRun(data, plan.script, 1000 + static_cast<std::uint64_t>(k));
    run.killAfterSeconds = at;
    const GameResult r = runGame(run);
    ASSERT_TRUE(r.killedByUs || (r.exited && r.exitStatus == 0))
        << "kill " << k << ": " << r.describe() << "\n" << r.err;
    if (!r.killedByUs) ++exitedFirst;
    if (r.out.find("] start -> ") == std::string::npos) ++startupKills;

    const std::size_t reported = reportedWrites(r.out);
    ASSERT_LE(reported, plan.writes.size());
    for (std::size_t i = 0; i < reported; ++i) expected[plan.writes[i].key] = plan.writes[i].value;
    // The write in flight when the kill came may or may not have landed.
    const std::optional<Write> inFlight =
        reported < plan.writes.size() && r.killedByUs ? std::optional<Write>(plan.writes[reported]) : std::nullopt;

    const std::string integrity = integrityCheck(file);
    if (integrity == "missing") {
      ASSERT_TRUE(expected.empty()) << "kill " << k << ": the settings file is gone";
      continue;
    }
    ASSERT_EQ(integrity, "ok") << "kill " << k << " at " << at << " s";
    const auto rows = storedRows(file);
    for (auto& [key, value] : expected) {
      const auto it = rows.find(key);
      const std::string found = it == rows.end() ? "(missing)" : it->second;
      if (found == value) continue;
      if (inFlight && inFlight->key == key && found == inFlight->value) {
        value = found;
        ++inFlightLanded;
        continue;
      }
      FAIL() << "kill " << k << " at " << at << " s: " << key << " was reported saved as " << value << ", found "
             << found << "\n" << r.out;
    }
    if (inFlight && !expected.count(inFlight->key)) {
      if (auto it = rows.find(inFlight->key); it != rows.end() && it->second == inFlight->value)
        expected[inFlight->key] = inFlight->value;
    }
    checked += expected.size();
  }
  std::cout << "[ figures  ] crash injection: " << kills << " kills (" << startupKills << " during start-up, "
            << exitedFirst << " after the run had ended), " << checked << " reported writes checked, "
            << inFlightLanded << " in-flight writes landed, 0 lost, 0 corrupt\n";
  RecordProperty("kills", kills);
}

TEST_F(CrashInjection, KillsDuringTheRepairOfADamagedFileLoseNothingReadable) {
  const int kills = countFromEnv("BREACHLINE_REPAIR_KILLS", 12);
  std::mt19937_64 rng(baseSeed() + 1);
  ScratchDir dir("crash-repair");

  // A store with the progress and a page of filler that a bad sector then destroys.
  const fs::path made = dir.path() / "made" / kSettingsFile;
  fs::create_directories(made.parent_path());
  std::map<std::string, std::string> filler;
  for (int i = 0; i < 200; ++i) filler["zfiller-" + std::to_string(1000 + i)] = std::string(60, 'f');
  writeStore(made, {{"GameCurrency", 4321}, {"LevelInfo1", 9}}, filler);
  std::string bytes = readBytes(made);
  const int progress = pageHolding(bytes, "GameCurrency");
  const int pages = static_cast<int>(bytes.size() / 4096);
  ASSERT_GT(pages, 3);
  const int victim = progress == pages ? pages - 1 : pages;
  ASSERT_NE(victim, pageHolding(bytes, "LevelInfo1"));
  for (std::size_t i = 0; i < 4096; ++i) bytes[static_cast<std::size_t>(victim - 1) * 4096 + i] = static_cast<char>(i * 7);

  const std::string check = "key GameCurrency\nkey LevelInfo1\nquit\n";
  double repairSeconds = 0;
  int notBegun = 0, midRepair = 0, repaired = 0;
  for (int k = 0; k <= kills; ++k) {
    const fs::path data = dir.path() / ("run" + std::to_string(k));
    fs::create_directories(data);
    writeBytes(data / kSettingsFile, bytes);
    GameRun run = gameRun(data, check, 5);
    if (k > 0) run.killAfterSeconds = std::uniform_real_distribution<double>(0, repairSeconds * 1.2)(rng);
    const GameResult killed = runGame(run);
    ASSERT_TRUE(killed.killedByUs || (killed.exited && killed.exitStatus == 0)) << killed.describe() << killed.err;
    if (k == 0) repairSeconds = killed.seconds;  // the first run repairs without a kill
    // Where the kill left the repair: not begun, the repaired copy half made or made, or done.
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(data))
      aside = aside || entry.path().filename().string().find(".corrupt-") != std::string::npos;
    const bool repairFile = fs::exists(data / (std::string(kSettingsFile) + ".repair"));
    ++(repairFile ? midRepair : aside ? repaired : notBegun);

    // The next start finds a usable store with the progress in it, whatever the kill cut short.
    const GameResult after = runGame(gameRun(data, check, 6));
    ASSERT_TRUE(after.exited && after.exitStatus == 0) << after.describe() << after.err;
    EXPECT_NE(after.out.find("key GameCurrency -> 4321"), std::string::npos) << "kill " << k << "\n" << after.out;
    EXPECT_NE(after.out.find("key LevelInfo1 -> 9"), std::string::npos) << "kill " << k << "\n" << after.out;
    EXPECT_EQ(integrityCheck(data / kSettingsFile), "ok") << "kill " << k;
    EXPECT_FALSE(fs::exists(data / (std::string(kSettingsFile) + ".repair"))) << "kill " << k;
    // The damaged file is kept beside the repaired one.
    bool keptDamaged = false;
    for (const auto& entry : fs::directory_iterator(data))
      keptDamaged = keptDamaged || (entry.path().filename().string().starts_with(std::string(kSettingsFile) + ".corrupt-") &&
                                    readBytes(entry.path()) == bytes);
    EXPECT_TRUE(keptDamaged) << "kill " << k;
  }
  std::cout << "[ figures  ] repair kills: " << kills << " kills (" << notBegun << " before the repair began, "
            << midRepair << " with the repaired copy under way, " << repaired - 1
            << " after it was in place), nothing lost\n";
}

}  // namespace
}  // namespace reliability
