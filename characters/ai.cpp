#include "characters/ai.h"

// The follow order itself belongs to the simple NPC behaviour.
void AI::CommandNPC() {}
