#pragma once
// Ammunition lying in the level, picked up with the use control ("PickUpItem"). Declared with
// what the player's reticle choice reads; the inventory work fills it in under these names.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

class AmmoPickup : public eng::Behaviour<AmmoPickup> {
 public:
  int weaponNumber = 0;
  int ammoToAdd = 0;
  bool removeOnUse = true;
  eng::ClipRef pickupSound;
  eng::ClipRef fullSound;
  std::string ammoPickupReticle;  // sprite; empty: the player's pick-up reticle
};
