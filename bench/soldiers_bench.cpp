// Sixteen soldiers in two teams of eight engaging each other on a navigation mesh: sight checks,
// target choice, behaviours, paths and body animation, one frame at a time, with heap allocations
// per frame once the fight has settled. Target: 0.15 ms per frame, no allocation per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>

#include "bench/alloc_counter.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/target_script.h"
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

void buildArena(eng::Engine& e) {
  eng::GameObject& floor = e.createObject("Floor");
  floor.addComponent<eng::BoxCollider>().size = {80, 1, 80};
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
  for (int team = 1; team <= 2; ++team)
    for (int i = 0; i < 8; ++i) {
      eng::GameObject& s = e.createObject("Soldier " + std::to_string(team) + "." + std::to_string(i));
      const float z = team == 1 ? -15.0f : 15.0f;
      s.transform().setPosition({-14.0f + 4.0f * static_cast<float>(i), 0, z});
      s.transform().setRotation(eng::Quat::euler(0, team == 1 ? 0.0f : 180.0f, 0));
      agent_templates::buildAgent(e, s, agent_templates::AgentKind::StoryEnemy, team);
      // The core's own cost: no gun in hand (an unarmed gun would only log that it has nothing).
      if (auto* gun = s.getComponent<Brisvane::GunScript>()) gun->setEnabled(false);
    }
}

// The same fight with grenades: the soldiers take turns to throw one at their enemy, each soldier
// every 4 s (the guns' grenade cooldown), so about twelve fly at once; each flies, warns and blows
// up into a blast that hurts nobody (so that the fight goes on).
void buildGrenadeArena(eng::Engine& e) {
  buildArena(e);
  eng::GameObject& boom = e.createTemplate("Explosion");
  auto& blast = boom.addComponent<Brisvane::ExplosionScript>();
  blast.damage = 0;
  blast.layerMask = layers::bit(layers::kGround);
  eng::GameObject& grenade = e.createTemplate("Grenade");
  grenade.addComponent<eng::Rigidbody>().mass = 0.4f;
  grenade.addComponent<eng::SphereCollider>().radius = 0.1f;
  auto& g = grenade.addComponent<Brisvane::GrenadeScript>();
  g.explosion = &boom;
  g.layerMask = layers::bit(layers::kGround);
  for (eng::Component* c : e.liveComponents(eng::TypeInfo::of<Brisvane::GunScript>()))
    static_cast<Brisvane::GunScript*>(c)->secondaryFireObject = &grenade;
}

// Every 15th frame the next soldier in turn throws, as its gun asks when a throw is due.
void throwInTurn(eng::Engine& engine, long long frame) {
  if (frame % 15 != 0) return;
  const auto& cores = engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>());
  if (cores.empty()) return;
  auto* b = static_cast<Brisvane::BaseScript*>(cores[static_cast<std::size_t>(frame / 15) % cores.size()]);
  Brisvane::GunScript* gun = b->gunScript.get();
  eng::GameObject* enemy = b->targetTransform.get();
  if (!gun || !enemy || !gun->secondaryFireObject) return;
  eng::GameObject* hand = gun->grenadeSpawn ? gun->grenadeSpawn.get() : gun->bulletSpawn.get();
  b->ThrowGrenade(gun->secondaryFireObject.get(), enemy->transform().position(), hand);
}

int countLive(const eng::Engine& engine, const eng::TypeInfo& t) { return static_cast<int>(engine.liveComponents(t).size()); }

void runFight(benchmark::State& state, const char* scene, eng::SceneBuilder builder, bool grenades) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene(scene, std::move(builder));
  engine.loadSceneNow(scene);
  const float dt = 1.0f / 60.0f;
  long long frame = 0;
  // Two minutes of play: paths planned, lists at size, every gun's pools of grenades and blasts
  // grown to what the fight needs at its busiest (a pool grows only when all its copies are busy).
  for (int i = 0; i < 60 * 120; ++i, ++frame) {
    if (grenades) throwInTurn(engine, frame);
    engine.step(dt);
  }  // the fight settles: paths planned, lists at size
  bench::traceFromHere();
  const long long before = gAllocations.load();
  long long frames = 0;
  int mostGrenades = 0, mostBlasts = 0;
  for (auto _ : state) {
    if (grenades) throwInTurn(engine, frame++);
    engine.step(dt);
    ++frames;
    if (grenades) {
      mostGrenades = std::max(mostGrenades, countLive(engine, eng::TypeInfo::of<Brisvane::GrenadeScript>()));
      mostBlasts = std::max(mostBlasts, countLive(engine, eng::TypeInfo::of<Brisvane::ExplosionScript>()));
    }
  }
  bench::traceStop();
  if (grenades) {
    state.counters["most_grenades_at_once"] = mostGrenades;
    state.counters["most_blasts_at_once"] = mostBlasts;
  }
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  int engaged = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::ControllerScript>()))
    for (const auto& t : static_cast<Brisvane::ControllerScript*>(c)->currentTargets) engaged += t.targetScript ? 1 : 0;
  state.counters["registered"] = engaged;
  int fighting = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>())) {
    auto* b = static_cast<Brisvane::BaseScript*>(c);
    fighting += b->engaging && b->targetTransform ? 1 : 0;
  }
  state.counters["engaged_with_target"] = fighting;
}

void BM_SixteenSoldiersFrame(benchmark::State& state) { runFight(state, "Arena", buildArena, false); }
BENCHMARK(BM_SixteenSoldiersFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Target: 0.25 ms per frame; the allocations counted are the grenades' and blasts' creation.
void BM_SixteenSoldiersWithGrenadesFrame(benchmark::State& state) { runFight(state, "Grenade Arena", buildGrenadeArena, true); }
BENCHMARK(BM_SixteenSoldiersWithGrenadesFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
