/*
 * Keeps the list of NPC agents, sends followers to a position and picks whom an agent should
 * fight. FindClosestTarget scans the list for the nearest hostile NPC, weighs it against the
 * player and writes the winner straight into the asking agent, whose old target stays when neither
 * qualifies. Agents are held by handle, so the loops skip entries that have become null.
 */
#include "characters/npc/npc_registry.h"

#include <algorithm>

#include "characters/npc/ai.h"
#include "characters/npc/npc_player_view.h"
#include "platform/audio/audio.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

// Not symmetric: faction 3 is hostile to every number but 3, while numbers outside 1 to 3 are
// hostile to none.
bool npcFactionHostile(int mine, int theirs) {
  switch (mine) {
    case 1: return theirs == 2 || theirs == 3;
    case 2: return theirs == 1 || theirs == 3;
    case 3: return theirs != 3;
    default: return false;
  }
}

void NPCRegistry::start() {
  if (!playerObj) playerObj = engine().findWithTag("Player");
  playerTransform = playerObj;
  FPSWalker = playerObj;
}

void NPCRegistry::RegisterNPC(AI* npc) {
  if (!npc) return;
  for (const auto& r : Npcs)
    if (r.get() == npc) return;
  Npcs.emplace_back(npc);
}

void NPCRegistry::UnregisterNPC(AI* NpcAI) {
  // Destroyed agents leave with it: their handles read none.
  std::erase_if(Npcs, [NpcAI](const eng::Ref<AI>& r) { return !r || r.get() == NpcAI; });
}

void NPCRegistry::MoveFolowingNpcs(eng::Vec3 position) {
  bool spoken = false;
  eng::Random& rnd = engine().random();
  for (std::size_t i = 0; i < Npcs.size(); ++i) {
    AI* npc = Npcs[i].get();
    if (!npc || npc->leadPlayer || npc->factionNum != 1 || !(npc->followPlayer || npc->orderedMove)) continue;
    npc->GoToPosition(position, true);
    npc->followPlayer = false;
    // One voice answers for the group: the first mover that has a clip takes the turn, and the
    // others move silently.
    if (spoken || !(npc->moveToFx1 || npc->moveToFx2)) continue;
    spoken = true;
    const eng::ClipRef& line = rnd.value() > 0.5f ? npc->moveToFx1 : npc->moveToFx2;
    if (eng::AudioSource* v = npc->vocalFx.get(); v && line) {
      v->pitch = rnd.range(0.94f, 1.0f);
      v->spatialBlend = 0;
      v->playOneShot(line);
    }
  }
}

void NPCRegistry::FindClosestTarget(eng::GameObject* NPC, AI* ai, eng::Vec3 myPos, float distance, int myFaction) {
  if (!ai) return;
  (void)NPC;
  eng::GameObject* player = playerObj.get();
  if (!player) player = ai->playerObj.get();
  nearestNpcDist = distance;
  playerDist = player ? eng::distance(myPos, player->transform().position()) : eng::kInfinity;
  playerDistMod = distance;
  if (!ai->heardPlayer && player) {
    NpcPlayerSense sense;
    ai->sensePlayer(sense);
    // With a distance of 40 and a sneakRangeMod of 0.5, a crouched player is noticed within 20 and
    // a prone one within 15. A player already heard keeps the full 40.
    if (sense.crouched)
      playerDistMod = distance * ai->sneakRangeMod;
    else if (sense.prone)
      playerDistMod = distance * ai->sneakRangeMod * 0.75f;
  }
  AI* closest = nullptr;
  for (const auto& r : Npcs) {
    AI* n = r.get();
    if (!n || n == ai) continue;
    NpcDist = eng::distance(myPos, n->transform().position());
    if (NpcDist < distance && NpcDist < nearestNpcDist && npcFactionHostile(myFaction, n->factionNum)) {
      nearestNpcDist = NpcDist;
      closest = n;
    }
  }
  // Needs the loop's result, since the player has to be nearer than the closest hostile NPC.
  // huntPlayer overrides the faction, range and nearness tests alike.
  if (player && ((myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist) || ai->huntPlayer)) {
    ai->targetThePlayer();
  } else if (closest) {
    ai->TargetAIComponent = closest;
    ai->targetEyeHeight = closest->eyeHeight;
    ai->target = &closest->gameObject();
    const eng::Transform& t = closest->transform();
    ai->lastVisibleTargetPosition = t.position() + t.up() * closest->eyeHeight;
  }
}
