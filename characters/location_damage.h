#pragma once
// One body part of a simple NPC. Declared with what the player's use ray reads; the simple NPC
// work fills it in under these names.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class AI;

class LocationDamage : public eng::Behaviour<LocationDamage> {
 public:
  eng::Ref<AI> AIComponent;  // the agent of the NPC this part belongs to
  float damageMultiplier = 1;
  float damageForce = 2.75f;
};
