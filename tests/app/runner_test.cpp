/*
 * Drives the command-line runner two ways and checks its exit status, its transcript on standard
 * output and its messages on standard error. Tests inside this process go through runArgs, which
 * clears leftover game state, feeds the script from a string and gathers both streams into an
 * Outcome. The Executable tests go through spawn, which starts the built program and fills the
 * same Outcome. Runs that play a scene get a TempDir as their data directory, so the demo's run
 * counter starts afresh with a new directory and carries on when two runs share one. Transcripts
 * can be compared as exact text because their time stamps advance with the frames stepped and the
 * seed is fixed.
 */
#include "app/runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <istream>
#include <new>
#include <streambuf>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "content/engine_demo.h"
#include "content/scenes.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_process.h"
#include "tests/support/game_state.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it when the test ends.
class TempDir {
 public:
  // mkdtemp replaces the six X characters inside the string's own buffer, so the pattern must be a
  // writable local. If it fails, path_ stays empty, and the destructor then has nothing to remove.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "breachline-app-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  // The error_code overload reports a failed removal without throwing, since an exception leaving
  // a destructor would end the whole test process.
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name, const std::string& content) const {
    const fs::path p = path_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a run.
    std::ofstream(p) << content;
    return p.string();
  }

 private:
  fs::path path_;
};

// The status starts at -1, which no test expects, so an Outcome that was never filled cannot pass
// for a successful run.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A scene whose label shows a random number, so that the seed shows in the transcript.
Content diceContent() {
  // The second member names the scene a run starts in when --scene is absent. The game's own
  // scenes are registered beside Dice so that a script can also load EngineDemo.
  return {[](eng::Engine& e) {
            e.registerScene("Dice", [](eng::Engine& en) {
              en.createObject("Roll").addComponent<eng::Text>().text = std::to_string(en.random().range(0, 1000000));
            });
            registerAllScenes(e);
          },
          "Dice"};
}

// Runs the game in this process, from a fresh game state as a new process would have.
Outcome runArgs(std::vector<std::string> args, const std::string& input = "", const Content& content = gameContent()) {
  // Several runs share this test process, so whatever an earlier one left in the game's state has
  // to go before the next begins.
  eng::testing::resetGameState();
  // The views point into the strings of args. The parameter is taken by value and lives until the
  // function returns, so they stay valid throughout the run.
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  std::istringstream in(input);
  Outcome r;
  r.status = runCommandLine(views, out, err, in, content);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// --- options ---------------------------------------------------------------------------------

TEST(RunnerOptions, ParsesEveryOption) {
  // Both spellings are mixed on purpose: a value as the next argument, as in --seed 42, and a
  // value after an equals sign, as in --script=-.
  const std::vector<std::string_view> args = {"--headless", "--scene", "Menu", "--script=-", "--seed", "42",
                                              "--fps", "30", "--data-dir", "/tmp/d", "--max-seconds=2.5", "--quiet"};
  const ParsedOptions p = parseOptions(args);
  ASSERT_TRUE(p.ok()) << p.error;
  const Options& o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.scene, "Menu");
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  // 2.5 has an exact binary form, so comparing for equality needs no tolerance.
  EXPECT_EQ(o.maxSeconds, 2.5);

  const ParsedOptions defaults = parseOptions({});
  ASSERT_TRUE(defaults.ok());
  EXPECT_EQ(defaults.options.fps, 60);
  // The seed and the time limit are unset by default rather than zero, so the runner can tell
  // whether one was given.
  EXPECT_FALSE(defaults.options.seed);
  EXPECT_FALSE(defaults.options.maxSeconds);
  EXPECT_TRUE(defaults.options.script.empty());
  // This is 2^64 - 1, the largest seed accepted. The next number up is among the refused values in
  // the test below.
  EXPECT_TRUE(parseOptions(std::vector<std::string_view>{"--seed", "18446744073709551615"}).ok());
}

TEST(RunnerOptions, BadOptionsExitWithStatusTwoAndSayWhy) {
  // Each message is looked for as a part of standard error, so an entry may stop early, as the
  // unknown scene's does before the list of scenes. In the expected text a control byte appears as
  // a backslash, x and two hex digits: a newline becomes \x0A.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"--fly\n\x1b[2J"}, "unknown option '--fly\\x0A\\x1B[2J'"},  // one line, no terminal escapes
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene="}, "--scene needs a scene name"},
      {{"--fps", "0"}, "--fps needs a whole number from 1 to 1000, got '0'"},
      {{"--fps", "1001"}, "--fps needs a whole number from 1 to 1000, got '1001'"},
      {{"--fps", "60.5"}, "--fps needs a whole number from 1 to 1000, got '60.5'"},
      {{"--seed", "-1"}, "--seed needs a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
      {{"--max-seconds", "0"}, "--max-seconds needs a number of seconds above 0, got '0'"},
      {{"--max-seconds", "inf"}, "--max-seconds needs a number of seconds above 0"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"--script", "/nonexistent/dir/script.txt"}, "cannot read script '/nonexistent/dir/script.txt'"},
      {{"--script", "/"}, "cannot read script '/'"},
      {{"--scene", "Nowhere", "--quiet"}, "no scene 'Nowhere' (scenes: "},
      // Names that are not options' values of a known form are shown safely too.
      {{"--scene", "No\x1b[2Jwhere\n", "--quiet"}, "no scene 'No\\x1B[2Jwhere\\x0A' (scenes: "},
      {{"--script", "/nonexistent/\x1b]0;title\x07.txt"}, "cannot read script '/nonexistent/\\x1B]0;title\\x07.txt'"},
  };
  TempDir dir;
  for (const auto& [args, message] : cases) {
    // The data directory comes first so that the case's own words end the command line. The case
    // of a bare --scene depends on this: with anything after it, that word could be taken as its
    // value.
    std::vector<std::string> full = {"--data-dir", dir.path().string()};
    full.insert(full.end(), args.begin(), args.end());
    const Outcome r = runArgs(full);
    EXPECT_EQ(r.status, kExitUsage) << args[0];
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    // Even the start line is missing, so the options, the script file and the scene name are all
    // refused before the run begins.
    EXPECT_EQ(r.out, "") << args[0];
  }
}

TEST(RunnerOptions, HelpListsEveryOption) {
  const Outcome r = runArgs({"--help"});
  // Asking for help is a success and prints to standard output, while a usage error only mentions
  // --help on standard error.
  EXPECT_EQ(r.status, kExitOk);
  for (const char* opt : {"--headless", "--scene", "--script", "--seed", "--fps", "--data-dir", "--max-seconds",
                          "--quiet", "--help"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

// --- runs ------------------------------------------------------------------------------------

TEST(Runner, ScriptRunsAndEndsWithASummary) {
  TempDir dir;
  const std::string script = dir.file("s.txt",
                                      "# a short session\n"
                                      "wait 0.25\n"
                                      "\n"
                                      "expect scene EngineDemo\n"
                                      "expect key DemoRuns 1\n"
                                      "bogus\n"
                                      "quit\n"
                                      "wait 10\n");
  const Outcome r = runArgs(
      {"--scene", "EngineDemo", "--script", script, "--seed", "7", "--data-dir", dir.path().string(), "--quiet"});
  EXPECT_EQ(r.status, kExitOk);
  // The whole transcript is compared. At 60 frames a second, 0.25 seconds make 15 frames. The
  // comment and the blank line leave no trace, the unknown command counts as an error yet keeps
  // the exit status at 0, and the wait after quit never runs.
  EXPECT_EQ(r.out,
            "[   0.000] start -> scene EngineDemo, seed 7, 60 fps\n"
            "[   0.250] wait 0.25 -> ok, 15 frames\n"
            "[   0.250] expect scene EngineDemo -> ok\n"
            "[   0.250] expect key DemoRuns 1 -> ok\n"
            "[   0.250] bogus -> error: unknown command bogus (help lists them)\n"
            "[   0.250] quit -> ok\n"
            "[   0.250] end -> exit 0 (quit): 2 of 2 checks passed, 1 error, 15 frames\n");
}

TEST(Runner, FailedCheckGivesStatusOneAfterTheWholeScript) {
  TempDir dir;
  const Outcome r = runArgs({"--scene", "EngineDemo", "--script", "-", "--seed", "1", "--data-dir", dir.path().string(),
                             "--quiet"},
                            "expect scene Menu\nwait 0.5\nscene\n");
  // A failed check changes the exit status, unlike an unknown command, which is only counted in
  // the summary.
  EXPECT_EQ(r.status, kExitChecksFailed);
  EXPECT_NE(r.out.find("expect scene Menu -> FAILED: expected scene Menu, found EngineDemo"), std::string::npos);
  EXPECT_NE(r.out.find("[   0.500] scene -> EngineDemo\n"), std::string::npos);  // the script went on
  // The reason is still the end of the script, because a failed check does not cut the run short;
  // it only lowers the count to 0 of 1.
  EXPECT_NE(r.out.find("end -> exit 1 (end of script): 0 of 1 checks passed"), std::string::npos);
}

// A script stream that serves its text and then fails, as a read of a huge line fails when
// memory runs out.
class FailingScript : public std::streambuf {
 public:
  // The read pointers must refer to the member text_, not to the parameter, which has been moved
  // from by then. They would dangle if text_ were changed or reallocated later.
  explicit FailingScript(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Called once the stored text is used up. The standard stream reads catch the exception and set
  // badbit, which is how a failed read differs from a plain end of input.
  int_type underflow() override { throw std::bad_alloc(); }

 private:
  std::string text_;
};

TEST(Runner, AScriptWhoseReadFailsEndsWithStatusTwoAndSaysWhere) {
  // runArgs builds its input from a string and cannot take this stream, so the test calls the
  // runner directly and has to reset the state itself.
  eng::testing::resetGameState();
  TempDir dir;
  const std::vector<std::string> args = {"--scene", "EngineDemo", "--script", "-", "--seed", "1",
                                         "--data-dir", dir.path().string(), "--quiet"};
  const std::vector<std::string_view> views(args.begin(), args.end());
  FailingScript buffer("wait 0.5\nscene\nexpect scene EngineDemo\npartial lin");
  std::istream in(&buffer);
  std::ostringstream out, err;
  EXPECT_EQ(runCommandLine(views, out, err, in), kExitUsage);
  // The lines read in full ran; the run then ends as an error.
  EXPECT_NE(out.str().find("[   0.500] expect scene EngineDemo -> ok\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("partial"), std::string::npos) << out.str();
  // The check that passed is still counted, but the read error decides the exit status.
  EXPECT_NE(out.str().find("end -> exit 2 (script read error): 1 of 1 checks passed"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "breachline: cannot read script '-' beyond line 3\n");
}

TEST(Runner, MaxSecondsEndsAScriptAndFpsSetsTheStep) {
  TempDir dir;
  const Outcome r = runArgs({"--scene", "EngineDemo", "--script", "-", "--fps", "10", "--max-seconds", "1", "--seed", "1",
                             "--data-dir", dir.path().string(), "--quiet"},
                        "wait 0.5\nscene\nwait 5\nscene\n");
  EXPECT_EQ(r.status, kExitOk);
  // At 10 frames a second, the first wait takes 5 frames. The limit of 1 second allows 10 in all,
  // so the second wait gets 5 of the 50 it asks for, and the last command never runs. Reaching the
  // limit is not a failure.
  EXPECT_EQ(r.out,
            "[   0.000] start -> scene EngineDemo, seed 1, 10 fps\n"
            "[   0.500] wait 0.5 -> ok, 5 frames\n"
            "[   0.500] scene -> EngineDemo\n"
            "[   1.000] wait 5 -> stopped by the time limit after 5 frames\n"
            "[   1.000] end -> exit 0 (time limit): 0 of 0 checks passed, 0 errors, 10 frames\n");
}

TEST(Runner, StartsInTheSceneAskedFor) {
  TempDir dir;
  const Outcome r = runArgs({"--scene", "Dice", "--script", "-", "--seed", "5", "--data-dir", dir.path().string(),
                         "--quiet"},
                        "expect scene Dice\n", diceContent());
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_NE(r.out.find("start -> scene Dice, seed 5"), std::string::npos);
}

TEST(Runner, SameSeedAndScriptGiveTheSameTranscript) {
  const std::string script =
      "text Roll\nwait 0.3\nsetkey Name \"A B\"\nkey Name\nlog\nload EngineDemo\nframes 2\nlog\nposition Patrol\n";
  // No --scene is passed, so the run starts in Dice, where the script's first command finds the
  // Roll label.
  auto transcript = [&](const char* seed) {
    TempDir dir;  // same starting data each time
    return runArgs({"--script", "-", "--seed", seed, "--data-dir", dir.path().string(), "--quiet"}, script,
                   diceContent())
        .out;
  };
  const std::string first = transcript("99");
  EXPECT_EQ(first, transcript("99"));
  EXPECT_NE(first, transcript("100"));  // the seed reaches the game
  EXPECT_NE(first.find("routine: step 1 of 3"), std::string::npos);  // the demo's log lines are there
}

TEST(Runner, QuietKeepsLogLinesOffStderrAndRestoresTheEcho) {
  // The echo setting belongs to the whole process. Both starting values are tried because a quiet
  // run must put back what it found, not simply switch the echo on; the last line leaves it on for
  // later tests.
  eng::log::setEcho(true);
  TempDir dir;
  runArgs({"--script", "-", "--data-dir", dir.path().string(), "--quiet"}, "wait 0.1\n");
  EXPECT_TRUE(eng::log::echo());
  eng::log::setEcho(false);
  runArgs({"--script", "-", "--data-dir", dir.path().string(), "--quiet"}, "wait 0.1\n");
  EXPECT_FALSE(eng::log::echo());
  eng::log::setEcho(true);
}

// --- the engine demo -------------------------------------------------------------------------

TEST(EngineDemo, RunsFiveSecondsShowingEveryPartAndCountsRuns) {
  // Both runs below use this one directory, which is what lets the second see the count saved by
  // the first.
  TempDir dir;
  const std::vector<std::string> args = {"--scene", "EngineDemo", "--quiet", "--data-dir", dir.path().string(), "--seed", "3"};
  // The capture still receives the log lines of a quiet run, so the demo's progress can be checked
  // although nothing is echoed.
  eng::LogCapture logs;
  const Outcome first = runArgs(args);
  EXPECT_EQ(first.status, kExitOk);
  // Neither a script nor --max-seconds is given, yet the run ends by a time limit at 5 seconds: 5
  // x 60 = 300 frames.
  EXPECT_EQ(first.out,
            "[   0.000] start -> scene EngineDemo, seed 3, 60 fps\n"
            "[   5.000] end -> exit 0 (time limit): 0 of 0 checks passed, 0 errors, 300 frames\n");
  for (const char* part : {"EngineDemo: run 1", "routine: step 3 of 3", "delayed call: Greet", "patrol: turned",
                           "tween: lift back down", "DemoRuns=1"})
    EXPECT_TRUE(logs.contains(part)) << part;
  // Checked before the second run, because the capture goes on collecting and would mix the lines
  // of both.
  EXPECT_EQ(logs.count(eng::LogLevel::Warning) + logs.count(eng::LogLevel::Error), 0u);

  const Outcome second = runArgs(args);
  EXPECT_EQ(second.status, kExitOk);
  EXPECT_TRUE(logs.contains("EngineDemo: run 2"));
  // A separate store opened on the same file shows that the count reached the disk and was not
  // just kept in memory.
  eng::SettingsStore store(dir.path() / eng::SettingsStore::kFileName);
  EXPECT_EQ(store.getInt(kDemoRunsKey), 2);
}

TEST(EngineDemo, AReloadInTheSameRunDoesNotCountAgain) {
  TempDir dir;
  const Outcome r = runArgs({"--script", "-", "--seed", "1", "--data-dir", dir.path().string(), "--quiet"},
                            "wait 1\nload EngineDemo\nframes 1\nexpect key DemoRuns 1\nwait 3\nsounds\n");
  EXPECT_EQ(r.status, kExitOk) << r.out;
  // The delayed call's sound, beside the music of the sound player every game scene has.
  EXPECT_NE(r.out.find("sounds -> BgMusic on BgSound, Chime on Director\n"), std::string::npos) << r.out;
}

// --- the executable --------------------------------------------------------------------------

fs::path executable() { return eng::testing::gameExecutable(); }

// Runs the real executable with stdin from `input`; stdout and stderr are captured. A run that
// has not ended after `timeoutSeconds` is killed and gives the status kTimedOut.
constexpr int kTimedOut = eng::testing::kGameTimedOut;
// Takes the directory before the input, while runGame takes them the other way round. The default
// of 120 seconds is a guard against a hang, not an expected duration.
Outcome spawn(const std::vector<std::string>& args, const TempDir& dir, const std::string& input = "",
              int timeoutSeconds = 120) {
  const eng::testing::GameRun g = eng::testing::runGame(args, input, dir.path(), timeoutSeconds);
  return Outcome{g.status, g.out, g.err};
}

// A skip in SetUp keeps the test body from running, so these tests are reported as skipped, not
// failed, where the program has not been built.
class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(executable())) GTEST_SKIP() << "no executable at " << executable();
  }
};

TEST_F(Executable, ExitStatusesTellSuccessFailedChecksAndUsage) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  const std::string good = dir.file("good.txt", "wait 0.1\nexpect scene EngineDemo\n");
  // Patrol is active in the demo, so expecting false gives a check that fails in a script that is
  // otherwise read and run normally.
  const std::string bad = dir.file("bad.txt", "expect active Patrol false\n");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--script", good}, 0},
      {{"--script", bad}, 1},
      {{"--script", (dir.path() / "missing.txt").string()}, 2},
      {{"--fps", "fast"}, 2},
      {{"--help"}, 0},
      {{"--max-seconds", "0.5"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The shared options can follow the case's own here, since every option in the table that
    // needs a value already has one.
    args.insert(args.end(), {"--scene", "EngineDemo", "--headless", "--quiet", "--data-dir", data});
    // The index 1 % size picks the second word where there is one. For --help alone it gives 1 % 1
    // = 0, so the message repeats the first word instead of reading past the end.
    EXPECT_EQ(spawn(args, dir).status, c.status) << c.args[0] << " " << c.args[1 % c.args.size()];
  }
}

// A script whose reading fails part-way (/proc/self/mem opens, and its first read fails with an
// I/O error) is an error, not a script that ended.
TEST_F(Executable, AScriptThatFailsWhileReadIsAnErrorWithStatusTwo) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  TempDir dir;
  const Outcome r = spawn({"--script", "/proc/self/mem", "--scene", "EngineDemo", "--headless", "--quiet",
                           "--data-dir", (dir.path() / "data").string()},
                          dir);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("breachline: cannot read script '/proc/self/mem' beyond line 0"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("end -> exit 2 (script read error)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("end of script"), std::string::npos) << r.out;
}

TEST_F(Executable, TwoRunsWithTheSameSeedAndScriptAgreeByteForByte) {
  const std::string script = "wait 2.7\nposition Patrol\nposition Lift\nlog\nsounds\nkey DemoRuns\nquit\n";
  // Each run gets its own directory, so DemoRuns starts from the same value both times; a shared
  // one would make the second transcript differ.
  auto transcript = [&] {
    TempDir dir;
    Outcome r = spawn({"--scene", "EngineDemo", "--headless", "--script", "-", "--seed", "11", "--quiet", "--data-dir",
                       dir.path().string()},
                  dir, script);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string first = transcript();
  // Makes sure the script really produced output, since two transcripts that lacked it would also
  // be equal.
  EXPECT_NE(first.find("position Patrol -> ("), std::string::npos) << first;
  EXPECT_EQ(first, transcript());
}

// Every run ends: a huge time scale is refused and a frame stays short; a crawling time scale
// still ends at --max-seconds, which bounds the unscaled time stepped too.
TEST_F(Executable, EveryRunEndsWhateverTheTimeScale) {
  struct Case {
    const char* script;
    std::vector<std::string> options;
    const char* shows;
  };
  // A refused scale is an error in the transcript, but the run continues and exits with 0, as the
  // frames after 1e9 show. The bound of 100 itself is accepted. At 1e-30 a wait of 1 game second
  // would practically never finish, so the limit of 2 unscaled seconds stops it after 2 x 60 = 120
  // frames.
  const Case cases[] = {
      {"timescale 1e30\nframes 1\nquit\n", {}, "timescale 1e30 -> error: refused: the time scale runs from 0 to 100"},
      {"timescale 1e9\nframes 1\nquit\n", {}, "frames 1 -> ok, 1 frame"},
      {"timescale 100\nframes 30\nquit\n", {}, "frames 30 -> ok, 30 frames"},
      {"timescale 1e-30\nwait 1\n", {"--max-seconds", "2"}, "wait 1 -> stopped by the time limit after 120 frames"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The engine demo: the splash sets the time scale back to 1 when it starts.
    std::vector<std::string> args = {"--scene", "EngineDemo", "--headless", "--script", "-", "--seed", "3",
                                     "--quiet", "--data-dir", dir.path().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // A run still going after 60 seconds is killed and returns kTimedOut, so a hang fails this
    // case with its own message and does not block the suite.
    const Outcome r = spawn(args, dir, c.script, 60);
    EXPECT_EQ(r.status, 0) << c.script << (r.status == kTimedOut ? " did not end within 60 s" : "");
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
  }
}

TEST_F(Executable, LogLinesGoToStderrUnlessQuiet) {
  TempDir dir;
  const Outcome loud =
      spawn({"--scene", "EngineDemo", "--headless", "--max-seconds", "0.1", "--data-dir", dir.path().string()}, dir);
  EXPECT_NE(loud.err.find("EngineDemo: run 1"), std::string::npos) << loud.err;
  // Log lines must stay out of standard output, which carries the transcript that other tests
  // compare exactly.
  EXPECT_EQ(loud.out.find("EngineDemo: run"), std::string::npos);
  const Outcome quiet = spawn(
      {"--scene", "EngineDemo", "--headless", "--quiet", "--max-seconds", "0.1", "--data-dir", dir.path().string()}, dir);
  // Standard error has to be completely empty, so this also rules out warnings and other messages,
  // not only the demo's own line.
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace app
