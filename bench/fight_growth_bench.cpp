// The cost of a fight as it grows. One storey with 8 to 128 soldiers in two teams at its ends,
// armed as the last mission arms them (bullets that hurt, flashes, marks, grenades, cover), the
// storey and its cover growing with the count; and every story mission's real scene, the player
// standing at his start (invulnerable, not firing) while the mission's soldiers and his companion
// fight. Nobody falls, so the fight goes on for as long as the benchmark runs. Reports time per
// frame, heap allocations per frame once the fight has settled, and what the fight does.
// Targets: the last mission's whole frame at most 80 µs, 128 soldiers at most 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/storey_pieces.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"

namespace {

using eng::Vec3;

using bench::box;
using bench::node;

// The storey for `soldiers` soldiers: 60 m deep, as wide as its ranks need (60 m up to 32
// soldiers), three rows of low walls with a node behind each face, about one wall for every
// three soldiers; each team in ranks of eight, 3 m apart, at its end.
void buildStorey(eng::Engine& e, int soldiers) {
  const int perTeam = soldiers / 2;
  const int wallsPerRow = std::max(5, soldiers / 9);
  const float width = std::max(60.0f, 10.0f * static_cast<float>(wallsPerRow) + 10.0f);
  const float half = width / 2, depth = 30;
  box(e, "Floor", {0, -0.5f, 0}, {width, 1, 2 * depth});
  box(e, "Wall N", {0, 1.5f, depth}, {width, 3, 0.4f});
  box(e, "Wall S", {0, 1.5f, -depth}, {width, 3, 0.4f});
  box(e, "Wall E", {half, 1.5f, 0}, {0.4f, 3, 2 * depth});
  box(e, "Wall W", {-half, 1.5f, 0}, {0.4f, 3, 2 * depth});
  eng::GameObject& ai = e.createObject("AI Controller");
  ai.addComponent<Brisvane::ControllerScript>().layerMask = layers::bit(layers::kGround);
  ai.addComponent<eng::NavMeshBakeSettings>().settings.layerMask = layers::bit(layers::kGround);
  const float span = 10.0f * static_cast<float>(wallsPerRow - 1);
  for (int row = -1; row <= 1; ++row)
    for (int i = 0; i < wallsPerRow; ++i) {
      const Vec3 c{-span / 2 + 10.0f * static_cast<float>(i) + (row == 0 ? 5.0f : 0.0f), 0.55f, 10.0f * static_cast<float>(row)};
      if (std::fabs(c.x) > half - 2) continue;
      box(e, "Low Wall", c, {3, 1.1f, 0.4f});
      node(e, {c.x, 0.5f, c.z - 1.0f}, 0);
      node(e, {c.x, 0.5f, c.z + 1.0f}, 180);
    }
  const agent_weapons::Armoury armoury =
      agent_weapons::makeArmoury(e, "Bench", agent_weapons::storyEnemyTuning(mission_table::kCount - 1));
  for (int team = 1; team <= 2; ++team)
    for (int i = 0; i < perTeam; ++i) {
      eng::GameObject& s = e.createObject("Soldier " + std::to_string(team) + "." + std::to_string(i));
      const int rank = i / 8, file = i % 8;
      const float across = std::min(6.0f, (width - 8) / 8);
      const float z = (team == 1 ? -1.0f : 1.0f) * (depth - 6 - 3.0f * static_cast<float>(rank));
      s.transform().setPosition({across * (static_cast<float>(file) - 3.5f), 0, z});
      s.transform().setRotation(eng::Quat::euler(0, team == 1 ? 0.0f : 180.0f, 0));
      agent_templates::buildAgent(e, s, agent_templates::AgentKind::StoryEnemy, team, &armoury);
      if (auto* h = s.getComponent<Brisvane::HealthScript>()) h->health = 1e9f;
    }
}

// Shots fired and grenades thrown while the benchmark runs.
struct FightCount {
  std::vector<Brisvane::GunScript*> guns;
  long long shots = 0, grenades = 0;
  int lastGrenades = 0;
  int shotsLeft() const {
    int n = 0;
    for (auto* g : guns) n += g->currentBulletsUntilReload;
    return n;
  }
  void countThrows(eng::Engine& engine) {
    int now = 0;  // a pooled grenade is switched off between throws
    for (auto* g : engine.liveComponents(eng::TypeInfo::of<Brisvane::GrenadeScript>()))
      if (g->gameObject().activeInHierarchy()) ++now;
    if (now > lastGrenades) grenades += now - lastGrenades;
    lastGrenades = now;
  }
};

// Runs the measured frames: `hold` keeps the fight going before each one.
template <class Hold>
void measure(benchmark::State& state, eng::Engine& engine, Hold hold) {
  const float dt = 1.0f / 60.0f;
  FightCount count;
  engine.findComponents(count.guns);
  bench::traceFromHere();
  const long long before = bench::allocations();
  long long frames = 0;
  for (auto _ : state) {
    hold();
    const int left = count.shotsLeft();
    engine.step(dt);
    const int after = count.shotsLeft();
    if (after < left) count.shots += left - after;
    count.countThrows(engine);
    ++frames;
  }
  bench::traceStop();
  state.counters["allocs_per_frame"] = frames ? double(bench::allocations() - before) / double(frames) : 0.0;
  state.counters["shots_per_s"] = frames ? double(count.shots) * 60.0 / double(frames) : 0.0;
  state.counters["grenades_per_min"] = frames ? double(count.grenades) * 3600.0 / double(frames) : 0.0;
  int soldiers = 0, covered = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>())) {
    if (!c->isActiveAndEnabled()) continue;  // the other missions' soldiers wait switched off
    ++soldiers;
    covered += static_cast<Brisvane::BaseScript*>(c)->HaveCover() ? 1 : 0;
  }
  state.counters["soldiers"] = soldiers;
  state.counters["with_cover"] = covered;
}

void BM_StoreyFight(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  const int soldiers = static_cast<int>(state.range(0));
  engine.registerScene("Storey", [soldiers](eng::Engine& e) { buildStorey(e, soldiers); });
  engine.loadSceneNow("Storey");
  for (int i = 0; i < 60 * 20; ++i) engine.step(1.0f / 60.0f);  // covers taken, pools full
  measure(state, engine, [] {});
}
BENCHMARK(BM_StoreyFight)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Nobody falls: every soldier's health (the mission's and the companion's) is out of reach.
void keepEveryoneUp(eng::Engine& engine) {
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::HealthScript>()))
    static_cast<Brisvane::HealthScript*>(c)->health = 1e9f;
}

void BM_MissionFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  GameManager& gm = GameManager::Instance();
  gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = gm.PlayerKillCount = gm.EnemyKillCount = 0;
  eng::Engine engine;
  registerAllScenes(engine);
  engine.settings().setInt(keys::Level, static_cast<int>(state.range(0)));
  engine.loadSceneNow(kBuildingV2Scene);
  auto* gc = engine.findComponent<GameController>();
  FPSPlayer* player = gc && gc->FpsPlyer ? gc->FpsPlyer->getComponent<FPSPlayer>() : nullptr;
  if (!player) {
    state.SkipWithError("no mission controller or player");
    return;
  }
  player->invulnerable = true;
  keepEveryoneUp(engine);
  // Past the briefing; the soldiers notice the player and his companion, take cover, fire.
  for (int i = 0; i < 60 * 20; ++i) {
    if (i % 60 == 0) keepEveryoneUp(engine);
    engine.step(1.0f / 60.0f);
  }
  if (gc->isFinishedLevel || engine.timeScale() == 0) {
    state.SkipWithError("the mission ended during the warm-up");
    return;
  }
  std::vector<BombTimeController*> bombs;
  engine.findComponents(bombs);
  long long frame = 0;
  measure(state, engine, [&] {
    if (++frame % 600 == 0) keepEveryoneUp(engine);  // soldiers that came in since
    // The clocks are held: neither the mission's nor a bomb's runs out while it is measured.
    if (gc->timer < 60) gc->timer = 1000;
    for (BombTimeController* b : bombs)
      if (b->timer < 60) b->timer = 150;
  });
  if (gc->isFinishedLevel || engine.timeScale() == 0) state.SkipWithError("the mission ended while measured");
}
BENCHMARK(BM_MissionFrame)->DenseRange(0, mission_table::kCount - 1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
