#pragma once
// The scene's list of simple NPCs, on "NPC Manager": the target search and the player's move
// order for his followers.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class AI;
class NpcPlayerView;

// Whether an NPC of faction `mine` treats faction `theirs` as hostile.
bool npcFactionHostile(int mine, int theirs);

class NPCRegistry : public eng::Behaviour<NPCRegistry> {
 public:
  eng::ObjectRef FPSWalker;  // the object carrying the player's NpcPlayerView
  std::vector<eng::Ref<AI>> Npcs;
  eng::ObjectRef playerObj;
  eng::ObjectRef playerTransform;
  float nearestNpcDist = 0, NpcDist = 0, playerDist = 0, playerDistMod = 0;

  static void describe(eng::ClassBuilder<NPCRegistry>& c) {
    c.op("MoveFolowingNpcs", &NPCRegistry::MoveFolowingNpcs);
  }

  void start() override;

  void RegisterNPC(AI* npc);
  void UnregisterNPC(AI* NpcAI);
  // Sends the NPCs that follow the player to `position`; one of them answers.
  void MoveFolowingNpcs(eng::Vec3 position);
  // Picks the agent's target: the closest hostile NPC within `distance`, or the player.
  void FindClosestTarget(eng::GameObject* NPC, AI* NpcAIcomponent, eng::Vec3 myPos, float distance, int myFaction);
};
