// The player firing an automatic weapon without pause into a scene of 20 targets while sweeping
// the view across them: shots, impacts and their particles, marks, shells, tracers and sounds.
// Reports the time the weapon code takes per frame (the weapons' and their effects' per-frame
// hooks, timed between two stopwatch components that run just before and just after them), the
// whole frame's time, and heap allocations per frame in the steady state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "bench/alloc_counter.h"
#include "content/player_rig.h"
#include "content/weapon_templates.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_catalogue.h"

namespace {

constexpr const char* kBenchScene = "Weapons Bench";
constexpr int kTargets = 20;

using Clock = std::chrono::steady_clock;
Clock::time_point gStarted;
double gWeaponSeconds = 0;

// Brackets the weapons' per-frame hooks (order -100 for the arsenal, -90 for what it spawns).
class StopwatchStart : public eng::Behaviour<StopwatchStart> {
 public:
  static void describe(eng::ClassBuilder<StopwatchStart>& c) { c.order(-101); }
  void update() override { gStarted = Clock::now(); }
};
class StopwatchStop : public eng::Behaviour<StopwatchStop> {
 public:
  static void describe(eng::ClassBuilder<StopwatchStop>& c) { c.order(-89); }
  void update() override { gWeaponSeconds += std::chrono::duration<double>(Clock::now() - gStarted).count(); }
};

void buildScene(eng::Engine& e, eng::GameObject*& player) {
  eng::GameObject& floor = e.createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.setTag("Stone");
  floor.addComponent<eng::BoxCollider>().size = {200, 1, 200};
  // Twenty targets on an arc in front of the player: wood, metal and stone, some breakable.
  const char* tags[] = {"Wood", "Metal", "Stone", "Dirt"};
  for (int i = 0; i < kTargets; ++i) {
    const float a = (static_cast<float>(i) / (kTargets - 1) - 0.5f) * 1.6f;  // ±46°
    const eng::Vec3 base(std::sin(a) * 10, 0, std::cos(a) * 10);
    eng::GameObject& t = weapon_content::makeTargetDummy(e, base);
    t.setName("Target " + std::to_string(i));
    t.setTag(tags[i % 4]);
    t.transform().setRotation(eng::Quat::euler(0, a * eng::kRad2Deg, 0));
  }
  player = spawnPlayerRig(e, {0, 1, 0}, eng::Quat::identity());
  if (!player) return;
  eng::Transform* w = player->transform().find("FPS Weapons");
  weapon_content::buildWeaponWorld(e, w ? &w->gameObject() : nullptr);
  eng::GameObject& clock = e.createObject("Stopwatch");
  clock.addComponent<StopwatchStart>();
  clock.addComponent<StopwatchStop>();
}

void BM_AutomaticFireIntoTwentyTargets(benchmark::State& state) {
  eng::log::setEcho(false);
  const bool firing = state.range(0) != 0;
  eng::Engine engine;
  eng::GameObject* player = nullptr;
  engine.registerScene(kBenchScene, [&](eng::Engine& e) { buildScene(e, player); });
  engine.loadSceneNow(kBenchScene);
  if (!player) {
    state.SkipWithError("no player rig");
    return;
  }
  eng::ScriptedInput script(engine.input());
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 150; ++i) engine.step(dt);
  PlayerWeapons* inv = engine.findComponent<PlayerWeapons>();
  // The Falcon AR: automatic, 0.097 s between shots, shells.
  constexpr int kFalcon = weapon_catalogue::slotNamed("Falcon AR");
  inv->select(kFalcon);
  for (int i = 0; i < 60; ++i) engine.step(dt);
  WeaponBehavior* w = inv->CurrentWeaponBehaviorComponent.get();
  if (!w || inv->currentWeapon != kFalcon) {
    state.SkipWithError("the weapon was not drawn");
    return;
  }
  // A magazine that never runs dry: the steady state is fire, not reloading.
  w->bulletsPerClip = w->bulletsLeft = 1000000;
  w->ammo = w->maxAmmo = 1000000;
  if (firing) script.hold("Fire");
  long long frame = 0;
  auto oneFrame = [&] {
    // Sweep the view back and forth across the arc (about 4 s each way).
    script.axis("Joystick Look X", (frame / 240) % 2 == 0 ? 0.35f : -0.35f);
    engine.step(dt);
    ++frame;
  };
  // Warm up for 80 s: every copy of every pool ring has been used (the first use of a mark makes
  // its own material), the pooled one-shot players and the sound record have reached their size.
  for (int i = 0; i < 4800; ++i) oneFrame();

  const long long before = bench::allocations();
  const int shotsBefore = w->bulletsLeft;
  gWeaponSeconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    oneFrame();
    ++frames;
  }
  const long long allocations = bench::allocations() - before;
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["weapon_us_per_frame"] = gWeaponSeconds * 1e6 / n;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["shots_per_frame"] = static_cast<double>(shotsBefore - w->bulletsLeft) / n;
}
BENCHMARK(BM_AutomaticFireIntoTwentyTargets)->ArgName("firing")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
