#pragma once
// The windowed run: the frame loop on real frame times (or the fixed frame rate for --frames
// and --screenshot), the console overlay wired to the same console as --script, the
// screenshot at the end.
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <string>

#include "app/options.h"

namespace eng {
class Engine;
class GameWindow;
}  // namespace eng

namespace app {

class Console;

// Opens the game's window over `engine`; null with the reason in `error` when it cannot.
// `runLine` runs a line typed in its console and gives the transcript line.
std::unique_ptr<eng::GameWindow> openGameWindow(const Options& options, eng::Engine& engine,
                                                std::function<std::string(std::string_view)> runLine,
                                                std::string& error);

struct WindowedRun {
  const char* reason = "window closed";
  std::uint64_t frames = 0;
  std::string error;  // a screenshot that could not be written
};
// Runs frames until the window closes, quit is asked for, or --frames / --max-seconds is reached.
WindowedRun runWindowed(const Options& options, eng::GameWindow& window, Console& console);

}  // namespace app
