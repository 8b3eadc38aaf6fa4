/*
 * Proves at compile time that the weapon table obeys the rules its users depend on, and gives
 * checked lookup by slot at run time. The constexpr helpers feed the static_asserts, so a table
 * edit that breaks a rule stops the build instead of misbehaving in play. Only find() is visible
 * outside.
 */
#include "weapons/weapon_catalogue.h"

namespace weapon_catalogue {

namespace {

constexpr bool slotsInOrder() {
  for (int i = 0; i < kSlots; ++i)
    if (kWeapons[i].slot != i) return false;
  return true;
}

// The listed rows are one run, so "store weapon n" is a slot.
constexpr bool storeIsOneRun() {
  // Slots 15 to 24 are listed now. Unlisting 18 would shrink the run to 15 to 23, and the check
  // would fail at 18.
  for (int i = 0; i < kSlots; ++i) {
    const bool inRun = i >= kStoreFirstSlot && i < kStoreFirstSlot + kStoreWeapons;
    if (kWeapons[i].store.listed != inRun) return false;
  }
  return true;
}

// The bounds test comes first, so a bad slot constant yields false and its assertion's failure,
// not an out-of-range read.
constexpr bool is(int slot, Kind kind) { return slot >= 0 && slot < kSlots && kWeapons[slot].kind == kind; }
constexpr bool isFirearm(int slot) { return is(slot, Kind::Gun) || is(slot, Kind::Shotgun); }
constexpr bool listed(int slot) { return slot >= 0 && slot < kSlots && kWeapons[slot].store.listed; }

constexpr bool grenadesMatchRows() {
  int rows = 0;
  for (const WeaponEntry& w : kWeapons) rows += w.kind == Kind::Grenade ? 1 : 0;
  if (rows != static_cast<int>(kGrenades.size())) return false;
  for (const GrenadeEntry& g : kGrenades)
    if (!is(g.slot, Kind::Grenade)) return false;
  return true;
}

constexpr bool rulesFitTheirKinds() {
  for (const WeaponEntry& w : kWeapons) {
    // Holds both ways: a melee row must have a delay and other kinds must not. Blocking, below, is
    // one-way, since the knife is melee without it.
    if ((w.swingDelay > 0) != (w.kind == Kind::Melee)) return false;
    if (w.blocks && w.kind != Kind::Melee) return false;
    if ((w.projectile != pool::None) != (w.kind == Kind::Bow)) return false;
    if ((w.flashlight || w.viewClimb) && w.kind != Kind::Gun && w.kind != Kind::Shotgun) return false;
    if (w.zoomFov <= 0 || w.zoomFov >= 180 || w.zoomSensitivity <= 0) return false;
  }
  return true;
}

constexpr int startingCount() {
  int n = 0;
  for (const WeaponEntry& w : kWeapons) n += w.owned && w.counted ? 1 : 0;
  return n;
}

static_assert(slotsInOrder(), "a row's slot is its index");
// Slots 15 to 24 already fill the limit of 10, so one more owned, counted row fails here.
static_assert(startingCount() <= kCarryLimit, "the starting arsenal fits the carry limit");
static_assert(storeIsOneRun(), "the store's rows are one run of slots");
static_assert(grenadesMatchRows(), "one grenade type per grenade row");
static_assert(rulesFitTheirKinds(), "a rule column set on a kind it does not apply to");
static_assert(is(kUnarmedSlot, Kind::Unarmed) && kUnarmedSlot == 0, "slot 0 is empty hands");
static_assert(isFirearm(kBackupSlot) && !kWeapons[kBackupSlot].counted, "the backup weapon is an uncounted gun");
static_assert(is(kPistolSlot, Kind::Gun) && is(kKnifeSlot, Kind::Melee) && is(kMacheteSlot, Kind::Melee));
static_assert(is(kBowSlot, Kind::Bow) && is(kLongbowSlot, Kind::Bow));
static_assert(listed(kFirstRunSlot), "the first-run weapon is a store weapon");
static_assert(isFirearm(kPickupGunSlot), "the pick-up gun is a gun");
// Both ends are inclusive; starting at 1 or above keeps empty hands out.
static_assert(kRandomGunFirst <= kRandomGunLast && kRandomGunFirst >= 1 && kRandomGunLast < kSlots);
static_assert(kRandomWeaponFirst <= kRandomWeaponLast && kRandomWeaponFirst >= 1 && kRandomWeaponLast < kSlots);
static_assert(kGrenadeChildIndex < kSlots);

}  // namespace

const WeaponEntry* find(int slot) {
  // The last valid slot is kSlots - 1. The result points into the constant table, so callers never
  // free it.
  if (slot < 0 || slot >= kSlots) return nullptr;
  return &kWeapons[slot];
}

}  // namespace weapon_catalogue
