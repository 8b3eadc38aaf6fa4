/*
 * Lets the player take weapon and ammunition pick-ups. Both PickUpItem operations find the
 * player's PlayerWeapons, look up the weapon by `weaponNumber`, change its ammunition or
 * ownership, then play a sound and remove the pick-up if `removeOnUse` is set. A pick-up the
 * player has no room for plays `fullSound` and stays. A new weapon goes through give(), which
 * frees a place when the arsenal is full before it draws the weapon.
 */
#include <algorithm>

#include "core/scene_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "weapons/ammo_pickup.h"
#include "weapons/arrow_object.h"
#include "weapons/operation_names.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_pickup.h"

namespace pickups {

// The audio system plays the clip at a point in the world, not through a source on the pick-up,
// which may be removed right after.
void playAt(eng::Component& pickup, const eng::ClipRef& clip) {
  if (!clip) return;
  pickup.engine().ensureModule<eng::AudioSystem>().playClipAt(clip, pickup.transform().position(), 0.75f, 1, 1, 1, 500);
}

// An arrow goes back through its own Recycle for reuse; other pick-ups are destroyed.
void remove(eng::Component& pickup) {
  if (ArrowObject* arrow = pickup.getComponent<ArrowObject>()) {
    arrow->Recycle();
    return;
  }
  pickup.engine().destroy(&pickup.gameObject());
}

PlayerWeapons* inventory(eng::Engine& engine) {
  if (eng::GameObject* o = engine.find(names::FPSWeapons))
    if (PlayerWeapons* w = o->getComponent<PlayerWeapons>()) return w;
  return engine.findComponent<PlayerWeapons>();
}

}  // namespace pickups

// --- weapons --------------------------------------------------------------------------------

void WeaponPickup::describe(eng::ClassBuilder<WeaponPickup>& c) { c.op(ops::PickUpItem, &WeaponPickup::PickUpItem); }

void WeaponPickup::resolve() {
  // Looked up again while unset, so a pick-up that started before the inventory was there still
  // works when used.
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = pickups::inventory(engine());
}

void WeaponPickup::start() {
  resolve();
  // The player walks through pick-ups instead of pushing them.
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  WeaponCarrier* c = inv ? inv->carrier.get() : nullptr;
  eng::Collider* capsule = c ? c->bodyCollider() : nullptr;
  if (!capsule || !capsule->inWorld()) return;
  std::vector<eng::Collider*> own;
  gameObject().getComponentsInChildren(own);
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  for (eng::Collider* col : own)
    if (col->inWorld()) physics.ignoreCollision(*col, *capsule, true);
}

void WeaponPickup::PickUpItem(eng::GameObject*) {
  resolve();
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  if (!inv) return;
  WeaponBehavior* w = inv->weaponAt(weaponNumber);
  if (!w) return;
  if (!w->haveWeapon) {
    give(*inv);
  } else if (w->ammo < w->maxAmmo && removeOnUse && !w->isMelee()) {
    // Capped at the maximum: 25 rounds plus a clip of 30 with a maximum of 40 gives 40.
    w->ammo = std::min(w->ammo + w->bulletsPerClip, w->maxAmmo);
  } else {
    pickups::playAt(*this, fullSound);
    return;
  }
  pickups::playAt(*this, pickupSound);
  if (removeOnUse) pickups::remove(*this);
}

void WeaponPickup::give(PlayerWeapons& inv) {
  WeaponBehavior* w = inv.weaponAt(weaponNumber);
  // At or over the limit (a give-all, an edited arsenal): a counted weapon takes another's place.
  if (inv.totalWeapons >= inv.maxWeapons && w->addsToTotalWeaps) {
    // Full: the drawn weapon makes room, or else the first droppable one from the drawn slot on.
    auto makeRoom = [&](int slot) {
      WeaponBehavior* out = inv.weaponAt(slot);
      if (!out) return;
      // Either the old weapon is thrown out as a pick-up of its own, or it just stops being owned
      // and nothing appears in the world.
      if (removeOnUse && !w->dropWillDupe) {
        inv.DropWeapon(slot);
      } else {
        out->haveWeapon = false;
        out->dropWillDupe = false;
      }
    };
    const WeaponBehavior* drawn = inv.weaponAt(inv.currentWeapon);
    if (drawn && drawn->droppable) {
      makeRoom(inv.currentWeapon);
    } else {
      // One pass round the slots; with nothing droppable nothing makes room.
      const int n = inv.slotCount();
      weaponToDrop = -1;
      for (int step = 0; step < n && weaponToDrop < 0; ++step) {
        // Wraps round the end: with slot 3 drawn and five slots, the order is 3, 4, 0, 1, 2.
        const int i = (inv.currentWeapon + step) % n;
        const WeaponBehavior* c = inv.weaponAt(i);
        if (c && c->haveWeapon && c->droppable) weaponToDrop = i;
      }
      if (weaponToDrop >= 0) makeRoom(weaponToDrop);
    }
  }
  // Ownership comes before select(), which refuses a weapon the player does not own.
  w->haveWeapon = true;
  // A pick-up that stays in place could be used again and again, so its weapon is marked and
  // dropControls will not drop it on a key press.
  w->dropWillDupe = !removeOnUse;
  inv.select(weaponNumber);
  inv.UpdateTotalWeapons();
}

// --- ammunition ------------------------------------------------------------------------------

void AmmoPickup::describe(eng::ClassBuilder<AmmoPickup>& c) { c.op(ops::PickUpItem, &AmmoPickup::PickUpItem); }

void AmmoPickup::PickUpItem(eng::GameObject*) {
  // An arrow in flight carries a switched-off pick-up.
  if (!enabled()) return;
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = pickups::inventory(engine());
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  WeaponBehavior* w = inv ? inv->weaponAt(weaponNumber) : nullptr;
  if (!w) return;
  if (w->ammo >= w->maxAmmo) {
    pickups::playAt(*this, fullSound);
    return;
  }
  // A negative `ammoToAdd` counts as zero, so a pick-up never takes ammunition away.
  w->ammo = std::min(w->ammo + std::max(0, ammoToAdd), w->maxAmmo);
  pickups::playAt(*this, pickupSound);
  // Ammunition that is the weapon itself (grenades, arrows) gives the weapon too.
  if (!w->haveWeapon && !w->doReload && !w->nonReloadWeapon) {
    w->haveWeapon = true;
    inv->select(weaponNumber);
    inv->UpdateTotalWeapons();
  }
  if (removeOnUse) pickups::remove(*this);
}
