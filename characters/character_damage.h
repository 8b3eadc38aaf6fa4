#pragma once
// A simple NPC's hit points. Declared with what the player's use ray reads; the simple NPC
// work fills it in under these names.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class AI;

class CharacterDamage : public eng::Behaviour<CharacterDamage> {
 public:
  eng::Ref<AI> AIComponent;
  float hitPoints = 100;
};
