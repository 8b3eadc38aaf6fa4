#pragma once
// Command-line options of the game executable.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct Options {
  bool help = false;
  bool headless = false;  // never open a window
  bool windowed = false;  // a window or nothing: fail when none can be opened
  bool quiet = false;     // engine log lines are not echoed to stderr
  std::string scene;      // empty: the game's first scene
  std::string script;     // empty: no script; "-": standard input
  std::optional<std::uint64_t> seed;  // unset: a seed from the clock
  int fps = 60;           // fixed frame rate of the headless loop
  std::string dataDir;    // empty: the user's data directory
  std::optional<double> maxSeconds;   // unset: no limit with a script, kDemoSeconds without
                                      // (headless only: a window stays open until closed)
  std::string screenshot;  // windowed: after the frames, write the last one as a PNG here
  int frames = 0;          // windowed: stop after this many frames at the fixed frame rate (0: no limit)
  std::string autoplay;    // a style of the autoplayer (idle, spray, player): plays a story mission
  int mission = 0;         // the story mission the autoplayer plays, from 0
  bool missionGiven = false;
  int width = 1280;        // window size in pixels
  int height = 720;
  // Whether this run asks for a window (it may still fall back to headless unless `windowed`).
  // A script runs headless, unless it sets up a screenshot.
  bool wantsWindow() const { return !headless && autoplay.empty() && (script.empty() || !screenshot.empty()); }
  // Whether it must have one.
  bool needsWindow() const { return windowed || !screenshot.empty(); }
};

// How long a run without a script lasts unless --max-seconds says otherwise.
inline constexpr double kDemoSeconds = 5.0;
inline constexpr int kMaxFps = 1000;
inline constexpr int kMaxFrames = 1000000;
inline constexpr int kMinWindowSide = 64, kMaxWindowSide = 8192;

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the arguments were understood
  bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Accepts "--name value" and "--name=value".
ParsedOptions parseOptions(std::span<const std::string_view> args);

// An argument as an error shows it, in single quotes with control bytes as \xNN, so that an
// odd argument can neither break the one-line message nor send escape sequences to the terminal.
std::string quotedArgument(std::string_view s);

// The --help text, ending in a newline.
std::string helpText();

}  // namespace app
