// Sixteen soldiers in two teams of eight shooting at each other: the firing cycle, the projectiles'
// rays, their muzzle flashes and miss marks, one frame at a time, with heap allocations per frame
// once the fight has settled (pools full). Target: 0.25 ms per frame, no allocation per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "characters/base_script.h"
#include "characters/bullet_script.h"
#include "characters/controller_script.h"
#include "characters/gun_script.h"
#include "content/agent_templates.h"
#include "core/layers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

using bench::gAllocations;

namespace {

using eng::Vec3;

// Builds the whole fight as a scene. The effect and bullet templates come before the soldiers
// because each gun is given their addresses.
void buildArena(eng::Engine& e) {
  eng::GameObject& floor = e.createObject("Floor");
  floor.addComponent<eng::BoxCollider>().size = {80, 1, 80};
  // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the soldiers are
  // placed. The crates, 1.2 high and centred at 0.6, stand on it in the same way.
  floor.transform().setPosition({0, -0.5f, 0});
  const Vec3 crates[] = {{-6, 0.6f, 0}, {6, 0.6f, 2}, {0, 0.6f, -4}, {-12, 0.6f, 5}, {12, 0.6f, -5}};
  for (const Vec3& c : crates) {
    eng::GameObject& crate = e.createObject("Crate");
    crate.addComponent<eng::BoxCollider>().size = {2, 1.2f, 2};
    crate.transform().setPosition(c);
  }
  eng::GameObject& ai = e.createObject("AI Controller");
  ai.addComponent<Brisvane::ControllerScript>().layerMask = layers::bit(layers::kGround);
  ai.addComponent<eng::NavMeshBakeSettings>().settings.layerMask = layers::bit(layers::kGround);

  eng::GameObject& bullet = e.createTemplate("Bullet");
  eng::GameObject& miss = e.createTemplate("Miss");
  eng::GameObject& flash = e.createTemplate("Flash");
  auto& b = bullet.addComponent<Brisvane::BulletScript>();
  b.layerMask = eng::kAllLayers;
  b.damageMethodName = "BenchNoDamage";  // the same message path, but nobody dies: the fight goes on
  b.missEffect = &miss;
  b.hitEffect = &miss;

  for (int team = 1; team <= 2; ++team)
    for (int i = 0; i < 8; ++i) {
      eng::GameObject& s = e.createObject("Soldier " + std::to_string(team) + "." + std::to_string(i));
      // The teams stand in two rows 30 units apart. x runs from -14 for i = 0 to 14 for i = 7, and
      // the second team is turned by 180 degrees to face the first.
      const float z = team == 1 ? -15.0f : 15.0f;
      s.transform().setPosition({-14.0f + 4.0f * static_cast<float>(i), 0, z});
      s.transform().setRotation(eng::Quat::euler(0, team == 1 ? 0.0f : 180.0f, 0));
      agent_templates::buildAgent(e, s, agent_templates::AgentKind::StoryEnemy, team);
      // Done after buildAgent so that these templates replace whatever the gun was given there.
      // The flash appears at the bullet's own spawn point.
      if (auto* gun = s.getComponent<Brisvane::GunScript>()) {
        gun->bulletObject = &bullet;
        gun->muzzleFlash = &flash;
        gun->muzzleFlashSpawn = gun->bulletSpawn;
      }
    }
}

// The library may call this several times with different iteration counts; each call builds a new
// engine and repeats the warm-up outside the timed loop.
void BM_SixteenSoldiersShooting(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Arena", buildArena);
  engine.loadSceneNow("Arena");
  const float dt = 1.0f / 60.0f;
  // 900 steps of 1/60 s, which is 15 seconds of game time.
  for (int i = 0; i < 60 * 15; ++i) engine.step(dt);  // the fight settles: pools full
  std::vector<Brisvane::GunScript*> guns;
  engine.findComponents(guns);
  int magazines = 0;
  for (auto* g : guns) magazines += g->currentBulletsUntilReload;
  // Read after the warm-up and after the guns vector is filled, so neither counts towards the
  // result.
  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.step(dt);
    ++frames;
  }
  // The average over the timed frames: 30 allocations in 1200 frames give 0.025. The test avoids
  // dividing by zero.
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  int aware = 0;
  for (auto* g : guns) aware += g->aware ? 1 : 0;
  state.counters["aware_guns"] = aware;
  int after = 0;
  for (auto* g : guns) after += g->currentBulletsUntilReload;
  // A net difference of two sums, so a rise in one gun cancels a fall in another. Together with
  // aware_guns it gives a hint whether the fight was still going on.
  state.counters["magazine_change"] = magazines - after;
  state.counters["objects"] = static_cast<double>(engine.objectCount());
}
// Reported in microseconds, so the target of 0.25 ms reads as 250. Each measurement lasts at least
// 2 seconds, which evens out differences between frames.
BENCHMARK(BM_SixteenSoldiersShooting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
