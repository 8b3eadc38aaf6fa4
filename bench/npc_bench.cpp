// Simple NPCs on a level-sized floor: 32 NPCs of two sides standing watch in a grid, looking out
// every 0.3 s (target search over the registry, sight rays) and fighting whoever they see.
// Reports the time of one frame of the whole scene and its heap allocations per frame.
// Target: 32 NPCs under 0.5 ms per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/location_damage.h"
#include "characters/npc/npc_attack.h"
#include "characters/npc/npc_player_view.h"
#include "characters/npc/npc_registry.h"
#include "core/layers.h"
#include "core/scene_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

class BenchPlayer : public eng::Behaviour<BenchPlayer>, public NpcPlayerView {
 public:
  void senseForNpcs(NpcPlayerSense& out) const override {
    out = NpcPlayerSense{};
    out.capsule = getComponent<eng::CapsuleCollider>();
  }
};

void buildScene(eng::Engine& e) {
  auto& floor = e.createObject("Floor");
  floor.transform().setPosition({0, -0.25f, 0});
  floor.addComponent<eng::BoxCollider>().size = {100, 0.5f, 100};
  auto& bake = e.createObject("NavMesh").addComponent<eng::NavMeshBakeSettings>();
  bake.settings.layerMask = ~(1u << layers::kCharacters);
  auto& p = e.createObject("Player");
  p.setTag("Player");
  p.setLayer(layers::kPlayer);
  p.transform().setPosition({0, 1, -45});
  p.addComponent<eng::CapsuleCollider>();
  p.addComponent<BenchPlayer>();
  e.createObject(names::NPCManager).addComponent<NPCRegistry>();
  for (int i = 0; i < 32; ++i) {
    auto& root = e.createObject("NPC " + std::to_string(i));
    root.transform().setPosition({-35.0f + 10.0f * static_cast<float>(i % 8), 0, -15.0f + 10.0f * static_cast<float>(i / 8)});
    root.setLayer(layers::kCharacters);
    root.addComponent<eng::NavMeshAgent>();
    auto& ai = root.addComponent<AI>();
    ai.factionNum = i % 2 ? 1 : 2;
    ai.standWatch = true;
    auto& cd = root.addComponent<CharacterDamage>();
    cd.hitPoints = 1e9f;  // nobody dies: the fight goes on for the whole run
    root.addComponent<NPCAttack>().burstShots = 3;
    auto& chest = e.createObject("Chest", &root);
    chest.transform().setLocalPosition({0, 1, 0});
    chest.setLayer(layers::kCharacters);
    chest.addComponent<eng::BoxCollider>().size = {0.5f, 1, 0.3f};
    chest.addComponent<LocationDamage>().AIComponent = &ai;
  }
}

void BM_NpcFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Npcs", buildScene);
  engine.loadSceneNow("Npcs");
  engine.runFor(3);  // spawned, registered and in contact
  long long frames = 0;
  const long long before = bench::gAllocations.load();
  for (auto _ : state) {
    engine.step(1.0f / 60.0f);
    ++frames;
  }
  int engaged = 0;
  std::vector<AI*> npcs;
  engine.findComponents(npcs);
  for (const AI* a : npcs) engaged += a->target ? 1 : 0;
  state.counters["engaged"] = engaged;
  state.counters["allocs_per_frame"] = frames ? double(bench::gAllocations.load() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_NpcFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
