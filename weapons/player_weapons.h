#pragma once
// The player's arsenal on the scene object "FPS Weapons": an ordered list of weapon slots and
// the operations the game uses to draw fixed slots. Only what the mission code needs is in
// place; the switching animations, controls, grenades and drops are filled in by the weapons
// work under these names.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "weapons/weapon_behavior.h"

class PlayerWeapons : public eng::Behaviour<PlayerWeapons> {
 public:
  // With the weapons, after the player and its view.
  static constexpr int kExecutionOrder = WeaponBehavior::kExecutionOrder;

  // The game's fixed slots.
  static constexpr int kUnarmedSlot = 0;
  static constexpr int kPistolSlot = 12;
  static constexpr int kKnifeSlot = 13;
  static constexpr int kPickupGunSlot = 19;

  eng::ObjectRef playerObj;
  eng::ObjectRef cameraObj;
  eng::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
  int firstWeapon = 0;     // the slot the game last asked for
  int maxWeapons = 10;
  int backupWeapon = 1;
  int grenadeWeapon = 0;
  int totalWeapons = 0;
  int currentWeapon = 0;   // the drawn slot
  int currentGrenade = 0;
  std::vector<eng::ObjectRef> weaponOrder;  // the slots; slot 0 is empty hands
  std::vector<eng::ObjectRef> grenadeOrder;
  bool switching = false;         // for 0.87 s after switchTime
  float switchTime = -16;         // when the last switch began
  float sprintSwitchTime = -16;
  bool displayingGrenade = false;
  bool pullGrenadeState = false;  // an off-hand grenade throw is in progress
  bool grenadeThrownState = false;
  bool offhandThrowActive = false;
  bool cameraToggleState = false;  // the view was toggled this frame (set by the camera)
  float cameraToggleTime = -16;
  bool dropWeapon = false;

  static void describe(eng::ClassBuilder<PlayerWeapons>& c);

  void start() override;

  void SelectDefaultGun();
  void SelectPistol();
  void SelectKnife();
  void SelectWeapon();
  void Showrandomgun();
  void ShowRandomWeapon();
  void ShowunArmed();
  void UpdateTotalWeapons();
  // The selection routine: draws slot `index` and holsters every other slot. A slot out of
  // range, or one the player does not own (other than empty hands), is refused.
  eng::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);

  // The weapon in slot `slot`, or nullptr.
  WeaponBehavior* weaponAt(int slot) const;

 private:
  void select(int index);
};
