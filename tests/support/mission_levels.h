#pragma once
// Reading a loaded mission scene: each mission's level object and the components under it.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace eng::testing {

// The level object of `mission` under the scene's "Missions", or null.
inline GameObject* missionLevel(Engine& engine, int mission) {
  GameObject* missions = engine.find("Missions");
  Transform* t = missions ? missions->transform().find("Levels " + std::to_string(mission)) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Every T under `root`, inactive objects included.
template <class T>
std::vector<T*> componentsUnder(GameObject& root) {
  std::vector<T*> out;
  root.getComponentsInChildren(out, true);
  return out;
}

}  // namespace eng::testing
