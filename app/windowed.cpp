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

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <malloc.h>
#endif

namespace app {

namespace {
// Without vsync a frame is never shorter than this, so an idle menu does not spin a core.
constexpr double kMinFrameSeconds = 1.0 / 240.0;

#ifdef __EMSCRIPTEN__
// The page's console: the window's command line, kept for breachline_console below.
std::function<std::string(std::string_view)> gPageConsole;
std::string gPageConsoleResult;

// The browser calls for every frame (its animation frames); a frame never blocks the page.
struct PageLoop {
  eng::GameWindow* window = nullptr;
  Console* console = nullptr;
  double last = 0;  // milliseconds
  bool drawn = false;
};
PageLoop gPageLoop;

void pageFrame() {
  PageLoop& loop = gPageLoop;
  if (!loop.window->processEvents() || loop.console->quitRequested()) {
    // The game quit (the main menu's exit): its quit hook runs as on the desktop, and the page
    // keeps its last frame.
    emscripten_cancel_main_loop();
    loop.console->engine().quit();
    EM_ASM({ if (Module.breachlineQuit) Module.breachlineQuit(); });
    return;
  }
  const double now = emscripten_get_now();
  const double seconds = loop.last > 0 ? (now - loop.last) / 1000.0 : 1.0 / 60.0;
  loop.last = now;
  loop.window->frame(static_cast<float>(seconds));  // the engine clamps long frames
  if (!loop.drawn) {
    loop.drawn = true;
    EM_ASM({ window.breachlineReady = true; });
  }
}
#endif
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
#ifdef __EMSCRIPTEN__
  gPageConsole = runLine;
#endif
  w.runCommand = std::move(runLine);
  return eng::GameWindow::open(engine, w, error);
}

WindowedRun runWindowed(const Options& options, eng::GameWindow& window, Console& console) {
#ifdef __EMSCRIPTEN__
  // The browser drives the frames; this never returns, and the caller's frame (the engine, the
  // console, the window) stays as it is for the life of the page: the set-up call leaves by a
  // JavaScript throw that nothing catches on the way, so the stack pointer stays below it. (A
  // build with C++ exception catching would restore the stack in its call wrappers on the way
  // out and free that frame: the web build does not catch exceptions.)
  (void)options;
  gPageLoop = PageLoop{&window, &console};
  emscripten_set_main_loop(pageFrame, 0, 1);
  return {};
#else
  using Clock = std::chrono::steady_clock;
  WindowedRun run;
  const int limit = options.frames > 0 ? options.frames : (!options.screenshot.empty() ? 1 : 0);
  const bool fixedRate = limit > 0;
  const float fixedDt = 1.0f / static_cast<float>(options.fps);
  const eng::Time& time = console.engine().time();
  const double start = time.time;
  auto last = Clock::now();
  while (window.processEvents()) {
    if (console.quitRequested()) {
      run.reason = "quit";
      break;
    }
    if (options.maxSeconds && time.time - start >= *options.maxSeconds - 1e-6) {
      run.reason = "time limit";
      break;
    }
    float dt = fixedDt;
    if (!fixedRate) {
      auto now = Clock::now();
      double seconds = std::chrono::duration<double>(now - last).count();
      if (seconds < kMinFrameSeconds) {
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
  if (console.quitRequested() || console.engine().device().quitRequested()) run.reason = "quit";
  if (!options.screenshot.empty()) {
    std::string error;
    if (!window.saveScreenshot(options.screenshot, error)) run.error = "cannot write the screenshot: " + error;
  }
  return run;
#endif
}

}  // namespace app

#ifdef __EMSCRIPTEN__
// The page's console for scripts and tests in the browser:
//   Module.ccall('breachline_console', 'string', ['string'], [line])
// runs one line of the console's language and returns its transcript line. The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* breachline_console(const char* line) {
  app::gPageConsoleResult = app::gPageConsole && line ? app::gPageConsole(line) : std::string();
  return app::gPageConsoleResult.c_str();
}

// The heap the allocator has taken from the page's fixed memory (it never gives it back), and
// what of it is in use, in bytes: for the browser test's check that a long match does not grow.
extern "C" EMSCRIPTEN_KEEPALIVE double breachline_heap_bytes(int inUse) {
  const struct mallinfo m = mallinfo();
  return static_cast<double>(inUse ? m.uordblks : m.arena);
}
#endif
