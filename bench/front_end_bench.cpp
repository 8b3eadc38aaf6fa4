// The menu scenes' steady frame: the main menu, the level list, the store and the mode
// selection's carousel, each with its coin counters, highlights and easing. Reports time per
// frame and heap allocations per frame once the scene has settled (nothing on screen changes).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "content/scenes.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"

using bench::gAllocations;

namespace {

void frontEndFrame(benchmark::State& state, const char* scene) {
  eng::log::setEcho(false);
  eng::Engine engine;
  registerAllScenes(engine);
  eng::SettingsStore& store = engine.settings();
  store.setInt(keys::GiveVal, 1);
  store.setInt(keys::AssaultMissions, 1);
  store.setInt(keys::LevelInfo1, 7);
  store.setInt(keys::GameCurrency, 4200);
  engine.loadSceneNow(scene);
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 240; ++i) engine.step(dt);  // set-ups, the first ads, the carousel's easing

  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.step(dt);
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  state.counters["objects"] = double(engine.objectCount());
}

BENCHMARK_CAPTURE(frontEndFrame, MainMenu, scenes::MainMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frontEndFrame, LevelSelection, scenes::LevelSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frontEndFrame, GunSelection, scenes::GunSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frontEndFrame, ModeSelection, scenes::ModeSelection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
