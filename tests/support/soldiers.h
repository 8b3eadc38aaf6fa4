#pragma once
// The scene's soldiers hold their fire, the companion's included: for tests of the mission scene
// that are about something else (walking, jumping, the clock, the bomb, the briefing, the
// player's weapons), so that no bullet ends the mission or moves the player first. Soldiers that
// are not yet switched on are covered too.
#include <vector>

#include "characters/squad/base_script.h"
#include "characters/squad/gun_script.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace eng::testing {

inline void holdSoldiersFire(Engine& engine) {
  // A copy: the hooks of what is switched off may add or remove components.
  const std::vector<Component*> guns = engine.liveComponents(TypeInfo::of<Brisvane::GunScript>());
  for (Component* c : guns) c->setEnabled(false);
}

// The soldiers are switched off altogether: none walks into the player on his way to cover.
inline void standSoldiersDown(Engine& engine) {
  holdSoldiersFire(engine);
  std::vector<ObjectRef> soldiers;
  for (Component* c : engine.liveComponents(TypeInfo::of<Brisvane::BaseScript>()))
    soldiers.emplace_back(&c->gameObject());
  for (const ObjectRef& o : soldiers)
    if (GameObject* g = o.get()) g->setActive(false);
}

}  // namespace eng::testing
