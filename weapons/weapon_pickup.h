#pragma once
// A weapon lying in the level, picked up with the use control ("PickUpItem"). A weapon the player
// lacks is taken (swapping out a droppable one when the inventory is full); one the player has
// gives a magazine of ammunition instead.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class PlayerWeapons;

class WeaponPickup : public eng::Behaviour<WeaponPickup> {
 public:
  int weaponNumber = 0;
  bool removeOnUse = true;
  float removeTime = 0;  // kept for the scenes; the pick-up goes at once
  eng::ClipRef pickupSound;
  eng::ClipRef fullSound;
  std::string weaponPickupReticle;  // sprite; empty: the player's pick-up reticle
  int weaponToDrop = 0;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;  // found at start

  static void describe(eng::ClassBuilder<WeaponPickup>& c);

  void start() override;
  void PickUpItem(eng::GameObject* player);

 private:
  void resolve();
  void give(PlayerWeapons& inv);
};
