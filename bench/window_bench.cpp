// Drawing the mission scene "Building_v2" and the arena "TDM_Building_v2" in a fight through the windowed backend, with Mesa's software
// renderer under Xvfb: run it as scripts/with-display.sh build/bench/bench_window_bench.
// Reports frames per second, OpenGL draw calls per frame (the 3D view's and the total with the
// UI), primitives drawn, heap allocations per frame in the steady state, the CPU time the whole
// process spent per frame (every thread of the software renderer: on a shared machine the
// frames per second follow the load, this follows the work), and the largest particle's share
// of the view.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "content/scenes.h"
#include "core/settings_keys.h"
#include "player/fps_player.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "platform/window/window.h"

namespace {

struct Session {
  eng::Engine engine;
  std::unique_ptr<eng::GameWindow> window;
  std::string error;

  explicit Session(const char* scene, int warmUpFrames = 180, int mission = -1) {
    eng::log::setEcho(false);
    registerAllScenes(engine);
    if (mission >= 0) engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(scene);
    eng::WindowOptions o;
    o.vsync = false;
    o.audio = false;
    o.resizable = false;
    window = eng::GameWindow::open(engine, o, error);
    if (!window) return;
    // Past the mission's set-up screen (the arena's intro), and every buffer at its steady size.
    for (int i = 0; i < warmUpFrames; ++i) {
      window->processEvents();
      window->frame(1.0f / 60.0f);
    }
  }
};

// CPU seconds of every thread of the process.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void report(benchmark::State& state, const Session& s, long long frames, long long allocations, double cpuSeconds) {
  const eng::FrameStats& st = s.window->stats();
  state.counters["cpu_ms_per_frame"] = frames ? cpuSeconds * 1000 / static_cast<double>(frames) : 0.0;
  state.counters["largest_particle"] = st.largestParticle;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["scene_draw_calls"] = st.sceneDrawCalls;
  state.counters["instances"] = st.instances;
  state.counters["ui_items"] = st.uiItems;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

// Drawing only: the view, the UI and presenting, for a scene that stands still.
void BM_DrawBuildingV2(benchmark::State& state) {
  Session s("Building_v2");
  if (!s.window) {
    state.SkipWithError(("no window: " + s.error + " (run under scripts/with-display.sh)").c_str());
    return;
  }
  const long long before = bench::allocations();
  const double cpu = processSeconds();
  long long frames = 0;
  for (auto _ : state) {
    s.window->processEvents();
    s.window->draw();
    ++frames;
  }
  report(state, s, frames, bench::allocations() - before, processSeconds() - cpu);
}
BENCHMARK(BM_DrawBuildingV2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame: events, the engine's step with the game running, then drawing.
void wholeFrames(benchmark::State& state, Session& s) {
  if (!s.window) {
    state.SkipWithError(("no window: " + s.error + " (run under scripts/with-display.sh)").c_str());
    return;
  }
  const long long before = bench::allocations();
  const double cpu = processSeconds();
  long long frames = 0;
  for (auto _ : state) {
    s.window->processEvents();
    s.window->frame(1.0f / 60.0f);
    ++frames;
  }
  report(state, s, frames, bench::allocations() - before, processSeconds() - cpu);
}

void BM_FrameBuildingV2(benchmark::State& state) {
  Session s("Building_v2");
  wholeFrames(state, s);
}
BENCHMARK(BM_FrameBuildingV2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mission 19, the busiest: past its briefing, twenty soldiers firing at the player, who does not
// fall (he is made invulnerable), from 3 s into the fight.
void BM_FrameMission19Fight(benchmark::State& state) {
  Session s("Building_v2", 480, 18);
  if (s.window) {
    if (auto* player = s.engine.findComponent<FPSPlayer>()) player->invulnerable = true;
    s.window->injectKey("Return", true);
    s.window->processEvents();
    s.window->frame(1.0f / 60.0f);
    s.window->injectKey("Return", false);
    for (int i = 0; i < 180; ++i) {
      s.window->processEvents();
      s.window->frame(1.0f / 60.0f);
    }
  }
  wholeFrames(state, s);
}
BENCHMARK(BM_FrameMission19Fight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arena once its bots are in and fighting: figures, shots, effects and the bots' bars.
void BM_FrameArenaFight(benchmark::State& state) {
  Session s("TDM_Building_v2", 900);
  wholeFrames(state, s);
}
BENCHMARK(BM_FrameArenaFight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
