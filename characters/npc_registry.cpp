#include "characters/npc_registry.h"

// The move order itself belongs to the simple NPC behaviour.
void NPCRegistry::MoveFolowingNpcs(eng::Vec3 position) { (void)position; }
