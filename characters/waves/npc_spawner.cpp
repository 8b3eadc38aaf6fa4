/*
 * Makes one spawn point's fighters and reports their deaths to the wave manager. Each update first
 * drops the dead, then checks pause, live count, wave total and delay before calling Spawn. Spawn
 * prefers a copy from the stock and instantiates only when there is none. Npcs ties the two ways
 * of dying together: a copy is counted when it leaves that list, whether through pruneDead or
 * UnregisterSpawnedNPC, so it is not counted twice.
 */
#include "characters/waves/npc_spawner.h"

#include <algorithm>

#include "characters/operation_names.h"
#include "characters/squad/gun_script.h"
#include "characters/template_pool.h"
#include "characters/waves/wave_manager.h"
#include "core/scene_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {
constexpr const char* kPlayerName = names::FPSPlayer;
constexpr const char* kParentName = names::Instaniateobjects;
}  // namespace

void NPCSpawner::describe(eng::ClassBuilder<NPCSpawner>& c) {
  // The cast picks the pointer overload, which accepts null.
  c.op(ops::UnregisterSpawnedNPC, static_cast<void (NPCSpawner::*)(eng::GameObject*)>(&NPCSpawner::UnregisterSpawnedNPC));
}

void NPCSpawner::awake() { spawnTime = -1024; }

void NPCSpawner::start() {
  // Far enough in the past for the first copy to come at once: with a delay of 30, the time need
  // only exceed -994.
  spawnTime = -1024;
  player_ = engine().find(kPlayerName);
  parent_ = engine().find(kParentName);
}

void NPCSpawner::countKill() {
  ::WaveManager* m = WaveManager.get();
  if (!m || !m->isActiveAndEnabled()) return;
  ++m->killedNpcs;
}

void NPCSpawner::pruneDead() {
  auto gone = [](const eng::ObjectRef& o) { return !o || !o->activeInHierarchy(); };
  // Counting comes before erasing and uses the same test, so each dropped entry gives one kill.
  for (const auto& o : Npcs)
    if (gone(o)) countKill();
  std::erase_if(Npcs, gone);
}

void NPCSpawner::update() {
  if (!Npcs.empty()) pruneDead();
  if (pauseSpawning) return;
  if (static_cast<int>(Npcs.size()) >= maxActiveNpcs) return;
  if (!unlimitedSpawning && spawnedNpcAmt >= NpcsToSpawn) return;
  if (!(engine().time().time > static_cast<double>(spawnTime) + spawnDelay)) return;
  Spawn(NPCPrefab);
}

// Checks none of the limits itself; update does that, so a direct call copies even while paused or
// full.
void NPCSpawner::Spawn(const eng::ObjectRef& prefab) {
  const eng::GameObject* source = prefab.get();
  if (!source) return;
  if (!player_) player_ = engine().find(kPlayerName);
  if (!parent_) parent_ = engine().find(kParentName);
  const eng::Quat facing = player_ ? player_->transform().rotation() : transform().rotation();
  eng::Transform* under = parent_ ? &parent_->transform() : nullptr;
  eng::GameObject* copy = takeStocked(*source, transform().position(), facing, under);
  if (!copy) copy = engine().instantiate(*source, transform().position(), facing, under);
  if (!copy) return;
  copy->setActive(true);
  NPCInstance = copy;
  Npcs.emplace_back(copy);
  ++spawnedNpcAmt;
  spawnTime = static_cast<float>(engine().time().time);
  if (Brisvane::GunScript* gun = copy->getComponent<Brisvane::GunScript>()) {
    if (!keeper_) keeper_ = &gameObject().addComponent<Brisvane::PoolKeeper>();
    gun->UsePoolsOf(*keeper_);
  }
  // Runs after the copy is made, so the first spawn of a template is instantiated and only later
  // ones draw on the stock.
  fillStock(*source);
}

eng::GameObject* NPCSpawner::takeStocked(const eng::GameObject& source, eng::Vec3 pos, eng::Quat rot,
                                         eng::Transform* parent) {
  eng::GameObject* stock = stock_.get();
  if (!stock || stockOf_.get() != &source) return nullptr;
  // Reparenting below takes the copy out of the holder, so the next call gets a different one.
  eng::Transform* t = stock->transform().child(stock->transform().childCount() - 1);
  if (!t) return nullptr;
  // Placed while still switched off, so its creation hooks see the final pose.
  t->setPositionAndRotation(pos, rot);
  t->setParent(parent, true);
  return &t->gameObject();
}

void NPCSpawner::fillStock(const eng::GameObject& source) {
  // The same template is never stocked twice. With stockedCopies at 5, the first spawn
  // instantiates, the next five use the stock, and the seventh instantiates again.
  if (stockedCopies <= 0 || stockOf_.get() == &source) return;
  if (eng::GameObject* old = stock_.get()) engine().destroy(old);  // copies of another template
  eng::GameObject& stock = engine().createObject(gameObject().name() + " Stock", &gameObject());
  // Must come before the copies are made, or they would wake under an active holder.
  stock.setActive(false);
  stock_ = &stock;
  stockOf_ = const_cast<eng::GameObject*>(&source);
  for (int i = 0; i < stockedCopies; ++i)
    if (!engine().instantiate(source, &stock.transform())) break;
}

void NPCSpawner::UnregisterSpawnedNPC(eng::GameObject& agent) {
  auto it = std::find_if(Npcs.begin(), Npcs.end(), [&](const eng::ObjectRef& o) { return o.get() == &agent; });
  if (it == Npcs.end()) return;
  Npcs.erase(it);
  ::WaveManager* m = WaveManager.get();
  if (!m || !m->isActiveAndEnabled()) return;
  ++m->killedNpcs;
  // Tested for equality, so reports beyond the total do not ask for another wave.
  if (m->killedNpcs == m->NpcsToSpawn) m->StartNewWave();
}

void NPCSpawner::UnregisterSpawnedNPC(eng::GameObject* agent) {
  if (agent) UnregisterSpawnedNPC(*agent);
}
