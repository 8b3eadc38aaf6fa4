#pragma once
// The player's arsenal on the scene object "FPS Weapons": an ordered list of weapon slots, which
// of them the player owns, which one is drawn, the grenade types, and the switching between them
// with its animations and timing. The game draws fixed slots through the operations below (the
// stored loadout, the pistol, the knife, empty hands, a random gun, the mission's pick-up gun);
// the player's own controls switch, cycle grenades, throw one off-hand, holster and drop.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_carrier.h"
#include "weapons/weapon_catalogue.h"

namespace eng {
class Animator;
}

class PlayerWeapons : public eng::Behaviour<PlayerWeapons> {
 public:
  // With the weapons, after the player and its view.
  static constexpr int kExecutionOrder = WeaponBehavior::kExecutionOrder;

  // The game's fixed slots.
  static constexpr int kUnarmedSlot = weapon_catalogue::kUnarmedSlot;
  static constexpr int kPistolSlot = weapon_catalogue::kPistolSlot;
  static constexpr int kKnifeSlot = weapon_catalogue::kKnifeSlot;
  static constexpr int kPickupGunSlot = weapon_catalogue::kPickupGunSlot;
  static constexpr int kRandomGunFirst = weapon_catalogue::kRandomGunFirst;
  static constexpr int kRandomGunLast = weapon_catalogue::kRandomGunLast;
  static constexpr int kRandomWeaponFirst = weapon_catalogue::kRandomWeaponFirst;
  static constexpr int kRandomWeaponLast = weapon_catalogue::kRandomWeaponLast;

  static constexpr float kSwitchSeconds = 0.87f;
  static constexpr float kSprintSwitchSeconds = 0.44f;

  eng::ObjectRef playerObj;  // taken from the camera's player when unset
  eng::ObjectRef cameraObj;  // the camera's parent
  // The player's rig (input, walker, vitals, aim view, camera), resolved at start from playerObj.
  eng::Ref<WeaponCarrier> carrier;
  eng::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;  // the drawn weapon
  eng::Ref<eng::Animator> WeaponObjAnimatorComponent;       // the outgoing weapon's
  eng::Ref<eng::Animator> CurWeaponObjAnimatorComponent;    // each slot's in turn
  eng::Ref<eng::Animator> CameraAnimatorComponent;
  int firstWeapon = 0;  // the slot of the weapon in hand the game last granted
  int maxWeapons = 10;
  int backupWeapon = 1;
  int grenadeWeapon = 0;
  int totalWeapons = 0;
  int currentWeapon = 0;  // the drawn slot
  int currentGrenade = 0;
  std::vector<eng::ObjectRef> weaponOrder;  // the slots; slot 0 is empty hands
  std::vector<eng::Ref<WeaponBehavior>> weaponBehaviors;
  std::vector<eng::ObjectRef> grenadeOrder;  // each also a slot of weaponOrder
  eng::ObjectRef myTransform;
  eng::ObjectRef mainCamTransform;
  eng::Color waterMuzzleFlashColor{0.4f, 0.6f, 1, 1};
  float switchTime = -16;
  float sprintSwitchTime = -16;
  bool switching = false;
  bool displayingGrenade = false;
  float grenDisplayTime = -16;
  bool sprintSwitching = false;
  bool proneMove = false;
  bool cameraToggleState = false;  // the view was toggled this frame (set by the camera)
  float cameraToggleTime = -16;
  bool dropWeapon = false;
  bool deadDropped = false;
  eng::ClipRef changesnd;
  bool audioPaused = false;
  std::vector<eng::Ref<eng::AudioSource>> aSources;
  eng::Ref<eng::AudioSource> aSource;  // the extra 2D output on the player
  eng::ObjectRef sunLightObj;
  eng::Color shadeColor = eng::Color::white();
  int prevWepToGrenIndex = 0;
  bool pullGrenadeState = false;
  bool grenadeThrownState = false;
  bool offhandThrowActive = false;
  eng::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;
  float shellParentTime = 0.5f;
  float shellDzParentTime = 0.1f;
  float shellBtParentTime = 0.2f;

  static void describe(eng::ClassBuilder<PlayerWeapons>& c);

  void start() override;
  void update() override;
  void lateUpdate() override;

  void SelectDefaultGun();
  void SelectPistol();
  void SelectKnife();
  void SelectWeapon();
  void Showrandomgun();
  void ShowRandomWeapon();
  void ShowunArmed();
  void DropWeapon(int weapon);
  void UpdateTotalWeapons();
  void GiveAllWeaponsAndAmmo();
  // The selection routine: draws slot `index` and holsters every other slot.
  eng::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  // After a grenade-select press: back to the previous weapon a second later.
  eng::Routine DisplayGrenade();

  // The weapon in slot `slot`, or nullptr.
  WeaponBehavior* weaponAt(int slot) const;
  int slotCount() const { return static_cast<int>(weaponOrder.size()); }
  // The next (or previous) slot the player's controls would draw, or -1 when there is none.
  int nextWeaponSlot() const;
  int previousWeaponSlot() const;
  // The slot a mission or match starts with: the stored loadout when it is an owned weapon, else
  // the first run's weapon.
  int loadoutSlot() const;
  // Starts the selection routine for a slot; a slot out of range is refused.
  void select(int index, bool isOffhandThrow = false, bool endOffhandThrow = false);
  // Why selecting `index` now would be refused, in a few words; nullptr when it would go ahead.
  const char* selectRefusal(int index, bool isOffhandThrow = false) const;

 private:
  void resolveLinks();
  bool controlsAllowed(const CarrierStance& s, const CarrierControls& in, float now) const;
  void grenadeControls(const CarrierControls& in, const CarrierStance& s, float now);
  void dropControls(const CarrierControls& in, const CarrierStance& s);
  void switchControls(const CarrierControls& in, const CarrierStance& s);
  void viewToggleStep();
  void pauseStep();
  void respawnStep(const CarrierStance& s);
  void grant(int slot);
  void trigger(eng::Animator* a, int hash);
  float now() const;
  float sceneTime() const;

  int deadDroppedSlot_ = -1;  // the weapon the death drop took, given back at a match respawn
};
