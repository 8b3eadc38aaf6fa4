#pragma once
// One spawn point of a wave manager. While its wave runs and it is not paused, it copies its
// template at its own position, facing the way the player faces, under "Instaniateobjects":
// at most `maxActiveNpcs` of its copies alive at once, `spawnDelay` seconds apart, up to
// `NpcsToSpawn` copies per wave. A copy counts as alive while it exists and is active, or until
// its death is reported through UnregisterSpawnedNPC (a body that stays where it fell).
//
// A fight allocates nothing when a soldier comes back: the first time a template is copied the
// spawner also makes `stockedCopies` copies of it ahead, kept switched off under it (never
// woken, so each is a fresh copy), and a later spawn switches one on in place of copying then;
// a fallen soldier's gun leaves its pools with the spawner for the next soldier's gun.
#include <vector>

#include "platform/core/component.h"
#include "platform/base/math.h"
#include "platform/core/handle.h"

namespace eng {
class Transform;
}
namespace Brisvane {
class PoolKeeper;
}

class WaveManager;

class NPCSpawner : public eng::Behaviour<NPCSpawner> {
 public:
  eng::Ref<::WaveManager> WaveManager;
  eng::ObjectRef NPCPrefab;
  float spawnDelay = 30;
  float spawnTime = 0;  // when the last copy was made; -1024 before the first frame
  eng::ObjectRef NPCInstance;
  std::vector<eng::ObjectRef> Npcs;  // this wave's copies still alive
  bool unlimitedSpawning = true;
  int maxActiveNpcs = 3;
  int NpcsToSpawn = 5;
  int spawnedNpcAmt = 0;
  bool pauseSpawning = false;
  // Copies made ahead of need, on the first copy of a template (0: every spawn copies).
  int stockedCopies = 0;

  static void describe(eng::ClassBuilder<NPCSpawner>& c);
  void awake() override;
  void start() override;
  void update() override;

  void Spawn(const eng::ObjectRef& prefab);
  // A copy of this spawner died: it leaves the live list and counts as a kill of the wave.
  void UnregisterSpawnedNPC(eng::GameObject& agent);
  void UnregisterSpawnedNPC(eng::GameObject* agent);  // by message; null does nothing

  // Drops copies that are gone or inactive, counting each as a kill of the wave.
  void pruneDead();

 private:
  void countKill();
  // A stocked copy of `source` placed and switched on, else null.
  eng::GameObject* takeStocked(const eng::GameObject& source, eng::Vec3 pos, eng::Quat rot, eng::Transform* parent);
  void fillStock(const eng::GameObject& source);
  eng::ObjectRef stock_;    // switched-off holder of the copies made ahead
  eng::ObjectRef stockOf_;  // the template they copy
  eng::Ref<Brisvane::PoolKeeper> keeper_;
  eng::ObjectRef player_;   // "FPS Player": copies face its way
  eng::ObjectRef parent_;   // "Instaniateobjects"
};
