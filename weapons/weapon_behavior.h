#pragma once
// One slot of the player's arsenal, on the slot's scene object under "Weapon Pivot V Bob". One
// class covers every kind of weapon, chosen by its settings: hit-scan guns (one ray a shot, or
// pellets), melee weapons (a short sphere sweep after the swing), thrown or launched projectiles
// from the object pool (grenades, arrows) and empty hands. It owns the magazine and reserve, the
// fire modes, the shot clock on the audio clock (so automatic fire sounds even), spread and kick,
// the reload (whole magazine or round by round), the off-hand melee attack, the routing of a
// hit's damage by the struck layer, and the flashlight. Only the drawn slot is active.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/types.h"
#include "weapons/weapon_carrier.h"

namespace eng {
class Animator;
class Light;
class ParticleSystem;
class Renderer;
class Rigidbody;
}  // namespace eng
class PlayerWeapons;
class WeaponEffects;
class AmmoText;

class WeaponBehavior : public eng::Behaviour<WeaponBehavior> {
 public:
  // After the player, its walker, look and camera: a shot reads this frame's view and stance.
  static constexpr int kExecutionOrder = -100;

  // --- inventory and kind
  bool haveWeapon = false;
  bool cycleSelect = true;
  bool droppable = true;
  bool addsToTotalWeaps = true;
  int weaponNumber = 0;
  bool unarmed = false;
  float meleeSwingDelay = 0;  // > 0: a melee weapon
  float tpMeleeSwingDelay = 1;
  bool dropWillDupe = false;
  eng::ObjectRef weaponDropObj;  // the pick-up template spawned when dropped
  bool sprintAnimState = false;  // set by the inventory's switch animations
  bool sprintState = false;

  // --- ammunition
  int ammo = 150;
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;
  int bulletsNeeded = 0;
  int bulletsReloaded = 0;

  // --- damage and reach. The mission controller overwrites `damage` by mission number.
  int damage = 10;
  float damageAmt = 0;
  int force = 200;
  float range = 100;
  float rangeAmt = 0;
  int projectileCount = 1;
  int hitCount = 0;
  uint32_t bulletMask = eng::kDefaultRaycastLayers;  // set in the scene
  uint32_t liquidMask = eng::kDefaultRaycastLayers;  // bulletMask without the water layer

  // --- fire modes and timing
  float fireRate = 0.097f;
  bool fireModeSelectable = false;
  bool fireModeState = false;
  bool semiAuto = false;
  bool semiState = false;
  bool burstFire = false;
  bool burstAndAuto = false;
  int burstShots = 3;
  bool burstState = false;
  int burstShotsFired = 0;
  bool burstHold = false;
  bool silentShots = false;
  bool initialSilentShots = false;
  bool fireableUnderwater = true;
  bool waterFireState = false;
  bool cantFireState = false;
  float shootStartTime = -16;  // time of the last shot
  bool shooting = false;       // from a shot until 0.2 s later
  bool canShoot = true;        // false while the weapon is lowered
  float recoveryTime = 0;
  float recoveryTimeAmt = 0.4f;
  float startTime = 0;  // when the weapon was drawn
  float readyTime = 0.6f;
  float readyTimeAmt = 0.6f;  // no shots until startTime + readyTimeAmt
  float offhandThrowReadyMod = 0.4f;
  bool disableFiring = false;
  double nextFireTime = 0;
  double lastFireTime = 0;
  double time = 0;
  double oldTime = 0;
  double schedulingTime = 0.1;
  double firingPauseMinimumTime = 0.05;
  float oldTimeChecked = 0;
  bool audioDisabled = false;
  eng::Ref<eng::AudioSource> autoFireAsource1;
  eng::Ref<eng::AudioSource> autoFireAsource2;
  bool curAutofireAsource = false;
  float firePitch = 1;
  float fireVol = 0.9f;

  // --- spread and recoil
  float shotSpread = 0.01f;  // set in the scene
  float shotSpreadAmt = 0;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float aimDirRecoilIncrease = 2;
  float viewKickIncrease = 1.75f;
  int bulletsJustFired = 0;
  bool useWeaponKick = true;
  float kickUp = 7;
  float kickSide = 2;
  float kickRoll = 15;
  float kickUpAmt = 0;
  float kickSideAmt = 0;
  float kickRollAmt = 20;
  float kickBackAmtUnzoom = -0.025f;
  float kickBackAmtZoom = -0.0175f;
  bool useViewClimb = false;
  float viewClimbUp = 1;
  float viewClimbSide = 1;
  float viewClimbRight = 0.75f;
  // The climb stays within viewClimbMax degrees of the aim on each axis and goes back at
  // viewClimbReturn degrees a second once the weapon stops firing, so a long burst never
  // carries the view away.
  float viewClimbMax = 2;
  float viewClimbReturn = 6;
  float randZkick = 0;
  eng::Quat kickRotation;

  // --- projectiles and fire-on-release
  int projectilePoolIndex = 0;  // 0: hit-scan; else the pool entry of the projectile
  float projSpawnForward = 0.5f;
  eng::ObjectRef projectile;
  eng::Ref<eng::Rigidbody> projBody;
  float projectileForce = 10;  // set in the scene
  float projectileForceAmt = 0;
  bool pullProjectileForce = false;
  float minimumProjForce = 1.5f;
  float projRotUp = 0;
  float projRotSide = 0;
  bool fireOnRelease = false;
  bool fireOnReleaseState = false;
  bool doReleaseFire = false;
  bool pullAnimState = false;
  bool releaseAnimState = false;
  float pullTime = 0.5f;
  float pullTimer = 0.5f;
  float releaseTime = 0.5f;
  float releaseTimer = 0.5f;  // the last release of a pull-and-release weapon
  float maxHoldTime = 3;
  float fireHoldTimer = 0;
  float fireHoldMult = 0;
  float fuseTime = 2;
  bool isOffhandThrow = false;

  // --- melee and block (the block rule is the player's)
  bool offhandMeleeAttack = false;
  float meleeAttackTime = 0.3f;
  float offhandMeleeDelay = 0.15f;
  float offhandMeleeRange = 1.5f;
  float offhandMeleeDamage = 100;
  bool allowDownwardMelee = true;
  bool meleeIfNoAmmo = false;
  float lastMeleeTime = -16;
  bool meleeBlendState = false;
  bool meleeActive = false;
  bool swingSide = false;
  bool zoomIsBlock = false;
  bool canZoom = true;
  bool hitCancelsBlock = true;
  bool slomoBackstab = true;
  bool onlyBlockMelee = false;
  bool shootFromBlock = false;
  float blockDefenseAmt = 0.5f;
  float blockCoverage = 0.45f;

  // --- reload
  float reloadTime = 1.75f;
  float reloadLastTime = 1.2f;
  float reloadStartTime = -16;
  float reloadEndTime = -16;
  float reloadLastStartTime = -16;
  bool lastReload = false;
  bool sprintReloadState = false;  // the running reload was asked for with the reload control
  bool reloadState = false;

  // --- shot geometry
  eng::ObjectRef shotOrigin;  // optional
  eng::Vec3 origin;
  float shotOriginDist = 0.5f;
  eng::Vec3 direction;
  eng::Vec3 weaponRayOrigin;  // weaponRay: from the camera along the pivot's forward
  eng::Vec3 weaponRayDirection = eng::Vec3::forward();
  eng::Vec3 weaponLookDirection = eng::Vec3::forward();
  eng::Vec3 lookDirection = eng::Vec3::forward();  // third-person aim
  float horizontal = 0;
  float vertical = 0;

  // --- view (read by the aim view and the camera)
  float zoomFOV = 55;
  float zoomFOVTp = 0;
  float zoomFOVDz = 53;
  float zoomSensitivity = 0.3f;
  bool showAimingCrosshair = true;
  bool showZoomedCrosshair = false;
  bool PistolSprintAnim = false;
  bool verticalWeapon = false;
  int tpWeaponAnimType = 0;  // third-person animation set; 6 bow, 7 thrown
  bool tpUseShotgunAnims = false;
  bool fpZoomForTp = false;  // aiming in third person drops to first person
  bool canJumpZoom = false;  // may jump while aimed
  eng::Vec3 gunAngles;
  eng::Vec3 gunAnglesTarget;
  eng::Vec3 gunAngleVel;
  eng::Vec3 unzoomScale = eng::Vec3::one();  // the mesh's scale in first person
  // The hip pose of the slot under the weapon pivot (the aim view's placement); a switch drops
  // the slot and it rises back here.
  float unzoomXPosition = 0;
  float unzoomYPosition = 0;
  float unzoomZPosition = 0;
  // The rest of the aim view's placement, set in the scene per weapon: aimed and backstab
  // poses, the crouched, walking and running offsets, the idle sway and the strafe lean.
  float zoomXPosition = 0;
  float zoomYPosition = 0;
  float zoomZPosition = 0;
  float backstabXPosition = 0;
  float backstabYPosition = 0;
  float backstabZPosition = 0;
  float crouchXPosition = 0;
  float crouchYPosition = 0;
  float crouchWalkYPosition = 0;
  float walkYPosition = 0;
  float sprintXPosition = 0;
  float sprintYPosition = 0;
  float sprintZPosition = 0;
  float pullBackAmt = 0;  // a drawn bow pulls the weapon back by this times the draw
  float idleSwayAmt = 1;
  float swimIdleSwayAmt = 1;
  float zoomIdleSwayAmt = 1;
  float strafeSideUnzoom = 0;
  float strafeSideZoom = 0;
  float strafeSideSprint = 0;
  // Weapon bob per movement state (scales of the bob animation's weapon values).
  eng::Vec3 walkBobPosition = eng::Vec3::one();
  eng::Vec3 walkBobAngles = eng::Vec3::one();
  eng::Vec3 sprintBobPosition = eng::Vec3::one();
  eng::Vec3 sprintBobAngles = eng::Vec3::one();
  eng::Vec3 crouchBobPosition = eng::Vec3::one();
  eng::Vec3 crouchBobAngles = eng::Vec3::one();
  eng::Vec3 proneBobPosition = eng::Vec3::one();
  eng::Vec3 proneBobAngles = eng::Vec3::one();
  eng::Vec3 zoomBobPosition = eng::Vec3::one();
  eng::Vec3 zoomBobAngles = eng::Vec3::one();
  // Look sway factors and the deadzone-aiming box (degrees).
  float swayAmountUnzoomed = 1;
  float swayAmountZoomed = 1;
  float horizontalDZ = 48;
  float verticalDZUpper = 31;
  float verticalDZLower = 12;
  // --- the third-person body's copy of this weapon (set by the player's body model)
  eng::Ref<eng::Animator> PlayerModelAnim;
  eng::Ref<eng::Animator> tpShotgunAnim;
  eng::Ref<eng::Animator> tpPistolAnim;
  eng::Ref<eng::Animator> tpBowAnim;
  eng::ObjectRef thirdPersonSmokePos;
  eng::Ref<eng::Renderer> TPmuzzleRenderer;
  float tpSwingTimeL = 1;
  float tpSwingTimeR = 1;
  bool tpOffhandMeleeIsBash = false;

  // --- presentation: muzzle flash and light, smoke, tracers
  eng::ObjectRef muzzleFlash;  // carries a renderer; its forward is the barrel's
  eng::Ref<eng::Light> muzzleLight;
  eng::Ref<eng::ParticleSystem> muzzleSmokeParticles;
  eng::Ref<eng::ParticleSystem> barrelSmokeParticles;
  float muzzleFlashReduction = 6.5f;
  float muzzleLightDelay = 0.1f;
  float muzzleLightReduction = 100;
  int barrelSmokeShots = 5;
  float barrelSmokeTime = 1;  // seconds the barrel smokes after a long burst
  bool muzzActive = false;
  bool useTracers = true;
  float tracerDist = 2;
  float tracerDistSwim = 1;
  eng::ObjectRef meshObj;  // the weapon's model, shrunk in third person

  // --- shells
  bool spawnShell = false;
  float shellEjectDelay = 0;
  eng::ObjectRef shellEjectPosition;
  eng::ObjectRef shellEjectPositionZoom;  // optional
  eng::ObjectRef shellEjectPositionTP;
  int shellRBPoolIndex = 0;
  eng::Vec3 shellScale = eng::Vec3::one();
  float shellForce = 0.2f;
  float shellUp = 0.75f;
  float shellSide = 1;
  float shellForward = 0.1f;
  float shellRotateUp = 0.25f;
  float shellRotateSide = 0.25f;
  int shellDuration = 5;

  // --- flashlight
  bool useLight = false;
  bool lightOn = false;
  bool useZoomSwitch = false;
  bool flipLightFacing = false;
  eng::ObjectRef lightConeMesh;
  eng::Ref<eng::Light> spot;
  eng::Ref<eng::Light> point;
  eng::ObjectRef lightBase;  // the flashlight's mount; the light turns like it

  // --- sounds
  eng::ClipRef fireSnd, meleeSnd, reloadSnd, reloadLastSnd, noammoSnd, readySnd, pullSnd, blockSound;
  eng::Ref<eng::AudioSource> firefx;   // the weapon object's first audio output
  eng::Ref<eng::AudioSource> otherfx;  // its second

  // --- links, resolved when drawn
  eng::ObjectRef playerObj;
  eng::ObjectRef weaponObj;  // "FPS Weapons"
  eng::Ref<WeaponCarrier> carrier;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<WeaponEffects> WeaponEffectsComponent;
  eng::Ref<eng::Animator> WeaponAnimatorComponent;
  std::vector<eng::Ref<AmmoText>> ammoTexts;  // the two HUD labels
  eng::ObjectRef ammoHud;                      // their canvas
  std::vector<eng::Ref<eng::Renderer>> gunRenderers;  // shaded with the inventory's colour

  static void describe(eng::ClassBuilder<WeaponBehavior>& c);

  void start() override;
  void update() override;
  void onDisable() override;

  // Draws the weapon (called by the inventory's selection).
  void InitializeWeapon();
  // Takes a shot, a swing or a throw when every gate lets it through.
  void Fire();
  // One shot, swing or throw: the routine behind Fire().
  eng::Routine FireOneShot();
  // The damage and effects of one ray or sweep hit.
  void HitObject(const eng::RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast);
  // The reload routine; started by the name "Reload".
  eng::Routine Reload();
  // Starts a reload as the reload control would; whether it did.
  bool CheckForReload();
  eng::Vec3 SprayDirection();
  void WeaponKick();
  // Drops a pull in progress (bows, grenades).
  void CancelWeaponPull(bool neutralAnim);
  // The shot sound on the two alternating outputs, scheduled on the audio clock.
  void PlayerAltAutoFireSources(double playTime);
  // Ejects a shell from the pool; in third person (or with an ejection delay) it waits first.
  eng::Routine SpawnShell();

  bool isMelee() const { return meleeSwingDelay > 0; }
  bool roundByRound() const { return bulletsToReload != bulletsPerClip; }
  // What the ammunition labels count: a gun's magazine, else the reserve (grenades, bows, melee).
  bool showsMagazine() const { return doReload && !isMelee() && !unarmed; }
  int roundsShown() const { return showsMagazine() ? bulletsLeft : ammo; }

 private:
  void resolveLinks();
  void firstFrameSetup();
  void viewStep(const CarrierStance& s, float now);
  void emptyClickStep(const CarrierControls& in, const CarrierStance& s, float now);
  void loweredStep(const CarrierControls& in, const CarrierStance& s, float now);
  void fireModeStep(const CarrierControls& in, float now);
  void pitchStep(float timeScale);
  void muzzleFadeStep(const CarrierStance& s, float now, float dt);
  void reloadTriggers(const CarrierControls& in, const CarrierStance& s, float now);
  void manualReload(const CarrierControls& in, float now);
  void cancelReload(const CarrierStance& s, float now);
  void pullStep(const CarrierControls& in, const CarrierStance& s, float now, float dt);
  void offhandMeleeStep(const CarrierControls& in, const CarrierStance& s, float now);
  void triggerStep(const CarrierControls& in, const CarrierStance& s, float now);
  void burstStep(const CarrierStance& s, float now);
  void anglesAndLightStep(const CarrierControls& in, const CarrierStance& s, float dt);
  void toggleLight(bool on);
  bool fireGates(const CarrierStance& s, float now);
  void takeShot(const CarrierStance& s, float now);
  void firearmShot(const CarrierStance& s);
  void pelletShot(const CarrierStance& s, eng::Transform& cam);
  void meleeSweep(const CarrierStance& s, eng::Transform& cam);
  void launchProjectile(const CarrierStance& s, eng::Transform& cam);
  void MuzzFlash(const CarrierStance& s);
  void EmitTracers(eng::Vec3 from, eng::Vec3 dir);
  void ejectShell(const CarrierStance& s);
  void playOther(const eng::ClipRef& clip, float pitch);
  void weaponTrigger(int hash);
  void cameraTrigger(int hash, float speed = 1);
  void bodyTrigger(int hash);
  bool animationPast(float fraction) const;
  void loadFromReserve();
  void resetRoundByRound();
  float now() const;
  bool firstPerson(const CarrierStance& s) const { return !s.thirdPerson; }
  bool reloading() const;
  bool switching() const;
  // Gives back up to `step` degrees of this weapon's view climb on each axis.
  void returnClimb(float step);

  bool setUp_ = false;
  bool reloadingLocal_ = false;   // the reload flag when no aim view carries it
  bool offhandPulled_ = false;    // this draw's off-hand throw has been pulled
  // The melee sweep under way and whether it is the off-hand blow: the blow lands after its
  // delay, when meleeActive may already have run out.
  bool meleeSweeping_ = false, offhandSweep_ = false;
  float barrelSmokeUntil_ = -16;
  float muzzleAlpha_ = 0;
  float lastShotTime_ = -16;  // game time of the last shot, for the muzzle light
  CarrierStance stance_;     // this frame's, read once
  CarrierControls controls_;
  eng::Vec3 poseVelocity_;
  float climbX_ = 0, climbY_ = 0;  // the view climb this weapon has added and not given back
};
