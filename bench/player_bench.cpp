// The player's whole frame on the movement test level: input, vitals, walker, look and camera
// with their physics queries, the physics step and the rest of the engine frame, while the
// player walks (or runs and jumps) in circles. Reports time per frame and heap allocations per
// frame in the steady state.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "content/movement_test_level.h"
#include "content/player_rig.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "player/fps_rigid_body_walker.h"

namespace {

constexpr const char* kBenchScene = "Player Bench";

enum class Pace { Walk, RunAndJump };

void BM_PlayerFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  const Pace pace = Pace(state.range(0));
  eng::Engine engine;
  eng::GameObject* player = nullptr;
  engine.registerScene(kBenchScene, [&](eng::Engine& e) {
    buildMovementTestLevel(e);
    // The flat lane's open floor, well away from its wall.
    player = spawnPlayerRig(e, movement_level::kFlatStart + eng::Vec3(0, 0, 20), eng::Quat::identity());
  });
  engine.loadSceneNow(kBenchScene);
  if (!player) {
    state.SkipWithError("no player rig");
    return;
  }
  eng::ScriptedInput script(engine.input());
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60; ++i) engine.step(dt);
  // Forward while turning: the body walks a circle on the open floor.
  script.hold("Forward");
  script.axis("Joystick Look X", 0.8f);
  if (pace == Pace::RunAndJump) script.hold("Sprint");
  long long frame = 0;
  auto oneFrame = [&] {
    if (pace == Pace::RunAndJump && frame % 90 == 0) script.press("Jump");
    engine.step(dt);
    ++frame;
  };
  for (int i = 0; i < 600; ++i) oneFrame();  // warm up: pools, caches and records reach steady size

  const auto* walker = player->getComponent<FPSRigidBodyWalker>();
  const eng::Vec3 start = player->transform().position();
  const long long before = bench::allocations();
  long long frames = 0;
  for (auto _ : state) {
    oneFrame();
    ++frames;
  }
  const long long allocations = bench::allocations() - before;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
  state.counters["grounded"] = walker && walker->grounded ? 1 : 0;
  state.counters["moved_m"] = eng::distance(start, player->transform().position());
}
BENCHMARK(BM_PlayerFrame)->Arg(int(Pace::Walk))->Arg(int(Pace::RunAndJump))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
