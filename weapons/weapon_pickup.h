#pragma once
// A weapon lying in the level, picked up with the use control ("PickUpItem"). Declared with
// what the player's reticle choice reads; the inventory work fills it in under these names.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

class WeaponPickup : public eng::Behaviour<WeaponPickup> {
 public:
  int weaponNumber = 0;
  bool removeOnUse = true;
  float removeTime = 0;
  eng::ClipRef pickupSound;
  eng::ClipRef fullSound;
  std::string weaponPickupReticle;  // sprite; empty: the player's pick-up reticle
  int weaponToDrop = 0;
};
