#pragma once
// One slot of the player's arsenal: ownership, ammunition and damage. The firing, reload and
// hit processing are filled in by the weapons work; the names and defaults here are final.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/routine.h"

class WeaponBehavior : public eng::Behaviour<WeaponBehavior> {
 public:
  // After the player, its walker, look and camera: a shot reads this frame's view and stance.
  static constexpr int kExecutionOrder = -100;

  // Inventory and kind.
  bool haveWeapon = false;
  bool cycleSelect = true;
  bool droppable = true;
  bool addsToTotalWeaps = true;
  int weaponNumber = 0;
  bool unarmed = false;
  float meleeSwingDelay = 0;
  float tpMeleeSwingDelay = 1;
  bool dropWillDupe = false;
  eng::ObjectRef weaponDropObj;

  // Ammunition.
  int ammo = 150;
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;
  int bulletsNeeded = 0;
  int bulletsReloaded = 0;

  // Damage and reach. The mission controller overwrites `damage` by mission number.
  int damage = 10;
  float damageAmt = 0;
  int force = 200;
  float range = 100;

  bool isOffhandThrow = false;

  // Timing.
  float fireRate = 0.097f;
  float shootStartTime = -16;  // time of the last shot
  bool shooting = false;       // from a shot until 0.2 s later
  float startTime = 0;         // when the weapon was drawn
  float readyTime = 0.6f;
  float readyTimeAmt = 0.6f;   // no shots until startTime + readyTimeAmt
  float releaseTime = 0.5f;
  float releaseTimer = 0.5f;   // the last release of a pull-and-release weapon
  bool fireOnReleaseState = false;
  bool pullAnimState = false;
  float fireHoldTimer = 0;

  // Melee and block (the block rule is the player's).
  bool meleeActive = false;
  bool zoomIsBlock = false;
  bool canZoom = true;
  bool hitCancelsBlock = true;
  bool slomoBackstab = true;
  bool onlyBlockMelee = false;
  bool shootFromBlock = false;
  float blockDefenseAmt = 0.5f;
  float blockCoverage = 0.45f;
  eng::ClipRef blockSound;

  // Reload.
  float reloadTime = 1.75f;
  float reloadLastTime = 1.2f;
  float reloadStartTime = -16;
  float reloadEndTime = -16;
  float reloadLastStartTime = -16;
  bool lastReload = false;

  // Shot geometry.
  eng::Vec3 origin;
  eng::Vec3 weaponLookDirection = eng::Vec3::forward();

  // View.
  float zoomFOV = 55;
  float zoomFOVTp = 0;
  float zoomFOVDz = 53;
  float zoomSensitivity = 0.3f;
  bool showAimingCrosshair = true;
  bool showZoomedCrosshair = false;
  bool fpZoomForTp = false;  // aiming in third person drops to first person
  bool canJumpZoom = false;  // may jump while aimed

  static void describe(eng::ClassBuilder<WeaponBehavior>& c) {
    c.order(kExecutionOrder);
    c.op("InitializeWeapon", &WeaponBehavior::InitializeWeapon);
    c.op("Reload", &WeaponBehavior::Reload);
  }

  // Draws the weapon (called by the inventory's selection).
  void InitializeWeapon() {}
  // Starts a reload as the reload control would; whether it did.
  bool CheckForReload() { return false; }
  // Drops a pull in progress (bows, grenades).
  void CancelWeaponPull(bool neutralAnim) {
    (void)neutralAnim;
    fireOnReleaseState = false;
    pullAnimState = false;
    fireHoldTimer = 0;
  }
  // The reload routine; for now only its first step, the story mission's low-ammunition hint.
  eng::Routine Reload();
};
