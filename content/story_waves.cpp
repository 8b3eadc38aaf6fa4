/*
 * Assembles a WaveManager object, a child object for each spawn point and the rows of wave data
 * the manager holds. The numbers come from constant tables, the templates from the caller's
 * callback. build looks the player rig up by name, so the rig has to be kept before it runs;
 * without it the waves are still built, only with no player or label references.
 */
#include "content/story_waves.h"

#include <string>

#include "characters/waves/npc_spawner.h"
#include "characters/waves/wave_manager.h"
#include "characters/waves/wave_text.h"
#include "content/kit.h"
#include "content/player_rig.h"
#include "core/scene_names.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"

namespace story_waves {

namespace {

constexpr eng::Vec3 kSpawnPoints[kSpawners] = {{-40, 1, 60}, {40, 1, 60}};
// Rows are waves and columns are spawn points, so the totals run 2 + 1 = 3, then 4, 5 and 6.
constexpr int kCounts[kWaves][kSpawners] = {{2, 1}, {2, 2}, {3, 2}, {3, 3}};
constexpr int kLoads[kWaves][kSpawners] = {{2, 1}, {2, 2}, {2, 2}, {3, 3}};
constexpr float kDelays[kWaves][kSpawners] = {{4, 6}, {4, 5}, {3, 4}, {3, 3}};
constexpr float kWarmupSeconds = 30;

// Reuses a component that is already there, so a label never gets a second one; an empty reference
// gives null.
template <class T>
T* labelOf(const eng::ObjectRef& o) {
  eng::GameObject* g = o.get();
  if (!g) return nullptr;
  if (T* t = g->getComponent<T>()) return t;
  return &g->addComponent<T>();
}

}  // namespace

void build(kit::SceneMaker& m, const TemplateMaker& makeTemplate) {
  eng::GameObject& obj = m.make(names::WaveManager);
  auto& waves = obj.addComponent<WaveManager>();
  waves.warmupTime = kWarmupSeconds;
  waves.waveStartFx = eng::AudioClip::make("WaveStart", 1.0f);
  waves.waveEndFx = eng::AudioClip::make("WaveEnd", 1.0f);

  // The HUD: the player's wave and warm-up labels (shown in the wave mode only).
  if (eng::GameObject* rig = m.find(player_rig::kRootName)) {
    if (auto* player = rig->getComponent<FPSPlayer>()) {
      waves.FPSPlayerComponent = rig;
      for (const eng::ObjectRef* o : {&player->waveUiObj, &player->waveUiObjShadow}) labelOf<WaveText>(*o);
      for (const eng::ObjectRef* o : {&player->warmupUiObj, &player->warmupUiObjShadow}) labelOf<WarmupText>(*o);
      waves.waveUiObj = player->waveUiObj;
      waves.waveUiObjShadow = player->waveUiObjShadow;
      waves.warmupUiObj = player->warmupUiObj;
      waves.warmupUiObjShadow = player->warmupUiObjShadow;
    }
  }

  for (int i = 0; i < kSpawners; ++i) {
    eng::GameObject& point = m.make("Wave Spawner " + std::to_string(i), &obj);
    point.transform().setPosition(kSpawnPoints[i]);
    auto& spawner = point.addComponent<NPCSpawner>();
    spawner.WaveManager = &waves;
    spawner.pauseSpawning = true;
    waves.NpcSpawners.emplace_back(&spawner);
  }
  for (int w = 0; w < kWaves; ++w) {
    MultiDimensionalInt row;
    for (int i = 0; i < kSpawners; ++i) {
      row.NpcCounts.push_back(kCounts[w][i]);
      row.NpcLoads.push_back(kLoads[w][i]);
      row.NpcDelay.push_back(kDelays[w][i]);
      // The callback gets the wave counted from 1 but the spawner from 0. Without a callback an
      // empty reference is still pushed, which keeps the row's four lists the same length.
      row.NpcTypes.push_back(makeTemplate ? makeTemplate(m.engine(), w + 1, i) : eng::ObjectRef());
    }
    waves.waves.push_back(std::move(row));
  }
}

}  // namespace story_waves
