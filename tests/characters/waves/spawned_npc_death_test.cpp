// A simple NPC made by a wave spawner dies: its death reaches the spawner by message, counts as a
// kill of the wave and, being the wave's last, brings the next wave.
#include <gtest/gtest.h>

#include "characters/waves/npc_spawner.h"
#include "characters/waves/wave_manager.h"
#include "core/scene_names.h"
#include "platform/audio/audio.h"
#include "tests/characters/npc/npc_rig.h"

namespace {

using eng::GameObject;

class SpawnedNpcDeath : public npc_test::NpcTest {
 protected:
  // One spawner copying an NPC that stays where it falls (no dead copy), one per wave.
  void build() {
    load([this](eng::Engine& e) {
      e.createObject(names::Instaniateobjects);
      GameObject& obj = e.createObject(names::WaveManager);
      mgr = &obj.addComponent<WaveManager>();
      mgr->waveStartFx = eng::AudioClip::make("WaveStart", 1);
      mgr->warmupTime = 1;
      GameObject& point = e.createObject("Spawner", &obj);
      point.transform().setPosition({0, 0, 8});
      spawner = &point.addComponent<NPCSpawner>();
      spawner->WaveManager = mgr;
      mgr->NpcSpawners.emplace_back(spawner);
      AI& prefab = makeNpc(e, {.name = "Grunt", .withDeadCopy = false});
      prefab.spawner = &point;  // the copies keep it: it is outside the copied tree
      prefab.gameObject().setActive(false);
      MultiDimensionalInt row{.NpcCounts = {1}, .NpcLoads = {1}, .NpcDelay = {0}, .NpcTypes = {&prefab.gameObject()}};
      mgr->waves = {row, row};
    });
  }

  WaveManager* mgr = nullptr;
  NPCSpawner* spawner = nullptr;
};

TEST_F(SpawnedNpcDeath, TheSpawnerCountsTheDeathAndTheWavesLastBringsTheNext) {
  build();
  seconds(1 + WaveManager::kBeginSeconds + 1.5);  // warm-up, begin notice, fade
  ASSERT_FALSE(mgr->running());
  ASSERT_EQ(mgr->waveNumber, 1);
  GameObject* copy = spawner->NPCInstance.get();
  ASSERT_NE(copy, nullptr);
  AI* agent = copy->getComponent<AI>();
  ASSERT_TRUE(agent && agent->spawned && agent->spawner.get() == &spawner->gameObject());
  ASSERT_EQ(spawner->Npcs.size(), 1u);

  copy->getComponent<CharacterDamage>()->ApplyDamage(500, {}, {}, nullptr, false, false, nullptr, 0);
  EXPECT_TRUE(copy->activeInHierarchy());  // the body stays where it fell
  EXPECT_TRUE(spawner->Npcs.empty());
  EXPECT_EQ(mgr->waveNumber, 2);  // the wave's one fighter beaten: the next wave runs
  EXPECT_TRUE(mgr->running());
  EXPECT_EQ(mgr->killedNpcs, 0);  // the new run starts its own count

  seconds(WaveManager::kCompleteSeconds + 1 + 0.5);  // "WAVE COMPLETE", then the warm-up
  EXPECT_EQ(spawner->spawnedNpcAmt, 1);  // the second wave's copy
  EXPECT_NE(spawner->NPCInstance.get(), copy);
}

}  // namespace
