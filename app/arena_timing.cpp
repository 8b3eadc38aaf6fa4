/*
 * Measures the mean wall-clock cost of one simulation step by playing a scripted match in an
 * engine of its own. Intro and warm-up frames run first, outside the clock, and describe turns the
 * outcome or the error into a line. In the browser build an exported function adds the bare figure
 * for the page. Log echo is off during the run and gets its earlier value back at the end.
 */
#include "app/arena_timing.h"

#include <algorithm>
#include <chrono>

#include "app/text.h"
#include "content/arena.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"

namespace app {

namespace {
constexpr float kDt = 1.0f / 60.0f;
constexpr int kIntroFrames = 300;  // the bots come in
constexpr int kMaxFrames = 100000;
}  // namespace

ArenaTiming timeArenaFrames(int warmup, int frames) {
  ArenaTiming t;
  // Rejected before the echo is touched, so this return has nothing to restore. A warm-up of zero
  // is allowed, but zero timed frames would divide by zero below.
  if (warmup < 0 || frames <= 0 || warmup > kMaxFrames || frames > kMaxFrames) {
    t.error = "frame counts out of range";
    return t;
  }
  const bool echo = eng::log::echo();
  eng::log::setEcho(false);
  {
    eng::Engine engine;  // in memory: the player's settings are not touched
    arena::registerArena(engine);
    // Set before the scene loads, so the value is already there when the scene's objects start.
    engine.settings().setInt(keys::TDM, 1);
    engine.loadSceneNow(scenes::TDM_Building_v2);
    auto* match = engine.findComponent<TDM_Controller>();
    if (!match) {
      t.error = "no match controller in the arena";
    } else {
      eng::ScriptedInput script(engine.input());
      for (int i = 0; i < kIntroFrames; ++i) engine.step(kDt);
      script.hold("Forward");
      script.hold("Fire");
      script.axis("Joystick Look X", 0.8f);
      auto oneFrame = [&] {
        if (match->timer < 10) match->timer = 120;  // the match never reaches its result
        engine.step(kDt);
      };
      for (int i = 0; i < warmup; ++i) oneFrame();
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now();
      for (int i = 0; i < frames; ++i) oneFrame();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      // Counted after the clock has been read, so the tag searches do not enter the figure. Each
      // table entry adds one if its tag is found.
      for (const arena::BotEntry& entry : arena::kBotTable) t.bots += engine.findWithTag(entry.tag) != nullptr;
      t.ok = true;
      t.frames = frames;
      // For example, 0.03 seconds over 600 frames gives 50 microseconds.
      t.microsPerFrame = seconds * 1e6 / frames;
    }
  }
  eng::log::setEcho(echo);
  return t;
}

std::string describe(const ArenaTiming& t) {
  if (!t.ok) return "arena simulation frame: not measured (" + t.error + ")";
  return "arena simulation frame: " + fixed(t.microsPerFrame, 1) + " us (" + std::to_string(t.frames) + " frames, " +
         std::to_string(t.bots) + " bots)";
}

}  // namespace app

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's benchmark (index.html?bench runs it instead of the game): the arena timing's line,
// and its figure in microseconds after a tab. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* breachline_arena_benchmark(int frames) {
  // Static, so that the returned pointer still refers to a living string after the return.
  static std::string result;
  // The warm-up matches the timed frames up to 600: 200 gives 200, 5000 gives 600. A count out of
  // range yields the error line and a figure of 0.
  const app::ArenaTiming t = app::timeArenaFrames(std::min(frames, 600), frames);
  result = app::describe(t) + "\t" + (t.ok ? app::fixed(t.microsPerFrame, 2) : std::string("0"));
  return result.c_str();
}
#endif
