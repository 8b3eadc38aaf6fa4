#include "app/runner.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <optional>
#include <string_view>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay_run.h"
#include "app/console.h"
#include "app/widget_command.h"
#include "app/windowed.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "content/scenes.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "platform/window/window.h"

namespace app {

namespace {

constexpr const char* kProgram = "breachline";
// The rifle a fresh install starts with, drawn in an autoplayed mission.
constexpr int kStartingRifleSlot = 18;
// The engine log of a windowed run, in the data directory.
constexpr const char* kLogFile = "engine.log";

// Hands back the status so that a caller can report and leave in one return statement.
int usageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
  return kExitUsage;
}

// The seed when none is given: different per run, and shown in the transcript to repeat it.
std::uint64_t clockSeed() {
  // Mixes two clocks, so the value does not hang on either alone. The multiplication is unsigned
  // and may wrap; with an odd factor it maps different tick values to different results while
  // spreading their low bits upwards.
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
  std::random_device device;
  return (static_cast<std::uint64_t>(ticks) * 0x9E3779B97F4A7C15ull) ^ device();
}

// Restores the log echo on every way out, since tests run the runner in-process.
struct EchoGuard {
  bool previous = eng::log::echo();
  eng::LogLevel previousLevel = eng::log::echoLevel();
  bool toFile = false;
  explicit EchoGuard(bool echo) { eng::log::setEcho(echo); }
  ~EchoGuard() {
    eng::log::setEcho(previous);
    eng::log::setEchoLevel(previousLevel);
    if (toFile) eng::log::setFile("");
  }
  // A player's terminal shows warnings and errors only; the whole log goes to a file in the
  // data directory (and stays on the console's `log`).
  void quietTerminal(const std::string& dataDir) {
    eng::log::setEchoLevel(eng::LogLevel::Warning);
    if (dataDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    toFile = eng::log::setFile((std::filesystem::path(dataDir) / kLogFile).string());
  }
};

std::string scenesOf(const eng::Engine& engine) {
  std::string out;
  for (const auto& n : engine.sceneNames()) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

}  // namespace

Content gameContent() { return Content{registerAllScenes, firstScene()}; }

int run(const Options& options, std::ostream& out, std::ostream& err, std::istream& in,
        const Content& content) {
  // Open the script first: an unreadable file ends the run before anything is built.
  std::ifstream file;
  std::istream* script = nullptr;
  if (options.script == "-") {
    script = &in;
  } else if (!options.script.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.script, ec)) file.open(options.script);
    if (!file.is_open() || !file) return usageError(err, "cannot read script " + quotedArgument(options.script));
    script = &file;
  }

  EchoGuard echo(!options.quiet);

  const std::size_t logStart = eng::log::lineCount();
  eng::Engine::Options engineOptions;
  engineOptions.seed = options.seed ? *options.seed : clockSeed();
  // An autoplayed mission keeps its settings in memory unless told otherwise: runs side by side
  // must not share a store.
  engineOptions.dataDir = !options.dataDir.empty()  ? options.dataDir
                          : !options.autoplay.empty() ? std::string()
                                                      : eng::SettingsStore::defaultDataDir().string();
  eng::Engine engine(engineOptions);
  if (content.registerScenes) content.registerScenes(engine);

  if (!options.autoplay.empty()) {
    // The mission as the level list opens it, with the rifle a fresh install starts with.
    engine.settings().setInt(keys::SelectedGunIndex, kStartingRifleSlot);
    engine.settings().setInt(keys::Level, options.mission);
  }
  const std::string scene = !options.autoplay.empty() ? scenes::Building_v2
                            : !options.scene.empty() ? options.scene
                            : content.firstScene   ? content.firstScene
                                                   : "";
  if (scene.empty() || !engine.hasScene(scene))
    return usageError(err, "no scene " + quotedArgument(scene) + " (scenes: " + scenesOf(engine) + ")");

  // A window when one is wanted and can be had; otherwise headless, or a failure for
  // --windowed and --screenshot. Lines typed in the window's console run on the same console
  // as a script would.
  std::optional<Console> consoleStore;
  std::unique_ptr<eng::GameWindow> window;
  if (options.wantsWindow()) {
    std::string why;
    auto runLine = [&consoleStore, &out](std::string_view line) {
      if (!consoleStore) return std::string();
      std::string result = consoleStore->execute(line);
      if (!result.empty()) out << result << std::endl;
      return result;
    };
    window = openGameWindow(options, engine, runLine, why);
    if (!window && options.needsWindow()) {
      err << kProgram << ": cannot open a window (" << why << ")\n";
      return kExitUsage;
    }
    if (!window && !options.quiet) err << kProgram << ": no display (" << why << "); running headless\n";
    if (window) echo.quietTerminal(engineOptions.dataDir);
  }

  Console::Options consoleOptions;
  consoleOptions.frameDt = 1.0f / static_cast<float>(options.fps);
  if (options.maxSeconds)
    consoleOptions.maxSeconds = *options.maxSeconds;
  else if (window)
    ;  // a window runs until it is closed
  else if (options.frames > 0)
    consoleOptions.maxSeconds = options.frames * static_cast<double>(consoleOptions.frameDt);
  else if (!options.autoplay.empty())
    ;  // the autoplayer stops on the mission's result or its own limit
  else if (!script)
    consoleOptions.maxSeconds = kDemoSeconds;
  Console& console = consoleStore.emplace(engine, consoleOptions);
  console.setLogCursor(logStart);
  // Widgets lay out at the window's drawable size, or headless at the size one would have.
  if (eng::GameWindow* w = window.get())
    registerWidgetCommand(console, [w] { return std::pair{w->width(), w->height()}; });
  else
    registerWidgetCommand(console, [w = options.width, h = options.height] { return std::pair{w, h}; });

  engine.loadSceneNow(scene);
  out << console.format("start", CommandResult::ok("scene " + quoteWord(scene) + ", seed " +
                                                   std::to_string(engineOptions.seed) + ", " +
                                                   (window ? "windowed" : std::to_string(options.fps) + " fps")))
      << std::endl;

  const char* reason = "time limit";
  std::string scriptError;
  std::uint64_t windowFrames = 0;
  std::string windowError;
  // The script's lines, until its end, a quit or the time limit; a windowed run (a screenshot)
  // draws its frames after them.
  auto runScript = [&] {
    reason = "end of script";
    std::string line;
    std::size_t lines = 0;
    while (std::getline(*script, line)) {
      ++lines;
      std::string result = console.execute(line);
      if (!result.empty()) out << result << std::endl;
      // The quit command, or the game quitting (the main menu's exit).
      if (console.quitRequested() || engine.device().quitRequested()) {
        reason = "quit";
        break;
      }
      if (console.limitReached()) {
        reason = "time limit";
        break;
      }
    }
    // A read that failed (an I/O error, or memory running out on a huge line) is not the end of
    // the script: what follows was never run.
    if (script->bad()) {
      reason = "script read error";
      scriptError = "cannot read script " + quotedArgument(options.script) + " beyond line " + std::to_string(lines);
    }
  };
  if (window) {
    if (script) runScript();
    if (!script || (scriptError.empty() && std::string_view(reason) == "end of script")) {
      WindowedRun w = runWindowed(options, *window, console);
      reason = w.reason;
      windowFrames = w.frames;
      windowError = std::move(w.error);
    }
  } else if (script) {
    runScript();
  } else if (!options.autoplay.empty()) {
    AutoplayRun a;
    a.style = *autoplay::styleNamed(options.autoplay);
    a.mission = options.mission;
    a.seed = engineOptions.seed;
    runAutoplay(a, engine, console, out);
    reason = "autoplay";
  } else {
    while (!engine.device().quitRequested() && console.stepFrame()) {
    }
    if (engine.device().quitRequested()) reason = "quit";
  }
  engine.quit();  // the application-quit hook, as when a player leaves the game

  window.reset();
  if (!windowError.empty()) err << kProgram << ": " << windowError << "\n";
  if (!scriptError.empty()) err << kProgram << ": " << scriptError << "\n";
  const int status = !windowError.empty() || !scriptError.empty() ? kExitUsage
                     : console.failedChecks() > 0 ? kExitChecksFailed
                                                  : kExitOk;
  std::string summary = "exit " + std::to_string(status) + " (" + reason + "): ";
  summary += std::to_string(console.checks() - console.failedChecks()) + " of " +
             std::to_string(console.checks()) + " checks passed, ";
  summary += std::to_string(console.errors()) + (console.errors() == 1 ? " error, " : " errors, ");
  summary += std::to_string(console.framesStepped() + windowFrames) + " frames";
  out << console.format("end", CommandResult::ok(summary)) << std::endl;
  return status;
}

int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                   std::istream& in, const Content& content) {
  ParsedOptions parsed = parseOptions(args);
  // Errors come before help, so "--help" next to an unknown option prints the error and returns
  // kExitUsage.
  if (!parsed.ok()) return usageError(err, parsed.error);
  if (parsed.options.help) {
    out << helpText();
    return kExitOk;
  }
  return run(parsed.options, out, err, in, content);
}

int runMain(int argc, char** argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to leave out the program name. The views point into argv, which outlives the run.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return runCommandLine(args, std::cout, std::cerr, std::cin);
}

}  // namespace app
