#pragma once
// Ammunition lying in the level (and an arrow stuck where it landed), picked up with the use
// control ("PickUpItem"): adds to the weapon's reserve up to its cap.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class PlayerWeapons;

class AmmoPickup : public eng::Behaviour<AmmoPickup> {
 public:
  int weaponNumber = 0;
  int ammoToAdd = 0;
  bool removeOnUse = true;
  eng::ClipRef pickupSound;
  eng::ClipRef fullSound;
  std::string ammoPickupReticle;  // sprite; empty: the player's pick-up reticle
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;  // found when first used

  static void describe(eng::ClassBuilder<AmmoPickup>& c);

  void PickUpItem(eng::GameObject* player);
};

namespace pickups {
// A pick-up's sound where it lies: 3D, distances 1 to 500, volume 0.75.
void playAt(eng::Component& pickup, const eng::ClipRef& clip);
// Removes a pick-up: a pooled arrow goes back to the pool, anything else is destroyed.
void remove(eng::Component& pickup);
// The player's inventory on "FPS Weapons", or null.
PlayerWeapons* inventory(eng::Engine& engine);
}  // namespace pickups
