#include "weapons/player_weapons.h"

#include <string>

#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"

void PlayerWeapons::describe(eng::ClassBuilder<PlayerWeapons>& c) {
  c.order(kExecutionOrder);
  c.op("SelectDefaultGun", &PlayerWeapons::SelectDefaultGun);
  c.op("SelectPistol", &PlayerWeapons::SelectPistol);
  c.op("SelectKnife", &PlayerWeapons::SelectKnife);
  c.op("SelectWeapon", static_cast<void (PlayerWeapons::*)()>(&PlayerWeapons::SelectWeapon));
  c.op("Showrandomgun", &PlayerWeapons::Showrandomgun);
  c.op("ShowRandomWeapon", &PlayerWeapons::ShowRandomWeapon);
  c.op("ShowunArmed", &PlayerWeapons::ShowunArmed);
  c.op("UpdateTotalWeapons", &PlayerWeapons::UpdateTotalWeapons);
}

void PlayerWeapons::start() {
  firstWeapon = engine().settings().getInt(keys::SelectedGunIndex, 0);
  CurrentWeaponBehaviorComponent = weaponAt(firstWeapon);
  for (std::size_t i = 0; i < weaponOrder.size(); ++i)
    if (WeaponBehavior* w = weaponAt(static_cast<int>(i))) w->weaponNumber = static_cast<int>(i);
  select(kUnarmedSlot);
  UpdateTotalWeapons();
}

WeaponBehavior* PlayerWeapons::weaponAt(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= weaponOrder.size()) return nullptr;
  eng::GameObject* o = weaponOrder[static_cast<std::size_t>(slot)].get();
  return o ? o->getComponent<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::select(int index) {
  if (!gameObject().activeInHierarchy()) return;
  startRoutine(SelectWeapon(index, false, false));
}

void PlayerWeapons::SelectDefaultGun() {
  firstWeapon = engine().settings().getInt(keys::SelectedGunIndex, 0);
  select(firstWeapon);
}

void PlayerWeapons::SelectPistol() {
  firstWeapon = kPistolSlot;
  select(kPistolSlot);
}

void PlayerWeapons::SelectKnife() {
  firstWeapon = kKnifeSlot;
  select(kKnifeSlot);
}

void PlayerWeapons::SelectWeapon() {
  firstWeapon = kPickupGunSlot;
  select(kPickupGunSlot);
}

void PlayerWeapons::Showrandomgun() {
  firstWeapon = engine().random().range(12, 22);
  select(firstWeapon);
}

void PlayerWeapons::ShowRandomWeapon() {
  firstWeapon = engine().random().range(17, 23);
  select(firstWeapon);
}

void PlayerWeapons::ShowunArmed() { select(kUnarmedSlot); }

void PlayerWeapons::UpdateTotalWeapons() {
  totalWeapons = 0;
  for (std::size_t i = 0; i < weaponOrder.size(); ++i)
    if (WeaponBehavior* w = weaponAt(static_cast<int>(i)); w && w->haveWeapon && w->addsToTotalWeaps) ++totalWeapons;
}

eng::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  (void)endOffhandThrow;
  WeaponBehavior* target = weaponAt(index);
  if (!target) {
    eng::log::warning("PlayerWeapons: no weapon in slot " + std::to_string(index));
    co_return;
  }
  if ((!target->haveWeapon && index != kUnarmedSlot) || (!target->cycleSelect && !isOffhandThrow)) co_return;
  // Once a weapon is drawn, next/previous skip empty hands.
  if (index != kUnarmedSlot)
    if (WeaponBehavior* hands = weaponAt(kUnarmedSlot)) hands->haveWeapon = false;
  for (std::size_t i = 0; i < weaponOrder.size(); ++i) {
    eng::GameObject* o = weaponOrder[i].get();
    if (!o) continue;
    if (static_cast<int>(i) == index) {
      CurrentWeaponBehaviorComponent = target;
      o->setActive(true);
      target->InitializeWeapon();
      currentWeapon = index;
    } else {
      o->setActive(false);
    }
  }
}
