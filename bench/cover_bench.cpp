// Sixteen soldiers fighting from cover on one storey: two teams of eight at the ends of a walled
// floor strewn with low walls, a cover node on each side of every wall. Per frame: the soldiers'
// cycles with their cover searches (nodes first, computed cover only when no node fits), paths
// and bodies, with heap allocations per frame once the fight has settled. Target: 0.25 ms per
// frame, no allocation per cover search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/storey_pieces.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

using bench::gAllocations;

namespace {

using eng::Vec3;

using bench::box;
using bench::node;

void buildStorey(eng::Engine& e, const agent_weapons::Armoury* armoury) {
  box(e, "Floor", {0, -0.5f, 0}, {60, 1, 60});
  box(e, "Wall N", {0, 1.5f, 30}, {60, 3, 0.4f});
  box(e, "Wall S", {0, 1.5f, -30}, {60, 3, 0.4f});
  box(e, "Wall E", {30, 1.5f, 0}, {0.4f, 3, 60});
  box(e, "Wall W", {-30, 1.5f, 0}, {0.4f, 3, 60});
  eng::GameObject& ai = e.createObject("AI Controller");
  ai.addComponent<Brisvane::ControllerScript>().layerMask = layers::bit(layers::kGround);
  ai.addComponent<eng::NavMeshBakeSettings>().settings.layerMask = layers::bit(layers::kGround);
  // Three rows of low walls across the floor; a node behind each face.
  for (int row = -1; row <= 1; ++row)
    for (int i = 0; i < 5; ++i) {
      const Vec3 c{-20.0f + 10.0f * static_cast<float>(i) + (row == 0 ? 5.0f : 0.0f), 0.55f, 10.0f * static_cast<float>(row)};
      box(e, "Low Wall", c, {3, 1.1f, 0.4f});
      node(e, {c.x, 0.5f, c.z - 1.0f}, 0);
      node(e, {c.x, 0.5f, c.z + 1.0f}, 180);
    }
  for (int team = 1; team <= 2; ++team)
    for (int i = 0; i < 8; ++i) {
      eng::GameObject& s = e.createObject("Soldier " + std::to_string(team) + "." + std::to_string(i));
      const float z = team == 1 ? -24.0f : 24.0f;
      s.transform().setPosition({-21.0f + 6.0f * static_cast<float>(i), 0, z});
      s.transform().setRotation(eng::Quat::euler(0, team == 1 ? 0.0f : 180.0f, 0));
      agent_templates::buildAgent(e, s, agent_templates::AgentKind::StoryEnemy, team, armoury);
      // Unarmed, the gun stays out of the way: the soldiers' moves and searches are measured.
      if (!armoury)
        if (auto* gun = s.getComponent<Brisvane::GunScript>()) gun->setEnabled(false);
      // Hurt but never felled: the fight goes on for as long as the benchmark runs.
      if (armoury)
        if (auto* h = s.getComponent<Brisvane::HealthScript>()) h->health = 1e9f;
    }
}

void buildUnarmedStorey(eng::Engine& e) { buildStorey(e, nullptr); }

// The hardest mission's guns: the most accurate fire and the most grenades.
void buildArmedStorey(eng::Engine& e) {
  const agent_weapons::Armoury armoury =
      agent_weapons::makeArmoury(e, "Bench", agent_weapons::storyEnemyTuning(mission_table::kCount - 1));
  buildStorey(e, &armoury);
}

void BM_SixteenSoldiersInCover(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Storey", buildUnarmedStorey);
  engine.loadSceneNow("Storey");
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 60 * 10; ++i) engine.step(dt);  // the fight settles: covers taken, paths planned
  bench::traceFromHere();
  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.step(dt);
    ++frames;
  }
  bench::traceStop();
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  int covered = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>())) {
    auto* b = static_cast<Brisvane::BaseScript*>(c);
    covered += b->HaveCover() ? 1 : 0;
  }
  state.counters["with_cover"] = covered;
}
BENCHMARK(BM_SixteenSoldiersInCover)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The whole fight: the same storey and soldiers, armed as the last mission arms them (bullets
// that hurt, muzzle flashes, marks, grenades and their blasts), nobody falling. Target: 0.25 ms
// per frame, no allocation per frame in the steady state.
void BM_SixteenSoldiersInCombat(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Storey", buildArmedStorey);
  engine.loadSceneNow("Storey");
  const float dt = 1.0f / 60.0f;
  std::vector<Brisvane::GunScript*> guns;
  engine.findComponents(guns);
  auto shotsLeft = [&] {
    int n = 0;
    for (auto* g : guns) n += g->currentBulletsUntilReload;
    return n;
  };
  long long grenades = 0;
  int lastGrenades = 0;
  auto countThrows = [&] {
    // Grenades in play (a pooled one is switched off between throws).
    int now = 0;
    for (auto* g : engine.liveComponents(eng::TypeInfo::of<Brisvane::GrenadeScript>()))
      if (g->gameObject().activeInHierarchy()) ++now;
    if (now > lastGrenades) grenades += now - lastGrenades;
    lastGrenades = now;
  };
  // Five minutes of play: covers taken, and every gun's pools (shots, flashes, marks, grenades,
  // blasts) grown to what the fight needs at its busiest.
  for (int i = 0; i < 60 * 300; ++i) engine.step(dt);
  bench::traceFromHere();
  const long long before = gAllocations.load();
  long long frames = 0, shots = 0;
  for (auto _ : state) {
    const int left = shotsLeft();
    engine.step(dt);
    const int after = shotsLeft();
    if (after < left) shots += left - after;
    countThrows();
    ++frames;
  }
  bench::traceStop();
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  state.counters["shots_per_s"] = frames ? double(shots) * 60.0 / double(frames) : 0.0;
  state.counters["grenades_per_min"] = frames ? double(grenades) * 3600.0 / double(frames) : 0.0;
  int covered = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>()))
    covered += static_cast<Brisvane::BaseScript*>(c)->HaveCover() ? 1 : 0;
  state.counters["with_cover"] = covered;
}
BENCHMARK(BM_SixteenSoldiersInCombat)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// One combat-range search over thirty nodes, and the same search falling back to the ray fan.
void BM_CoverSearch(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Storey", buildUnarmedStorey);
  engine.loadSceneNow("Storey");
  engine.step(1.0f / 60.0f);
  auto* finder = static_cast<Brisvane::CoverFinderScript*>(
      engine.liveComponents(eng::TypeInfo::of<Brisvane::CoverFinderScript>()).front());
  eng::GameObject& enemy = engine.createObject("Enemy");
  enemy.transform().setPosition({0, 1, 24});
  const bool fallBack = state.range(0) != 0;
  if (fallBack)
    for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::CoverNodeScript>()))
      static_cast<Brisvane::CoverNodeScript*>(c)->occupied = true;
  long long found = 0;
  finder->FindCover(&enemy);  // warm the scratch buffers
  bench::traceFromHere();
  const long long before = gAllocations.load();
  long long searches = 0;
  for (auto _ : state) {
    finder->ResetLastCoverPos();
    found += finder->FindCover(&enemy).foundCover ? 1 : 0;
    ++searches;
  }
  bench::traceStop();
  state.counters["allocs_per_search"] = searches ? double(gAllocations.load() - before) / double(searches) : 0.0;
  state.counters["found"] = searches ? double(found) / double(searches) : 0.0;
}
BENCHMARK(BM_CoverSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
