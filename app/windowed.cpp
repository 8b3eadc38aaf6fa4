/*
 * Opens the window and drives its frames at one of two paces. A frame count or a screenshot
 * selects fixed steps of 1 / fps without waiting; otherwise each step is the measured time since
 * the last frame. Both functions work out the pace from the same two options, and those tests must
 * stay in agreement. The screenshot is taken after the loop, while the caller's window still
 * exists.
 */
#include "app/windowed.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "app/console.h"
#include "app/key_bindings.h"
#include "build_config.h"
#include "platform/core/engine.h"
#include "platform/services/device.h"
#include "platform/window/window.h"

namespace app {

namespace {
// Without vsync a frame is never shorter than this, so an idle menu does not spin a core.
constexpr double kMinFrameSeconds = 1.0 / 240.0;
}  // namespace

std::unique_ptr<eng::GameWindow> openGameWindow(const Options& options, eng::Engine& engine,
                                                std::function<std::string(std::string_view)> runLine,
                                                std::string& error) {
  eng::WindowOptions w;
  w.title = eng::build::kProductName;
  w.width = options.width;
  w.height = options.height;
  // Fixed-rate runs (screenshots, benchmarks) neither wait for the display nor make sound.
  const bool fixedRate = options.frames > 0 || !options.screenshot.empty();
  w.vsync = !fixedRate;
  w.audio = !fixedRate;
  w.bindings = keyBindingTable();
  w.runCommand = std::move(runLine);
  return eng::GameWindow::open(engine, w, error);
}

WindowedRun runWindowed(const Options& options, eng::GameWindow& window, Console& console) {
  using Clock = std::chrono::steady_clock;
  WindowedRun run;
  // Zero means no limit. A screenshot alone gives 1 frame; with --frames 30 it gives 30.
  const int limit = options.frames > 0 ? options.frames : (!options.screenshot.empty() ? 1 : 0);
  const bool fixedRate = limit > 0;
  const float fixedDt = 1.0f / static_cast<float>(options.fps);
  // A reference, so time.time below follows the engine's clock as frames advance it.
  const eng::Time& time = console.engine().time();
  const double start = time.time;
  auto last = Clock::now();
  while (window.processEvents()) {
    if (console.quitRequested()) {
      run.reason = "quit";
      break;
    }
    // Summed frame times can end a hair under the limit; the small tolerance keeps that from
    // costing an extra frame.
    if (options.maxSeconds && time.time - start >= *options.maxSeconds - 1e-6) {
      run.reason = "time limit";
      break;
    }
    float dt = fixedDt;
    if (!fixedRate) {
      auto now = Clock::now();
      double seconds = std::chrono::duration<double>(now - last).count();
      if (seconds < kMinFrameSeconds) {
        // If 1 ms has passed, this sleeps for about 3.2 ms to reach 1/240 s. The time is measured
        // again because a sleep may overrun.
        std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameSeconds - seconds));
        now = Clock::now();
        seconds = std::chrono::duration<double>(now - last).count();
      }
      last = now;
      dt = static_cast<float>(seconds);  // the engine clamps long frames to its maximum
    }
    window.frame(dt);
    ++run.frames;
    if (fixedRate && run.frames >= static_cast<std::uint64_t>(limit)) {
      run.reason = "frames done";
      break;
    }
  }
  // A quit during the last frame would otherwise be reported as "frames done" or "window closed".
  if (console.quitRequested() || console.engine().device().quitRequested()) run.reason = "quit";
  if (!options.screenshot.empty()) {
    std::string error;
    // A failure does not change the reason; run prints the error and turns it into the exit
    // status.
    if (!window.saveScreenshot(options.screenshot, error)) run.error = "cannot write the screenshot: " + error;
  }
  return run;
}

}  // namespace app
