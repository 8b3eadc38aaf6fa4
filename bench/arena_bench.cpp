// The arena's whole frame during a match: the match controller, the seven squad soldiers with
// their spawner groups (noticing, choosing targets, seeking cover over the navigation mesh,
// animating), the player walking in circles and firing, the physics step and the rest of the
// engine frame. Reports time per frame, heap allocations per frame in the steady state and the
// kills per minute of play (each brings a bot back as a fresh copy).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "content/arena.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"

namespace {

void BM_ArenaFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  arena::registerArena(engine);
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  auto* match = engine.findComponent<TDM_Controller>();
  if (!match) {
    state.SkipWithError("no match controller");
    return;
  }
  eng::ScriptedInput script(engine.input());
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 300; ++i) engine.step(dt);  // the intro; the bots come in
  script.hold("Forward");
  script.hold("Fire");
  script.axis("Joystick Look X", 0.8f);
  auto oneFrame = [&] {
    // The clock is held in play: the match never reaches its result.
    if (match->timer < 10) match->timer = 120;
    engine.step(dt);
  };
  for (int i = 0; i < 600; ++i) oneFrame();

  int bots = 0;
  for (const arena::BotEntry& entry : arena::kBotTable) bots += engine.findWithTag(entry.tag) != nullptr;
  if (bots != arena::kBots) state.SkipWithError("the bots are not all in");
  const GameManager& gm = GameManager::Instance();
  const int killsBefore = gm.PlayerKillCount + gm.EnemyKillCount;
  bench::traceFromHere();
  const long long before = bench::allocations();
  long long frames = 0;
  long long allocatingFrames = 0;
  for (auto _ : state) {
    const long long at = bench::allocations();
    oneFrame();
    allocatingFrames += bench::allocations() != at ? 1 : 0;
    ++frames;
  }
  bench::traceStop();
  const long long allocations = bench::allocations() - before;
  state.counters["allocating_frames_per_min"] = frames ? double(allocatingFrames) * 3600.0 / double(frames) : 0.0;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
  // Each kill brings a bot back through its spawner group: a fresh copy of its template.
  state.counters["kills_per_min"] =
      frames ? double(gm.PlayerKillCount + gm.EnemyKillCount - killsBefore) * 3600.0 / double(frames) : 0.0;
  state.counters["bots"] = bots;
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
