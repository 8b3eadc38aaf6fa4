#pragma once
// The scene's object pool: fixed rings of pre-made copies that shots, shells, marks, projectiles
// and explosions reuse, so nothing is created per shot. One per scene; `instance` is the live
// one. Each registry entry is addressed by its index; entry 0 stays empty, because index 0 means
// "not pooled" to the weapons (hit-scan) and to explosives (placed in the scene).
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

// One ring of copies of a template.
struct MultiDimensionalPool {
  eng::ObjectRef templateObj;  // set in the scene
  int poolSize = 0;
  int nextActive = 0;  // the copy the next spawn takes
  bool ignorePlayerCollision = false;
  std::vector<eng::ObjectRef> pooledObjs;
};

class PelloObjectPool : public eng::Behaviour<PelloObjectPool> {
 public:
  // The live pool of the scene (null when there is none).
  static eng::Ref<PelloObjectPool> instance;

  eng::Ref<eng::Collider> FPSWalkerCapsule;  // the player's collider; found when unset
  std::vector<MultiDimensionalPool> objRegistry;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Takes the entry's next copy, whether or not it is still in use (the oldest is reused),
  // switches it on and places it. Null when the index or the entry does not serve.
  eng::GameObject* SpawnPooledObj(int objRegIndex, eng::Vec3 spawnPosition, eng::Quat spawnRotation);
  // Puts a copy back under the pool and switches it off; null when it is not one of the entry's.
  eng::GameObject* RecyclePooledObj(int objRegIndex, eng::GameObject* obj);
  // Whether obj is one of the entry's copies.
  bool isPooled(int objRegIndex, const eng::GameObject* obj) const;

  // Makes the copies once (at start, or at the first spawn when that comes first).
  void fill();

 private:
  eng::GameObject* makeCopy(MultiDimensionalPool& entry);
  bool filled_ = false;
};
