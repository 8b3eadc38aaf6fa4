#pragma once
// A simple NPC's agent. Declared with what the player's use ray reads and calls; the simple
// NPC work fills it in under these names.
#include "platform/core/component.h"

class AI : public eng::Behaviour<AI> {
 public:
  int factionNum = 1;  // 1 is the player's side
  bool followOnUse = false;
  bool followPlayer = false;
  bool orderedMove = false;
  bool leadPlayer = false;
  bool playerIsBehind = false;
  float commandedTime = 0;

  static void describe(eng::ClassBuilder<AI>& c) { c.op("CommandNPC", &AI::CommandNPC); }

  // Follow or stay, on the player's use control.
  void CommandNPC();
};
