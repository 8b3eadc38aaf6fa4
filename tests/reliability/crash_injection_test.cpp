// Kills the real game with SIGKILL at seeded random moments, during play and at start-up, and
// checks after every kill that the settings file passes SQLite's integrity check and that every
// write the game reported as done is still there. BREACHLINE_CRASH_KILLS sets the number of kills
// (BREACHLINE_REPAIR_KILLS for kills during the repair of a damaged file).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <iterator>
#include <set>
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

// --- kills at every commit boundary of what the game writes ------------------------------------

// An outcome the game saves: the keys it changes, the store it starts from, the script that plays
// it, and every state of those keys that the file may be left in. A kill at each sync call of the
// run (each commit of the store ends in one) leaves one of them, and each of them is met.
struct Outcome {
  const char* name;
  std::map<std::string, int> start;
  std::vector<const char*> keys;
  // "value,value" of `keys` and what it means, in the order of play: the last is the outcome saved.
  std::vector<std::pair<std::string, const char*>> states;
  std::string script;
  const char* fps;
};

std::string stateOf(const std::map<std::string, std::string>& rows, const std::vector<const char*>& keys) {
  std::string s;
  for (const char* k : keys) {
    const auto it = rows.find(k);
    s += (s.empty() ? "" : ",") + (it == rows.end() ? std::string("(missing)") : it->second);
  }
  return s;
}

std::string matchScript() {
  // The enemy bots are struck down as they come back, so that the match is won.
  std::string s = "load TDM_Building_v2\nframes 1\nwait 2.5\n";
  for (int round = 0; round < 12; ++round) {
    for (int bot = 1; bot <= 4; ++bot) s += "kill \"Bot Enemy" + std::to_string(bot) + "\"\n";
    s += "wait 10\n";
  }
  return s + "wait 4\nexpect active SuccessPanel true\nquit\n";
}

const Outcome kOutcomes[] = {
    {"a mission won",
     {{"AssaultMissions", 1}, {"Level", 0}, {"LevelInfo1", 0}, {"GameCurrency", 100}, {"SelectedGunIndex", 18}},
     {"GameCurrency", "LevelInfo1"},
     {{"100,0", "before"},
      {"600,0", "one kill paid"},
      {"1100,0", "both kills paid"},
      {"1400,1", "won: paid and unlocked"}},
     "load Building_v2\nframes 1\nwait 2.5\nkill \"Levels 0/Enemy 1\"\nkill \"Levels 0/Enemy 2\"\nwait 5\n"
     "expect active SuccessScreen true\nquit\n",
     "60"},
    {"a match won",
     {{"tdmMissions", 1}, {"TDM", 1}, {"Level", 2}, {"LevelInfo2", 2}, {"GameCurrency", 100}, {"SelectedGunIndex", 18}},
     {"GameCurrency", "LevelInfo2"},
     {{"100,2", "before"}, {"400,3", "victory bonus and unlock"}, {"1400,3", "and the result's pay"}},
     matchScript(),
     "20"},
    {"a purchase",
     {{"GameCurrency", 2000}, {"BuyGun4", 0}, {"StoreType", 0}},
     {"GameCurrency", "BuyGun4"},
     {{"2000,0", "before"}, {"200,1", "bought"}},
     "load GunSelection\nframes 2\nclick nextWeapon\nclick nextWeapon\nclick nextWeapon\nclick nextWeapon\n"
     "click buybutton\nexpect key BuyGun4 1\nframes 1\nquit\n",
     "60"},
};

TEST_F(CrashInjection, AKillAtAnyCommitLeavesEachOutcomeWholeOrNotBegun) {
  const std::string preload = BREACHLINE_KILL_AT_SYNC_LIB;
  ASSERT_TRUE(fs::exists(preload)) << preload;
  // The sanitizers' runtime would refuse to come after the preloaded library.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                                  "verify_asan_link_order=0";
  ScratchDir dir("commit-kills");
  int runs = 0;
  std::string perOutcome;
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(o.name);
    auto prepare = [&](const std::string& label) {
      const fs::path data = dir.path() / (std::string(o.name) + "-" + label);
      fs::create_directories(data);
      writeStore(data / kSettingsFile, o.start);
      return data;
    };
    auto gameRunAt = [&](const fs::path& data, long killAtSync) {
      GameRun run = gameRun(data, o.script, 7);
      run.args.insert(run.args.end(), {"--fps", o.fps});
      run.env = {"LD_PRELOAD=" + preload, asanOptions,
                 killAtSync > 0 ? "BREACHLINE_KILL_AT_SYNC=" + std::to_string(killAtSync)
                                : "BREACHLINE_SYNC_COUNT_FILE=" + (data / "syncs").string()};
      return run;
    };

    // The whole run: how many sync calls it makes, and the last state.
    const fs::path whole = prepare("whole");
    const GameResult r = runGame(gameRunAt(whole, 0));
    ASSERT_TRUE(r.exited && r.exitStatus == 0) << r.describe() << "\n" << r.out << r.err;
    const long syncs = std::stol(readBytes(whole / "syncs"));
    ASSERT_GT(syncs, 2);
    ASSERT_EQ(stateOf(storedRows(whole / kSettingsFile), o.keys), o.states.back().first) << r.out;

    // A kill at each sync call, several runs at a time.
    std::vector<fs::path> dirs;
    for (long n = 1; n <= syncs; ++n) dirs.push_back(prepare(std::to_string(n)));
    constexpr long kAtATime = 6;
    std::vector<std::future<GameResult>> results;
    auto launch = [&](long n) {
      results.push_back(std::async(std::launch::async, [&, n] { return runGame(gameRunAt(dirs[n - 1], n)); }));
    };
    for (long n = 1; n <= std::min(syncs, kAtATime); ++n) launch(n);
    std::set<std::string> seen;
    for (long n = 1; n <= syncs; ++n) {
      const GameResult k = results[n - 1].get();
      if (n + kAtATime <= syncs) launch(n + kAtATime);
      ++runs;
      ASSERT_TRUE(k.signal == SIGKILL || (k.exited && k.exitStatus == 0))
          << "sync " << n << ": " << k.describe() << "\n" << k.err;
      const fs::path file = dirs[n - 1] / kSettingsFile;
      ASSERT_EQ(integrityCheck(file), "ok") << "sync " << n;
      const std::string state = stateOf(storedRows(file), o.keys);
      const bool allowed =
          std::any_of(o.states.begin(), o.states.end(), [&](const auto& st) { return st.first == state; });
      ASSERT_TRUE(allowed) << "a kill at sync " << n << " of " << syncs << " left " << state
                           << ": part of an outcome\n" << k.out;
      seen.insert(state);
    }
    for (const auto& [state, meaning] : o.states) EXPECT_TRUE(seen.count(state)) << "no kill left " << meaning;
    perOutcome += (perOutcome.empty() ? "" : ", ") + std::string(o.name) + " " + std::to_string(syncs);
  }
  std::cout << "[ figures  ] commit kills: " << runs << " runs killed, one at each sync call (" << perOutcome
            << "); none left an outcome in part\n";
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
