#pragma once
// The scene's list of simple NPCs, on "NPC Manager". Declared with what the player's use ray
// calls; the simple NPC work fills it in under these names.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

class AI;

class NPCRegistry : public eng::Behaviour<NPCRegistry> {
 public:
  std::vector<eng::Ref<AI>> Npcs;
  eng::ObjectRef playerObj;

  static void describe(eng::ClassBuilder<NPCRegistry>& c) {
    c.op("MoveFolowingNpcs", &NPCRegistry::MoveFolowingNpcs);
  }

  // Sends the NPCs that follow the player to `position`.
  void MoveFolowingNpcs(eng::Vec3 position);
};
