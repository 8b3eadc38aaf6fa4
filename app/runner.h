#pragma once
// The headless runner: builds the engine, loads the first scene and runs a console script
// (or the plain frame loop up to the time limit), writing the transcript to `out`.
#include <functional>
#include <iosfwd>
#include <span>
#include <string_view>

#include "app/options.h"

namespace eng {
class Engine;
}

namespace app {

enum ExitStatus { kExitOk = 0, kExitChecksFailed = 1, kExitUsage = 2 };

struct Content {
  std::function<void(eng::Engine&)> registerScenes;
  const char* firstScene = nullptr;
};
// The game's scenes (content/scenes.h).
Content gameContent();

// Runs with parsed options; `in` serves --script -. Returns the exit status.
int run(const Options& options, std::ostream& out, std::ostream& err, std::istream& in,
        const Content& content = gameContent());

// Parses the arguments after the program name, then runs (or prints help or the error).
int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                   std::istream& in, const Content& content = gameContent());

// The executable's entry point.
int runMain(int argc, char** argv);

}  // namespace app
