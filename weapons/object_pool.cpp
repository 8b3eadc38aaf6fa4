#include "weapons/object_pool.h"

#include <string>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "weapons/weapon_carrier.h"

eng::Ref<PelloObjectPool> PelloObjectPool::instance;

void PelloObjectPool::awake() { instance = this; }

void PelloObjectPool::start() { fill(); }

void PelloObjectPool::onDestroy() {
  if (instance.get() == this) instance.reset();
}

eng::GameObject* PelloObjectPool::makeCopy(MultiDimensionalPool& entry) {
  eng::GameObject* source = entry.templateObj.get();
  if (!source) return nullptr;
  const eng::Transform& me = transform();
  eng::GameObject* copy = engine().instantiate(*source, me.position(), me.rotation(), &transform());
  if (copy) copy->setActive(false);
  return copy;
}

void PelloObjectPool::fill() {
  if (filled_) return;
  filled_ = true;
  for (std::size_t i = 0; i < objRegistry.size(); ++i) {
    MultiDimensionalPool& entry = objRegistry[i];
    entry.pooledObjs.clear();
    entry.nextActive = 0;
    if (!entry.templateObj) continue;
    if (entry.poolSize < 0) {
      eng::log::warning("PelloObjectPool: entry " + std::to_string(i) + " has a negative size");
      continue;
    }
    entry.pooledObjs.reserve(static_cast<std::size_t>(entry.poolSize));
    for (int n = 0; n < entry.poolSize; ++n)
      if (eng::GameObject* copy = makeCopy(entry)) entry.pooledObjs.emplace_back(copy);
  }
}

eng::GameObject* PelloObjectPool::SpawnPooledObj(int objRegIndex, eng::Vec3 spawnPosition, eng::Quat spawnRotation) {
  fill();
  if (objRegIndex < 0 || static_cast<std::size_t>(objRegIndex) >= objRegistry.size()) return nullptr;
  MultiDimensionalPool& entry = objRegistry[static_cast<std::size_t>(objRegIndex)];
  if (entry.pooledObjs.empty()) return nullptr;
  if (entry.nextActive < 0 || static_cast<std::size_t>(entry.nextActive) >= entry.pooledObjs.size()) entry.nextActive = 0;
  eng::ObjectRef& slot = entry.pooledObjs[static_cast<std::size_t>(entry.nextActive)];
  // A copy that went down with an object it was stuck to (a mark on a body, an arrow in a
  // crate) is made again rather than handed out dead.
  if (!slot) slot = makeCopy(entry);
  eng::GameObject* obj = slot.get();
  entry.nextActive = (entry.nextActive + 1) % static_cast<int>(entry.pooledObjs.size());
  if (!obj) return nullptr;
  // A reused copy still stuck to something comes home first. One still in use stays switched on:
  // it is only moved (its own initialisation starts it over), so reusing it costs no activation.
  if (obj->transform().parent() != &transform()) obj->transform().setParent(&transform(), true);
  obj->transform().setPositionAndRotation(spawnPosition, spawnRotation);
  if (!obj->activeSelf()) obj->setActive(true);
  if (entry.ignorePlayerCollision) {
    if (!FPSWalkerCapsule)
      if (eng::GameObject* player = engine().findWithTag("Player"))
        if (WeaponCarrier* c = player->getComponent<WeaponCarrier>()) FPSWalkerCapsule = c->bodyCollider();
    // Ignoring needs both colliders in the world, so it is set each time the copy comes on.
    if (eng::Collider* capsule = FPSWalkerCapsule.get()) {
      auto& physics = engine().ensureModule<eng::PhysicsWorld>();
      if (eng::Collider* col = obj->getComponent<eng::Collider>(); col && col->inWorld() && capsule->inWorld())
        physics.ignoreCollision(*col, *capsule, true);
    }
  }
  return obj;
}

bool PelloObjectPool::isPooled(int objRegIndex, const eng::GameObject* obj) const {
  if (!obj || objRegIndex < 0 || static_cast<std::size_t>(objRegIndex) >= objRegistry.size()) return false;
  for (const eng::ObjectRef& r : objRegistry[static_cast<std::size_t>(objRegIndex)].pooledObjs)
    if (r.get() == obj) return true;
  return false;
}

eng::GameObject* PelloObjectPool::RecyclePooledObj(int objRegIndex, eng::GameObject* obj) {
  if (!isPooled(objRegIndex, obj)) return nullptr;
  obj->transform().setParent(&transform(), true);
  obj->setActive(false);
  return obj;
}
