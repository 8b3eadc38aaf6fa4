/*
 * Feeds command lines to a console and compares the transcript text it answers with, then looks at
 * the engine, the settings or small recording components to see that the command really had that
 * effect. Most tests share a fixture whose constructor loads a small scene built in code, so each
 * of them starts at game time zero with no frame stepped. Commands change state at once or leave
 * it for the next frame, so a test steps frames before it reads what a behaviour saw. The console
 * keeps separate counts of errors, checks and failed checks, and many tests end by comparing those
 * counts with their table of lines. Tables run in order against one console, so an earlier line
 * can set up a later one.
 */
#include "app/console.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/watchdog.h"

namespace app {
namespace {

using eng::testing::Probe;

// --- line parsing ----------------------------------------------------------------------------

TEST(ConsoleWords, ParsesWordsQuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"wait 0.5", {"wait", "0.5"}},
      {"  press\t\"Fire Mode\"   # the second fire button", {"press", "Fire Mode"}},
      {"expect text Title \"say \\\"hi\\\" \\\\ o/\"", {"expect", "text", "Title", "say \"hi\" \\ o/"}},
      {"expect text Score \"#1 of 3\"", {"expect", "text", "Score", "#1 of 3"}},
      {"setkey Name \"\"", {"setkey", "Name", ""}},
      {"expect text Banner \"Mission\\nComplete\\t!\"", {"expect", "text", "Banner", "Mission\nComplete\t!"}},
      {"give a\\b", {"give", "a\\b"}},  // a backslash outside quotes is an ordinary character
      {"quit# right away", {"quit"}},
      {"say\" it\"all here", {"say itall", "here"}},  // quotes join onto their word
      {"# only a comment", {}},
      {"   \r", {}},
  };
  for (const auto& c : cases) {
    ParsedLine p = parseLine(c.line);
    EXPECT_EQ(p.error, "") << c.line;
    EXPECT_EQ(p.words, c.words) << c.line;
  }
  // An unclosed quote drops the words already read as well, so a caller that looks only at the
  // words finds no half command to run.
  ParsedLine open = parseLine("expect text Title \"unclosed");
  EXPECT_EQ(open.error, "unterminated quote");
  EXPECT_TRUE(open.words.empty());
}

// Joins words into a line and parses it back, which holds only if quoting and parsing agree on
// each special case: the empty word, blanks, quotes, backslashes, a leading # and control
// characters. The transcript relies on the same quoting to print names.
TEST(ConsoleWords, QuotedWordsReadBackUnchanged) {
  const std::vector<std::string> words = {"plain", "two words", "", "say \"hi\"", "back\\slash", "#tag", "tab\there", "two\nlines"};
  EXPECT_EQ(parseLine(joinWords(words)).words, words);
  EXPECT_EQ(quoteWord("plain"), "plain");
  EXPECT_EQ(quoteWord("Fire Mode"), "\"Fire Mode\"");
}

// --- a small scene for the commands -----------------------------------------------------------

class Counter : public eng::Behaviour<Counter> {
 public:
  int bumps = 0;
  // The buttons of the test scene call this operation by the string "Bump", so the name registered
  // here and the one in their onClick entries have to stay the same.
  static void describe(eng::ClassBuilder<Counter>& c) { c.op("Bump", &Counter::Bump); }
  void Bump() { ++bumps; }
};

// Reads the input kit the way game code does, once per frame.
class InputWatcher : public eng::Behaviour<InputWatcher> {
 public:
  // Totals over all frames since the scene loaded, never reset, so a test compares running sums:
  // one held frame from a press and four from a hold make 5.
  int downs = 0, heldFrames = 0, ups = 0;
  float lastAxis = 0;
  void update() override {
    eng::TouchInput& in = engine().input();
    // The kit's answer is a yes or no for the current frame, added as 1 or 0.
    downs += in.getButtonDown("Fire Mode");
    heldFrames += in.getButton("Fire Mode");
    ups += in.getButtonUp("Fire Mode");
    lastAxis = in.getAxisRaw("Joystick Move X");
  }
};

// Builds the objects the command tests name. Order matters: the root "Sign" is made before those
// in the wings, because a bare name finds the first object made. Changing a text, a position or a
// name here changes the expected answers in the tables below.
void buildTestScene(eng::Engine& e) {
  e.createObject("Title").addComponent<eng::Text>().text = "Hello World";
  // This label is a TextMesh and Title is a Text, so the text command has to look for both kinds.
  e.createObject("Sign").addComponent<eng::TextMesh>().text = "Exit";
  e.createObject("Banner").addComponent<eng::Text>().text = "Mission\nComplete";
  eng::GameObject& counter = e.createObject("Counter");
  counter.addComponent<Counter>();
  counter.addComponent<InputWatcher>();
  e.createObject("Play").addComponent<eng::Button>().onClick.push_back({counter.ref(), "Bump", {}});
  // Locked and Hidden are wired to Bump just like Play, so a click that wrongly got through would
  // show in the counter and not only in the answer.
  auto& locked = e.createObject("Locked").addComponent<eng::Button>();
  locked.interactable = false;
  locked.onClick.push_back({counter.ref(), "Bump", {}});
  eng::GameObject& hidden = e.createObject("Hidden");
  hidden.addComponent<eng::Button>().onClick.push_back({counter.ref(), "Bump", {}});
  hidden.addComponent<eng::Text>().text = "secret";
  hidden.setActive(false);
  eng::GameObject& mover = e.createObject("Mover");
  // The distance tests depend on this position: the root of 1 + 4 + 12.25 is 4.153, the distance
  // to the objects left at the origin.
  mover.transform().setPosition({1, 2, -3.5f});
  // The probe takes the damage that kill sends and records the amount, which makes Mover the
  // object to kill in the cheat test.
  mover.addComponent<Probe>();
  auto& speaker = e.createObject("Speaker").addComponent<eng::AudioSource>();
  speaker.clip = eng::AudioClip::make("Beep", 0.2f);

  // Objects of the same name in different places, for paths.
  for (const char* group : {"Left", "Right"}) {
    eng::GameObject& root = e.createObject(std::string(group) + " Wing");
    e.createObject("Room", &root);  // a first "Room" without a "Sign" below it
    // Because the first Room leads nowhere, a path lookup has to go on to this one; stopping at
    // the first match for each part would never reach the Sign or the Door.
    eng::GameObject& room = e.createObject("Room", &root);
    e.createObject("Sign", &room).addComponent<eng::Text>().text = std::string(group) + " room";
    e.createObject("Door", &room).addComponent<eng::Button>().onClick.push_back({counter.ref(), "Bump", {}});
  }
  // Made as a root object whose whole name contains the slash. Left Wing has no child called
  // Attic, so reading the name as a path fails and the lookup falls back to the full name.
  e.createObject("Left Wing/Attic").addComponent<eng::Text>().text = "a name with a slash";
}

// Gives each test its own engine, console and log capture with the "Test" scene already loaded.
// The engine is declared before the console that refers to it, so it is built first and destroyed
// last. All members exist before the constructor body runs, so the capture is in place while the
// scene loads.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    // The echo setting is global to the process, not part of the engine, which is why the
    // destructor has to turn it back on for the tests that follow.
    eng::log::setEcho(false);
    engine.registerScene("Test", buildTestScene);
    engine.registerScene("Other", [](eng::Engine& e) { e.createObject("Marker"); });
    // Loads at once instead of at the next frame, so the frame count is still 0 when a test
    // begins; several tests count frames from there.
    engine.loadSceneNow("Test");
  }
  ~ConsoleTest() override { eng::log::setEcho(true); }

  // The result part of a command's transcript line.
  std::string result(std::string_view line) {
    // Cuts after the first arrow, whose four characters include the blanks: "[   0.500] wait 0.5
    // -> ok, 30 frames" becomes "ok, 30 frames". A line without an arrow, such as the empty answer
    // to a comment, comes back whole. A command that itself contained " -> " would be cut too
    // early.
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  template <class T>
  T& component(const char* object) {
    // The object must exist and carry a T, since neither lookup is checked here. The reference is
    // good only while the scene that owns the object stays loaded.
    return *engine.find(object)->getComponent<T>();
  }

  eng::Engine engine;
  Console console{engine};
  eng::LogCapture logs;
};

// --- flow ------------------------------------------------------------------------------------

TEST_F(ConsoleTest, TranscriptLineShowsGameTimeCommandAndResult) {
  // Half a second at 60 frames a second is 30 frames, and the stamp is the time after the command
  // ran. The comment on the input line is left out of the transcript.
  EXPECT_EQ(console.execute("wait 0.5   # half a second"), "[   0.500] wait 0.5 -> ok, 30 frames");
  EXPECT_EQ(console.execute("press \"Fire Mode\""), "[   0.500] press \"Fire Mode\" -> ok");
  EXPECT_EQ(console.execute("frobnicate 3"), "[   0.500] frobnicate 3 -> error: unknown command frobnicate (help lists them)");
  EXPECT_EQ(console.execute("expect scene Other"), "[   0.500] expect scene Other -> FAILED: expected scene Other, found Test");
  EXPECT_EQ(console.execute("  # nothing to do"), "");
  // A line that cannot be parsed is echoed as it was typed, since there are no words to print
  // back.
  EXPECT_EQ(console.execute("text \"Title"), "[   0.500] text \"Title -> error: unterminated quote");
  // The two errors are the unknown command and the open quote. A check that fails is counted apart
  // from errors, and the comment line counts as nothing.
  EXPECT_EQ(console.errors(), 2);
  EXPECT_EQ(console.failedChecks(), 1);
}

TEST_F(ConsoleTest, WaitAndFramesStepAtTheFixedRate) {
  EXPECT_EQ(result("frames 3"), "ok, 3 frames");
  EXPECT_EQ(engine.time().frameCount, 3u);
  EXPECT_EQ(result("wait 1"), "ok, 60 frames");
  // 3 + 60 = 63 frames of 1/60 s make 1.05 s.
  EXPECT_NEAR(engine.time().time, 1.05, 1e-4);
  EXPECT_EQ(result("wait 0"), "ok, 0 frames");
  EXPECT_EQ(result("frames 0"), "ok, 0 frames");
  // Paused, a wait counts real time so that a script never hangs.
  EXPECT_EQ(result("timescale 0"), "ok");
  EXPECT_EQ(result("wait 0.5"), "ok, 30 frames");
  EXPECT_NEAR(engine.time().time, 1.05, 1e-4);
  EXPECT_EQ(result("timescale 2"), "ok");
  // At scale 2 each frame moves game time by 2/60 s, so one second of game time takes 30 frames
  // and not 60.
  EXPECT_EQ(result("wait 1"), "ok, 30 frames");
  // 3 + 60 + 30 + 30 = 123; the frames stepped while paused count as well.
  EXPECT_EQ(console.framesStepped(), 123u);
  EXPECT_EQ(console.errors(), 0);
}

TEST_F(ConsoleTest, TimescaleSaysWhenTheEngineRefusesTheValue) {
  EXPECT_EQ(result("timescale 2"), "ok");
  // The values run from just above the limit to 1e300, which no float can hold. All are
  // well-formed numbers, so the answer is a refusal that names the range and the scale still in
  // force, not the usage text.
  for (const char* line : {"timescale 100.5", "timescale 1e9", "timescale 1e30", "timescale 1e300"})
    EXPECT_EQ(result(line), "error: refused: the time scale runs from 0 to 100, it stays 2") << line;
  EXPECT_FLOAT_EQ(engine.timeScale(), 2.0f);
  // The upper limit itself is allowed, and so is any tiny scale above zero, which is why waiting
  // needs the separate bound tested next.
  EXPECT_EQ(result("timescale 100"), "ok");
  EXPECT_EQ(result("timescale 1e-30"), "ok");
  EXPECT_EQ(console.errors(), 4);
}

// The time limit bounds the unscaled time stepped too, so a crawling time scale still ends.
TEST_F(ConsoleTest, TheTimeLimitBoundsRealTimeAtATinyTimeScale) {
  // A second console on the same engine, with its own frame length and limit: 1 s at 0.1 s a frame
  // leaves room for 10 frames.
  Console limited(engine, {.frameDt = 0.1f, .maxSeconds = 1.0});
  // At this scale a frame adds about 1e-31 s of game time, so a wait counted in game time alone
  // would in practice never end. The watchdog covers that case.
  eng::testing::Watchdog watchdog(60, "a wait at time scale 1e-30");
  limited.execute("timescale 1e-30");
  const std::string line = limited.execute("wait 1");
  EXPECT_NE(line.find("wait 1 -> stopped by the time limit after 10 frames"), std::string::npos) << line;
  EXPECT_TRUE(limited.limitReached());
  EXPECT_NEAR(limited.realClock(), 1.0, 1e-5);
}

TEST_F(ConsoleTest, FrameCommandsStopAtTheTimeLimit) {
  Console limited(engine, {.frameDt = 0.1f, .maxSeconds = 1.0});
  std::string line = limited.execute("wait 0.55");
  // Five frames reach only 0.5 s, short of 0.55, so the wait takes a sixth and ends at 0.6. A wait
  // rounds up to whole frames and never stops early unless the limit cuts it off.
  EXPECT_EQ(line, "[   0.600] wait 0.55 -> ok, 6 frames");
  EXPECT_FALSE(limited.limitReached());
  line = limited.execute("frames 10");
  // From 0.6 s only 4 of the 10 frames fit before the limit of 1 s. The answer gives the frames
  // really stepped, not those asked for.
  EXPECT_EQ(line, "[   1.000] frames 10 -> stopped by the time limit after 4 frames");
  EXPECT_TRUE(limited.limitReached());
  EXPECT_NEAR(limited.runClock(), 1.0, 1e-5);
}

TEST_F(ConsoleTest, LoadTakesEffectAtTheNextFrame) {
  EXPECT_EQ(result("load Other"), "ok, loads at the next frame");
  // Between the command and the next frame the old scene is still the current one, so a script has
  // to step a frame before it queries the new scene.
  EXPECT_EQ(result("scene"), "Test (Other loads at the next frame)");
  EXPECT_EQ(result("frames 1"), "ok, 1 frame");
  EXPECT_EQ(result("scene"), "Other");
  // The scenes are listed by name, not in the order they were registered, and a refused load
  // leaves the current scene in place.
  EXPECT_EQ(result("load Nowhere"), "error: no scene Nowhere (scenes: Other, Test)");
  EXPECT_EQ(result("scene"), "Other");
}

// The command only raises a flag; whoever runs the console has to read it and stop.
TEST_F(ConsoleTest, QuitAsksTheRunnerToStop) {
  EXPECT_FALSE(console.quitRequested());
  EXPECT_EQ(result("quit"), "ok");
  EXPECT_TRUE(console.quitRequested());
}

// The usage of a bare or unknown expect joins the usages of all registered forms in this order,
// and a form added later goes at the end. A new built-in form or a changed usage text has to be
// entered here too.
constexpr const char* kExpectUsage = "error: usage: expect scene NAME | key NAME VALUE | active OBJECT true|false | text OBJECT TEXT | near OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE | far OBJECT OTHER DISTANCE | ai NAME [not] TEXT | sound CLIP | no sound CLIP | log TEXT | no log TEXT | hp OP VALUE | look pitch|yaw OP VALUE | weapon SLOT";

TEST_F(ConsoleTest, ArgumentsThatDoNotFitGiveTheUsage) {
  // Numbers have to be finite and fit a float: nan and inf are turned down, and so is 1e39, as the
  // largest float is about 3.4e38. Negative times, scales and tolerances are malformed too. A
  // known form of expect with bad arguments answers with its own usage, an unknown form with the
  // whole list.
  const std::pair<const char*, const char*> cases[] = {
      {"wait", "error: usage: wait SECONDS"},
      {"wait soon", "error: usage: wait SECONDS"},
      {"wait -1", "error: usage: wait SECONDS"},
      {"wait nan", "error: usage: wait SECONDS"},
      {"frames 1.5", "error: usage: frames N"},
      {"timescale -1", "error: usage: timescale X"},
      {"load", "error: usage: load SCENE"},
      {"quit now", "error: usage: quit"},
      {"press", "error: usage: press BUTTON"},
      {"axis \"Joystick Move X\"", "error: usage: axis NAME VALUE"},
      {"axis \"Joystick Move X\" inf", "error: usage: axis NAME VALUE"},
      {"setkey OnlyName", "error: usage: setkey NAME VALUE"},
      {"position", "error: usage: position OBJECT"},
      {"expect active Title maybe", "error: usage: expect active OBJECT true|false"},
      {"expect colour Title red", kExpectUsage},
      {"expect", kExpectUsage},
      {"expect no colour x", kExpectUsage},
      {"expect text Title", "error: usage: expect text OBJECT TEXT"},
      {"expect near Mover Title -1", "error: usage: expect near OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE"},
      {"expect near Mover 1 2 x 1", "error: usage: expect near OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE"},
      {"expect near Mover 1 1e39 0 1", "error: usage: expect near OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE"},
      {"expect far Mover 1 2 3 4", "error: usage: expect far OBJECT OTHER DISTANCE"},
      {"expect ai Mover", "error: usage: expect ai NAME [not] TEXT"},
      {"expect ai Mover maybe idle", "error: usage: expect ai NAME [not] TEXT"},
      {"expect sound", "error: usage: expect sound CLIP"},
      {"expect no sound a b", "error: usage: expect no sound CLIP"},
      {"expect no log", "error: usage: expect no log TEXT"},
      {"expect hp ~ 5", "error: usage: expect hp OP VALUE"},
      {"expect hp < five", "error: usage: expect hp OP VALUE"},
      {"expect look roll < 5", "error: usage: expect look pitch|yaw OP VALUE"},
      {"expect look pitch 5", "error: usage: expect look pitch|yaw OP VALUE"},
      {"expect weapon 1.5", "error: usage: expect weapon SLOT"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  EXPECT_EQ(console.errors(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(console.checks(), 0);  // a malformed check is an error, not a check
  // The malformed wait and frames lines must not have stepped anything before they were turned
  // down.
  EXPECT_EQ(engine.time().frameCount, 0u);
}

// --- input -----------------------------------------------------------------------------------

TEST_F(ConsoleTest, InputCommandsReachTheGameAtTheNextFrame) {
  const InputWatcher& w = component<InputWatcher>("Counter");
  EXPECT_EQ(result("press \"Fire Mode\""), "ok");
  // The command only queues the input; the watcher sees it when a frame runs its update.
  EXPECT_EQ(w.downs, 0);
  result("frames 3");
  // A press is a whole tap: one down, one held frame and one up, all within the three frames, with
  // no release needed.
  EXPECT_EQ(w.downs, 1);
  EXPECT_EQ(w.heldFrames, 1);
  EXPECT_EQ(w.ups, 1);

  EXPECT_EQ(result("hold \"Fire Mode\""), "ok");
  result("frames 4");
  EXPECT_EQ(w.downs, 2);
  // 1 held frame from the press and 4 from the hold. The hold gives a single down, however many
  // frames it lasts.
  EXPECT_EQ(w.heldFrames, 5);
  EXPECT_EQ(result("release \"Fire Mode\""), "ok");
  result("frames 2");
  // The release takes effect in the first of the two frames, so neither adds to the held count.
  EXPECT_EQ(w.heldFrames, 5);
  EXPECT_EQ(w.ups, 2);

  EXPECT_EQ(result("axis \"Joystick Move X\" -0.75"), "ok");
  result("frames 1");
  EXPECT_FLOAT_EQ(w.lastAxis, -0.75f);

  EXPECT_EQ(result("press Teleport"), "error: no button Teleport");
  // Names are matched exactly, so the two blanks make this another button, and the message quotes
  // the name so that the blanks can be seen.
  EXPECT_EQ(result("hold \"Fire  Mode\""), "error: no button \"Fire  Mode\"");
  EXPECT_EQ(result("axis Wobble 1"), "error: no axis Wobble");
  EXPECT_FALSE(logs.containsWarning("Teleport"));  // checked before it reaches the kit
}

TEST_F(ConsoleTest, ClickPressesOnlyActiveInteractableButtons) {
  const Counter& counter = component<Counter>("Counter");
  const std::pair<const char*, const char*> cases[] = {
      {"click Play", "ok"},
      {"click Locked", "error: Locked is not interactable"},
      {"click Hidden", "error: Hidden is inactive"},
      {"click Title", "error: Title has no button"},
      {"click Nobody", "error: click: no object Nobody"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  // Only Play bumped the counter; Locked and Hidden carry the same call and were refused before it
  // was made.
  EXPECT_EQ(counter.bumps, 1);
}

// --- state -----------------------------------------------------------------------------------

TEST_F(ConsoleTest, KeysReadAndWriteIntegersAndStrings) {
  // A value becomes an integer key when the whole of it is a number that fits 32 bits, so 3x stays
  // a string. Reading shows the kind: integers appear bare and strings in quotes with their
  // escapes.
  const std::pair<const char*, const char*> cases[] = {
      {"key Coins", "(not set)"},
      {"setkey Coins 250", "ok, integer"},
      {"key Coins", "250"},
      {"setkey Coins -2147483648", "ok, integer"},
      {"key Coins", "-2147483648"},
      {"setkey Big 2147483648", "ok, string"},  // beyond 32 bits it cannot be an integer key
      {"key Big", "\"2147483648\""},
      {"setkey Name \"Jo \\\"Ace\\\" Lee\"", "ok, string"},
      {"key Name", "\"Jo \\\"Ace\\\" Lee\""},
      {"setkey Level 3x", "ok, string"},
      {"key Level", "\"3x\""},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would give a wider type.
  EXPECT_EQ(engine.settings().getInt("Coins"), -2147483647 - 1);
  // The quotes and backslashes of the transcript are only for display; the store holds the plain
  // text.
  EXPECT_EQ(engine.settings().getString("Name"), "Jo \"Ace\" Lee");
}

// A write that waits for another program's lock or cannot reach the disk says so.
TEST(ConsoleKeys, SetkeySaysWhenAWriteWaitsOrIsNotSaved) {
  namespace fs = std::filesystem;
  eng::log::setEcho(false);
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path dir = fs::path(::testing::TempDir()) / ("breachline-setkey-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    // The inner block ends the engine's life, and with it its use of the settings file, before the
    // folder is deleted.
    eng::Engine engine(eng::Engine::Options{.seed = 1, .dataDir = dir.string()});
    // Without a store on disk there would be no lock to wait for, and the rest of this part would
    // test nothing.
    ASSERT_TRUE(engine.settings().isPersistent());
    Console console(engine);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / eng::SettingsStore::kFileName).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock right away, where a plain BEGIN would put it off
    // until the first write. From here to the COMMIT no other connection can write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(console.execute("setkey Coins 250"),
              "[   0.000] setkey Coins 250 -> ok, integer, waiting: another program holds the file's lock");
    EXPECT_EQ(console.execute("setkey Name Ace"),
              "[   0.000] setkey Name Ace -> ok, string, waiting: another program holds the file's lock");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Stepping one frame gives the store the chance to write what was waiting, now that the lock
    // is free.
    console.execute("frames 1");
    EXPECT_FALSE(engine.settings().hasWaitingWrites());
    // One frame of 1/60 s shows as 0.017. The answer no longer speaks of waiting, and neither
    // earlier wait was counted as an error.
    EXPECT_EQ(console.execute("setkey Coins 300"), "[   0.017] setkey Coins 300 -> ok, integer");
    EXPECT_EQ(console.errors(), 0);
  }
  {
    // A plain file where the data folder should be: nothing reaches the disk.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A folder cannot be made below a plain file, whatever rights the user has, so this failure
    // does not depend on permissions. The temporary stream closes at the end of the statement,
    // before the engine starts.
    std::ofstream(dir / "blocker") << "x";
    eng::Engine engine(eng::Engine::Options{.seed = 1, .dataDir = (dir / "blocker" / "data").string()});
    Console console(engine);
    EXPECT_EQ(console.execute("setkey Coins 250"),
              "[   0.000] setkey Coins 250 -> error: not saved: the integer is kept for this session only");
    // The value lives on in memory, so the session can read it although the write was reported as
    // an error.
    EXPECT_EQ(console.execute("key Coins"), "[   0.000] key Coins -> 250");
    EXPECT_EQ(console.errors(), 1);
  }
  fs::remove_all(dir);
  eng::log::setEcho(true);
}

TEST_F(ConsoleTest, ObjectQueriesFindInactiveObjectsToo) {
  // Mover is switched off by the test while Hidden was built that way; both must still be found by
  // name.
  engine.find("Mover")->setActive(false);
  const std::pair<const char*, const char*> cases[] = {
      {"active Title", "true"},
      {"active Hidden", "false"},
      {"active Mover", "false"},
      {"active Ghost", "error: active: no object Ghost"},
      {"text Title", "\"Hello World\""},
      {"text Sign", "\"Exit\""},
      {"text Banner", "\"Mission\\nComplete\""},  // one transcript line even for a multi-line label
      {"text Hidden", "\"secret\""},
      {"text Mover", "error: Mover has no text"},
      {"text Ghost", "error: text: no object Ghost"},
      {"position Mover", "(1.000, 2.000, -3.500)"},
      {"position Title", "(0.000, 0.000, 0.000)"},
      {"position Ghost", "error: position: no object Ghost"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
}

// A path from a root object picks one of several objects of the same name; a bare name keeps
// meaning the first of its name.
TEST_F(ConsoleTest, PathsAddressOneOfSeveralObjectsOfTheSameName) {
  // Switching off the root is enough: Sign and Door below it keep their own flags, yet active
  // answers false and click refuses, because the state of the parents counts.
  engine.find("Right Wing")->setActive(false);
  // Room/Sign starts from any Room: the first one has no Sign, the second gives "Left room". The
  // empty part in Left Wing//Sign matches no object, so it is not skipped as if the slash were
  // single.
  const std::pair<const char*, const char*> cases[] = {
      {"text Sign", "\"Exit\""},                                // the first "Sign" made
      {"text \"Left Wing/Room/Sign\"", "\"Left room\""},
      {"text \"Right Wing/Room/Sign\"", "\"Right room\""},   // inactive ones too
      {"active \"Right Wing/Room/Sign\"", "false"},
      {"text Room/Sign", "\"Left room\""},                    // from any object of that name
      {"text \"Left Wing/Room/Door\"", "error: \"Left Wing/Room/Door\" has no text"},
      {"text \"Left Wing/Hall/Sign\"", "error: text: no object \"Left Wing/Hall/Sign\""},
      {"text \"Left Wing//Sign\"", "error: text: no object \"Left Wing//Sign\""},
      {"text \"Left Wing/Attic\"", "\"a name with a slash\""},  // no path fits: the whole name
      {"position \"Left Wing/Room\"", "(0.000, 0.000, 0.000)"},
      {"expect text \"Right Wing/Room/Sign\" \"Right room\"", "ok"},
      {"expect active \"Left Wing/Room/Door\" true", "ok"},
      {"click \"Left Wing/Room/Door\"", "ok"},
      {"click \"Right Wing/Room/Door\"", "error: \"Right Wing/Room/Door\" is inactive"},
      {"click \"Left Wing/Room/Nothing\"", "error: click: no object \"Left Wing/Room/Nothing\""},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  // The one bump comes from the left Door; the right one was refused as inactive.
  EXPECT_EQ(component<Counter>("Counter").bumps, 1);
}

TEST_F(ConsoleTest, SoundsAndLogReportWhatHappenedSinceTheLastCall) {
  eng::log::info("before the first call");
  EXPECT_EQ(result("sounds"), "Beep on Speaker");  // played on enable, as the scene loaded
  EXPECT_EQ(result("sounds"), "none");
  component<eng::AudioSource>("Speaker").play();
  component<eng::AudioSource>("Speaker").playOneShot(eng::AudioClip::make("Click Clack", 0.1f));
  EXPECT_EQ(result("sounds"), "Beep on Speaker, \"Click Clack\" on Speaker");

  // The log keeps its own mark, so the calls to sounds above did not use up this message.
  EXPECT_EQ(result("log"), "before the first call");
  EXPECT_EQ(result("log"), "none");
  eng::log::info("one");
  eng::log::warning("two");
  eng::log::error("three\nfour");
  // Warnings and errors carry their level and plain messages do not. The line break inside the
  // error is shown as \n to keep the answer on one line.
  EXPECT_EQ(result("log"), "one | warning: two | error: three\\nfour");
}

// --- checks ----------------------------------------------------------------------------------

TEST_F(ConsoleTest, ExpectationsPassOrSayWhatTheyFound) {
  engine.settings().setInt("Coins", 5);
  engine.settings().setString("Name", "Ace");
  // Integer keys are compared as numbers, so +5 equals 5, and strings letter by letter, so ace is
  // not Ace. A missing key is not taken for 0, nor a missing object for an inactive one. The text
  // must match as a whole: Hello does not pass for Hello World.
  const std::pair<const char*, const char*> cases[] = {
      {"expect scene Test", "ok"},
      {"expect key Coins 5", "ok"},
      {"expect key Coins +5", "ok"},
      {"expect key Coins 6", "FAILED: expected key Coins 6, found 5"},
      {"expect key Coins five", "FAILED: expected key Coins five, found 5"},
      {"expect key Name Ace", "ok"},
      {"expect key Name ace", "FAILED: expected key Name ace, found \"Ace\""},
      {"expect key Missing 0", "FAILED: expected key Missing 0, found (not set)"},
      {"expect active Title true", "ok"},
      {"expect active Hidden false", "ok"},
      {"expect active Hidden true", "FAILED: expected Hidden active true, found false"},
      {"expect active Ghost false", "FAILED: expected Ghost active false, found no such object"},
      {"expect text Title \"Hello World\"", "ok"},
      {"expect text Title Hello", "FAILED: expected Title text \"Hello\", found \"Hello World\""},
      {"expect text Mover x", "FAILED: expected Mover text \"x\", found no text on it"},
      {"expect text Ghost x", "FAILED: expected Ghost text \"x\", found no such object"},
  };
  int failed = 0;
  for (const auto& [line, want] : cases) {
    EXPECT_EQ(result(line), want) << line;
    // The expected number of failures is taken from the wanted answers, so a new row needs no
    // change to a total.
    failed += std::string_view(want).starts_with("FAILED");
  }
  EXPECT_EQ(console.checks(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(console.failedChecks(), failed);
  EXPECT_EQ(console.errors(), 0);
}

// Mover stands at (1, 2, -3.5), 4.153 m from Title at the origin.
TEST_F(ConsoleTest, NearAndFarCompareDistancesAndSayWhereThingsWere) {
  // From z -3.5 to z -3 is exactly 0.5, which passes at a tolerance of 0.5. The Sign in the wing
  // matches Title at tolerance 0 because neither was ever moved from the origin. A missing object
  // fails near and far alike, so far does not pass just because there is nothing close by.
  const std::pair<const char*, const char*> cases[] = {
      {"expect near Mover 1 2 -3.5 0", "ok"},
      {"expect near Mover 1 2 -3 0.5", "ok"},  // the tolerance itself is near enough
      {"expect near Mover 0 0 0 1",
       "FAILED: expected Mover within 1 m of (0.000, 0.000, 0.000), found (1.000, 2.000, -3.500), 4.153 m away"},
      {"expect near Mover Title 4.2", "ok"},
      {"expect near Mover Title 4",
       "FAILED: expected Mover within 4 m of Title, found 4.153 m apart, at (1.000, 2.000, -3.500) and (0.000, 0.000, 0.000)"},
      {"expect far Mover Title 4", "ok"},
      {"expect far Mover Title 4.5",
       "FAILED: expected Mover at least 4.5 m from Title, found 4.153 m apart, at (1.000, 2.000, -3.500) and (0.000, 0.000, 0.000)"},
      {"expect near \"Left Wing/Room/Sign\" Title 0", "ok"},  // paths work here too
      {"expect near Ghost Title 1", "FAILED: expected Ghost within 1 m of Title, found no object Ghost"},
      {"expect far Mover Ghost 1", "FAILED: expected Mover at least 1 m from Ghost, found no object Ghost"},
      {"expect near Ghost 0 0 0 1", "FAILED: expected Ghost within 1 m of (0.000, 0.000, 0.000), found no object Ghost"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  EXPECT_EQ(console.checks(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(console.errors(), 0);
}

// The checks of the player and of agents fail plainly in a scene without them.
TEST_F(ConsoleTest, PlayerAndAgentChecksSayWhatIsMissing) {
  const std::pair<const char*, const char*> cases[] = {
      {"expect ai Mover idle", "FAILED: expected Mover ai with idle, found no squad agent on it"},
      {"expect ai Ghost not inCover", "FAILED: expected Ghost ai without inCover, found no such object"},
      {"expect hp > 0", "FAILED: expected hp > 0, found no player in this scene"},
      {"expect look pitch <= 85", "FAILED: expected look pitch <= 85, found no player view in this scene"},
      {"expect weapon 18", "FAILED: expected weapon slot 18, found no weapons in this scene"},
      {"look", "error: no player view in this scene"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  // Five of the six lines are checks; the plain look command reports an error instead.
  EXPECT_EQ(console.failedChecks(), 5);
}

// A sound check looks at what started since the last `sounds` or sound check, and moves that
// mark on, as `sounds` does; a log check the same with `log`.
TEST_F(ConsoleTest, SoundAndLogChecksLookAtWhatHappenedSinceTheLastLook) {
  auto& speaker = component<eng::AudioSource>("Speaker");
  auto play = [&](const char* clip) { speaker.playOneShot(eng::AudioClip::make(clip, 0.1f)); };
  // Each step acts and then runs its lines, and the marks carry over to the next step, so the
  // order matters. In the first step the passing check for Chime uses up Beep, so the next check
  // finds none. Failing checks move the mark too. Sounds match by the start of the name, so Beep
  // also finds Beeper, while log text may stand anywhere in a message. At most ten sounds are
  // listed: 12 shots show as ten and 2 more.
  const std::pair<std::function<void()>, std::vector<std::pair<const char*, const char*>>> steps[] = {
      {[] {},  // Beep played as the scene loaded
       {{"expect no sound Chime", "ok"}, {"expect sound Beep", "FAILED: expected sound Beep, found none"}}},
      {[&] { play("Footstep Wood"); play("Footstep Metal"); },
       {{"expect sound Footstep", "ok"}, {"sounds", "none"}}},  // a name prefix; the mark moved on
      {[&] { play("Footstep Wood"); play("Footstep Metal"); },
       {{"expect sound \"Footstep Metal\"", "ok"}}},
      {[&] { play("Click Clack"); play("Beep"); },
       {{"expect sound Chime", "FAILED: expected sound Chime, found \"Click Clack\" on Speaker, Beep on Speaker"}}},
      {[&] { play("Beep"); play("Click Clack"); play("Beeper"); },
       {{"expect no sound Beep", "FAILED: expected no sound Beep, found Beep on Speaker, Beeper on Speaker"}}},
      {[&] { play("Beep"); },
       {{"sounds", "Beep on Speaker"}, {"expect no sound Beep", "ok"}}},
      {[&] { for (int i = 0; i < 12; ++i) play("Shot"); },
       {{"expect sound Chime",
         "FAILED: expected sound Chime, found Shot on Speaker, Shot on Speaker, Shot on Speaker, Shot on Speaker, "
         "Shot on Speaker, Shot on Speaker, Shot on Speaker, Shot on Speaker, Shot on Speaker, Shot on Speaker, and 2 more"}}},
      {[] { eng::log::info("patrol: saw the player"); },
       {{"expect log \"saw the player\"", "ok"}, {"expect log \"saw the player\"", "FAILED: expected log \"saw the player\", found none"}}},
      {[] { eng::log::info("one"); eng::log::warning("two\nlines"); },
       {{"expect log three", "FAILED: expected log three, found one | warning: two\\nlines"}}},
      {[] { eng::log::info("one"); eng::log::warning("two\nlines"); },
       {{"expect no log two", "FAILED: expected no log two, found warning: two\\nlines"}, {"log", "none"}}},
      {[] { eng::log::info("one"); },
       {{"log", "one"}, {"expect no log one", "ok"}}},
  };
  int failed = 0;
  for (const auto& [act, checks] : steps) {
    act();
    for (const auto& [line, want] : checks) {
      EXPECT_EQ(result(line), want) << line;
      failed += std::string_view(want).starts_with("FAILED");
    }
  }
  EXPECT_EQ(console.failedChecks(), failed);
  EXPECT_EQ(console.errors(), 0);
}

TEST_F(ConsoleTest, GameCodeAddsOrReplacesAFormOfExpect) {
  // The arguments begin after the form's own name: for "expect colour Title red" they are Title
  // and red, so a[1] is the colour. The usage text given here is what expectUsage prints and what
  // joins the general list.
  console.registerExpectation("colour", "OBJECT COLOUR", [](Console& c, Console::Args a) {
    if (a.size() != 2) return c.expectUsage("colour");
    return a[1] == "red" ? CommandResult::passed() : CommandResult::failed("expected red, found " + a[1]);
  });
  EXPECT_EQ(result("expect colour Title red"), "ok");
  EXPECT_EQ(result("expect colour Title blue"), "FAILED: expected red, found blue");
  EXPECT_EQ(result("expect colour Title"), "error: usage: expect colour OBJECT COLOUR");
  EXPECT_EQ(result("expect"), std::string(kExpectUsage) + " | colour OBJECT COLOUR");
  // Registering a name again replaces the built-in form: Elsewhere passes although the loaded
  // scene is Test.
  console.registerExpectation("scene", "ANY", [](Console&, Console::Args) { return CommandResult::passed(); });
  EXPECT_EQ(result("expect scene Elsewhere"), "ok");
  // Red, blue and the replaced scene form make three. The two usage errors are not counted as
  // checks.
  EXPECT_EQ(console.checks(), 3);
}

// --- cheats and the command registry ---------------------------------------------------------

TEST_F(ConsoleTest, CheatsSayWhatTheyDid) {
  const Probe& probe = component<Probe>("Mover");
  EXPECT_EQ(result("kill Mover"), "Damage 100000 sent, 1 receiver");
  // The answer counts receivers, so the probe is read as well to see that the full amount arrived.
  EXPECT_FLOAT_EQ(probe.damageTaken, 100000.0f);
  EXPECT_EQ(result("kill Title"), "error: Title has no damage receiver");
  EXPECT_EQ(result("kill Ghost"), "error: no object Ghost");
  engine.find("Mover")->setActive(false);
  EXPECT_EQ(result("kill Mover"), "error: Mover is inactive");
  // Still the damage of the first kill: the refusal for an inactive object comes before anything
  // is sent.
  EXPECT_FLOAT_EQ(probe.damageTaken, 100000.0f);
  EXPECT_EQ(result("god"), "error: no player in this scene, nothing changed");
  EXPECT_EQ(result("give 2"), "error: no weapons in this scene, nothing given");
  EXPECT_EQ(result("weapon"), "error: no weapons in this scene");
  EXPECT_EQ(result("hp"), "error: no player in this scene");
}

TEST_F(ConsoleTest, GameCodeReplacesACommand) {
  bool godMode = false;
  // The new handler takes the place of the built-in god, which would report an error in this scene
  // for want of a player. It holds a reference to the local flag, so it may be called only while
  // this test body runs.
  console.registerCommand("god", "", [&godMode](Console&, Console::Args) {
    godMode = !godMode;
    return CommandResult::ok(godMode ? "on" : "off");
  });
  EXPECT_EQ(result("god"), "on");
  EXPECT_EQ(result("god"), "off");
  EXPECT_TRUE(console.hasCommand("god"));
  const auto names = console.commandNames();
  // The names come back sorted, with the replaced command still among them.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* builtin : {"wait", "frames", "timescale", "load", "quit", "press", "hold", "release", "axis",
                              "click", "scene", "key", "setkey", "active", "text", "position", "sounds", "log",
                              "expect", "god", "kill", "give", "hp", "look", "help"})
    EXPECT_TRUE(console.hasCommand(builtin)) << builtin;
}

}  // namespace
}  // namespace app
