#pragma once
// The player's vitals on the player's root object: hit points with optional regeneration,
// hunger and thirst, the block rule for melee weapons, pain feedback, death and the match
// respawn hand-off. Every frame it also runs bullet time, the zoom stance the weapons read, the
// crosshair and hit marker, and the use ray (pick-ups, companion orders, auto fire, the mine
// hint). It is the one receiver of damage for the player: every source calls ApplyDamage.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/physics/types.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"
#include "platform/input/input.h"
#include "platform/ui/hud_marks.h"
#include "weapons/damage_receivers.h"

namespace eng {
class Transform;
class Collider;
class Image;
class Text;
class RectTransform;
class ParticleSystem;
}  // namespace eng
class Ironsights;
class InputControl;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WorldRecenter;
class WeaponBehavior;
class SmoothMouseLook;
class WeaponEffects;
class WeaponPivot;
class CameraControl;
class NPCRegistry;
class AI;
class MainMenu;
class PainFade;
class LevelLoadFade;
class HealthText;
class HungerText;
class ThirstText;

class FPSPlayer : public eng::Behaviour<FPSPlayer>, public PlayerDamageReceiver {
 public:
  // After the input, before the walker and the weapons.
  static constexpr int kExecutionOrder = -200;

  // What the use ray last met. Handles, so a destroyed collider reads as gone.
  struct HitRecord {
    eng::Ref<eng::Collider> collider;
    eng::ObjectRef object;
    eng::Vec3 point;
    eng::Vec3 normal;
    float distance = 0;
  };

  // Auto fire and the mine hint.
  eng::ObjectRef Autofiretrue;   // shown while auto fire is off
  eng::ObjectRef Autofirefalse;  // shown while auto fire is on
  bool AutoFire = false;
  bool IsUsedOnce = false;

  // Component links, resolved at start.
  eng::Ref<Ironsights> IronsightsComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<WorldRecenter> WorldRecenterComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the drawn weapon
  eng::Ref<SmoothMouseLook> MouseLookComponent;
  eng::Ref<WeaponEffects> WeaponEffectsComponent;
  eng::Ref<WeaponPivot> WeaponPivotComponent;
  eng::Ref<CameraControl> CameraControlComponent;
  eng::Ref<NPCRegistry> NPCRegistryComponent;
  eng::ObjectRef NPCMgrObj;
  eng::Ref<AI> AIComponent;  // the agent last found under the use ray
  eng::ObjectRef weaponCameraObj;
  eng::ObjectRef weaponObj;
  eng::ObjectRef mainCamTransform;  // the main camera's object
  eng::ObjectRef myTransform;
  eng::Ref<MainMenu> MainMenuComponent;

  // HUD links.
  eng::ObjectRef canvasObj;
  eng::ObjectRef painFadeObj;
  eng::Ref<PainFade> painFadeComponent;
  eng::Ref<eng::Image> painFadeImage;
  eng::Ref<eng::DamageMark> damageMark;  // the HUD's mark toward where a hit came from
  eng::ObjectRef levelLoadFadeObj;
  eng::Ref<LevelLoadFade> levelLoadFadeRef;
  eng::ObjectRef healthUiObj, healthUiObjShadow;
  eng::ObjectRef ammoUiObj, ammoUiObjShadow;
  eng::ObjectRef hungerUiObj, hungerUiObjShadow;
  eng::ObjectRef thirstUiObj, thirstUiObjShadow;
  eng::ObjectRef helpGuiObj, helpGuiObjShadow;
  eng::ObjectRef waveUiObj, waveUiObjShadow;
  eng::ObjectRef warmupUiObj, warmupUiObjShadow;
  eng::ObjectRef crosshairUiObj;
  eng::Ref<eng::Image> crosshairUiImage;
  eng::Ref<eng::RectTransform> crosshairUiRect;
  eng::ObjectRef hitmarkerUiObj;
  eng::Ref<eng::Image> hitmarkerUiImage;
  eng::Ref<eng::RectTransform> hitmarkerUiRect;
  eng::Ref<::HealthText> HealthText;
  eng::Ref<::HealthText> HealthText2;
  eng::Ref<eng::Text> healthUiText;
  eng::Ref<::HungerText> HungerText;
  eng::Ref<::HungerText> HungerText2;
  eng::Ref<eng::Text> HungerUIText;
  eng::Ref<::ThirstText> ThirstText;
  eng::Ref<::ThirstText> ThirstText2;
  eng::Ref<eng::Text> ThirstUIText;

  // Crosshair and hit marker.
  float crosshairWidth = 0;
  float crosshairSize = 0;
  float oldWidth = 0;
  float hitTime = -10;
  bool hitMarkerState = false;

  // Vitals.
  bool removePrefabRoot = true;
  float hitPoints = 100;
  float maximumHitPoints = 200;
  bool showHealth = true;
  bool showAmmo = true;
  bool showHpUnderZero = true;
  bool invulnerable = false;
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  float healthRegenDelay = 7;
  float healthRegenRate = 25;
  float timeLastDamaged = 0;

  // Hunger and thirst.
  bool usePlayerHunger = false;
  float maxHungerPoints = 100;
  float hungerInterval = 7;
  float hungerPoints = 0;
  float lastHungerTime = 0;
  float lastStarveTime = 0;
  float starveInterval = 3;
  float starveDmgAmt = -5;
  bool usePlayerThirst = false;
  float maxThirstPoints = 100;
  float thirstInterval = 7;
  float thirstPoints = 0;
  float lastThirstTime = 0;
  float lastThirstDmgTime = 0;
  float thirstDmgInterval = 3;
  float thirstDmgAmt = -5;

  // Bullet time.
  bool allowBulletTime = true;
  float bulletTimeSpeed = 0.35f;  // the target time scale
  float sloMoMoveSpeed = 2;       // movement multiplier while it runs
  float pausedTime = 0;
  bool bulletTimeActive = false;
  float backstabBtTime = 0;
  bool backstabBtState = false;
  float initialFixedTime = 0.02f;  // the physics step at start
  bool bullettimefxstate = false;  // the enter sound has played for this bullet time

  bool showHelpText = true;
  bool pauseHidesCursor = true;

  // Pain.
  float gotHitTimer = -1;  // no pain sound before this time
  eng::Color PainColor = eng::Color::white();
  eng::Color painFadeColor = eng::Color::white();
  float painScreenKickAmt = 0.016f;

  // Use and zoom control state.
  float usePressTime = 0;
  float useReleaseTime = -8;
  bool useState = false;
  bool pressButtonUpState = false;
  eng::Ref<eng::Collider> objToPickup;  // under the ray when the use control went down
  bool zoomBtnState = true;
  float zoomStopTime = 0;
  bool zoomed = false;  // the aim or block stance is on
  float zoomStart = -2;
  bool zoomStartState = false;
  float zoomEnd = 0;
  bool zoomEndState = false;
  float zoomDelay = 0.4f;
  bool dzAiming = false;

  // Reticle.
  bool crosshairEnabled = true;
  bool crosshairVisibleState = true;
  bool crosshairTextureState = false;
  bool useSwapReticle = true;
  std::string aimingReticle;
  std::string hitmarkerReticle;
  std::string pickupReticle;
  std::string swapReticle;
  std::string noPickupReticle;
  std::string pickupTex;  // the sprite shown for the current pick-up
  eng::Color pickupReticleColor = eng::Color::white();
  eng::Color reticleColor = eng::Color::green();
  eng::Color initialReticleColor = eng::Color::white();
  eng::Color hitmarkerColor = eng::Color::green();

  // Use ray.
  uint32_t rayMask = eng::kDefaultRaycastLayers;  // set in the scene
  float reachDistance = 2.1f;
  HitRecord hit;
  HitRecord hit2;
  eng::Vec3 camCrosshairPos{0.5f, 0.5f, 0};
  bool raycastCrosshair = false;
  bool pickUpBtnState = true;  // the use control was up in the previous frame
  bool restarting = false;

  // Sounds.
  eng::ClipRef painLittle, painBig, painDrown, gasp, catchBreath, die, dieDrown, jumpfx,
      enterBulletTimeFx, exitBulletTimeFx, hitMarker;
  std::vector<eng::Ref<eng::AudioSource>> aSources;
  eng::Ref<eng::AudioSource> otherfx;
  eng::Ref<eng::AudioSource> hitmarkfx;

  // Block.
  eng::ObjectRef blockParticles;  // its children carry particle emitters
  float blockParticlesPos = 0.5f;
  std::vector<eng::Ref<eng::ParticleSystem>> blockParticleSys;
  bool blockState = false;
  float blockAngle = 0;

  // Companion orders.
  bool canBackstab = false;
  float moveCommandedTime = 0;

  // Menu.
  bool menuDisplayed = false;
  float menuTime = 0;
  float pauseTime = 0;
  bool paused = false;

  static void describe(eng::ClassBuilder<FPSPlayer>& c);

  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  // Every damage source calls this; `attacker` may be null.
  void ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) override;
  void NoteHitFrom(eng::Vec3 source) override;
  // [0] damage (number), [1] attacker (object or none), [2] melee (bool); anything else is
  // refused with a warning.
  void ApplyDamageEmerald(const std::vector<eng::Value>& DamageArray);
  void HealPlayer(float healAmt, bool isHungryThirsty);
  void UpdateHunger(float hungerAmt);
  void UpdateThirst(float thirstAmt);
  // Hands the mission over to the mission controller's failure sequence, once per death.
  void Die();
  void UpdateHitTime();
  eng::Routine ActivateBulletTime(float duration);
  void RestartMap();
  void AutoFireBooltrue();
  void AutoFireBoolfalse();
  void FalseTheMineBool();
  void UpdateReticle(bool reticleType);
  void UpdateHitmarker();

 private:
  // The fire button, resolved once: auto fire presses nothing while its on-screen control is hidden.
  eng::ButtonId fireButton_{};
  bool fireButtonResolved_ = false;
  void resolveLinks();
  void startHud();
  void bulletTimeStep(float now, float dt);
  void metersStep(float now);
  void zoomStep(float now, WeaponBehavior* w);
  void crosshairStep(float now, WeaponBehavior* w);
  void useRayStep(float now, WeaponBehavior* w);
  // A usable thing on the floor that the use ray's reach, counted along the floor, and a probe
  // as wide as a small object find; it replaces `h` (the ray's own hit, or none).
  bool usableOnTheFloor(eng::Vec3 origin, eng::Vec3 dir, float reach, eng::RaycastHit& h);
  void usableHit(float now, const eng::RaycastHit& h, WeaponBehavior* w);
  void otherHit(const eng::RaycastHit& h);
  void chooseUsableReticle(const eng::RaycastHit& h);
  void missedRay(float now, eng::Vec3 origin, eng::Vec3 dir);
  void writeHealthHud();
  // The end of a damaging step: a match player goes down once, a mission player dies once.
  void outcome();
  void sendDie();
  void painFlash(eng::Color color);
  void markHitFrom(eng::Vec3 source);
  eng::Vec3 hitFrom_;
  bool hitFromKnown_ = false;
  void cameraKick(float damage, bool blocked, WeaponBehavior* w);
  void placeBlockParticles();
  WeaponBehavior* currentWeapon();
  bool firstPerson() const;
  static void show(const eng::ObjectRef& o, bool on);
  static void record(HitRecord& out, const eng::RaycastHit& h);

  float crosshairAlpha_ = 1;  // the crosshair's alpha as the scene set it
  bool stepRecorded_ = false;  // initialFixedTime holds the scene's own physics step
  bool deathSent_ = false;     // "Die" went out for this death
  bool respawnAsked_ = false;  // the match respawn was asked for and has not happened yet
};
