// Choosing between a window and headless: the options, and what happens without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

namespace app {
namespace {

// Takes the display away for one test, whatever the machine has.
class NoDisplay {
 public:
  // Each value is copied into a std::string before unsetenv, since the pointer getenv returns may
  // not survive a change to the environment. An unset variable is kept as nullopt, which stays
  // distinct from one set to an empty string.
  NoDisplay() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  // Puts back only what was set before, so a variable that was absent stays absent. Being a
  // destructor, it also runs when a failed ASSERT leaves the test early.
  ~NoDisplay() {
    for (std::size_t i = 0; i < saved_.size(); ++i)
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // Runs parallel to kNames: entry i holds the old value of kNames[i].
  std::vector<std::optional<std::string>> saved_;
};

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command line inside the test process with empty standard input, and returns only once
// it has finished.
Outcome run(std::vector<std::string_view> args) {
  std::ostringstream out, err;
  std::istringstream in;
  const int status = runCommandLine(args, out, err, in);
  return {status, out.str(), err.str()};
}

TEST(WindowedOptions, ParseAndRefuseWhatCannotWork) {
  const std::vector<std::string_view> ok = {"--windowed", "--screenshot", "a.png", "--frames", "12", "--size", "640x360"};
  const ParsedOptions p = parseOptions(ok);
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_TRUE(p.options.windowed);
  EXPECT_EQ(p.options.screenshot, "a.png");
  EXPECT_EQ(p.options.frames, 12);
  EXPECT_EQ(p.options.width, 640);
  EXPECT_EQ(p.options.height, 360);
  EXPECT_TRUE(p.options.wantsWindow());
  EXPECT_TRUE(parseOptions(std::vector<std::string_view>{"--script", "s.txt"}).options.wantsWindow() == false)
      << "a script runs headless";
  EXPECT_TRUE(parseOptions(std::vector<std::string_view>{"--script", "s.txt", "--screenshot", "a.png"}).options.wantsWindow())
      << "... unless it sets up a screenshot";

  // Each message is matched as a substring of the error. Every row needs at least one argument,
  // because args[0] labels a failure.
  const std::pair<std::vector<std::string_view>, const char*> bad[] = {
      {{"--headless", "--windowed"}, "--windowed needs a window, but --headless was given"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window"},
      {{"--script", "s.txt", "--windowed"}, "--script runs headless"},
      {{"--headless", "--frames", "3"}, "--frames counts windowed frames"},
      {{"--frames", "0"}, "--frames needs a whole number from 1"},
      {{"--size", "640"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT"},
      {{"--screenshot="}, "--screenshot needs a file name"},
  };
  for (const auto& [args, message] : bad) {
    const ParsedOptions r = parseOptions(args);
    EXPECT_NE(r.error.find(message), std::string::npos) << args[0] << ": " << r.error;
  }
}

TEST(WindowedRun, WithoutADisplayWindowedFailsAndThePlainRunFallsBackHeadless) {
  // Must outlive every run below, as the environment belongs to the whole process.
  NoDisplay none;
  const std::string dir = ::testing::TempDir() + "bl-nodisplay";
  const Outcome must = run({"--windowed", "--data-dir", dir, "--quiet"});
  EXPECT_EQ(must.status, kExitUsage);
  EXPECT_NE(must.err.find("cannot open a window (DISPLAY is not set)"), std::string::npos) << must.err;
  EXPECT_EQ(must.out, "");

  // Asking for a screenshot is enough to require a window, so this fails without --windowed too.
  // The temporary path string lives until the full expression ends, which keeps its string_view
  // valid during the call.
  const Outcome shot = run({"--screenshot", dir + "/x.png", "--data-dir", dir, "--quiet"});
  EXPECT_EQ(shot.status, kExitUsage);

  // This run does start, so it is given a time limit to end it.
  const Outcome plain = run({"--max-seconds", "0.1", "--data-dir", dir});
  EXPECT_EQ(plain.status, kExitOk);
  EXPECT_NE(plain.err.find("no display (DISPLAY is not set); running headless\n"), std::string::npos) << plain.err;
  EXPECT_NE(plain.out.find("60 fps"), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace app
