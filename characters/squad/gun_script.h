#pragma once
// An agent's weapon: a firing cycle of volleys of bursts at the enemy its agent core chose,
// reloads and pauses, the shots made audible to the enemy teams, and now and then a grenade.
// Projectiles, flashes and their marks come from small pools kept here, so a shot allocates
// nothing once the fight has warmed up.
#include <cstdint>
#include <memory>
#include <vector>

#include "characters/squad/ai_types.h"
#include "characters/template_pool.h"
#include "core/layers.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/types.h"

namespace eng {
struct AudioClip;
class AudioSource;
}  // namespace eng

namespace Brisvane {

class BaseScript;
class AnimationScript;
class SoundScript;

class FireTurns;
class GunScript : public eng::Behaviour<GunScript> {
 public:
  eng::Ref<BaseScript> myAIBaseScript;
  eng::Ref<AnimationScript> animationScript;
  eng::Ref<SoundScript> soundScript;
  eng::Ref<eng::AudioSource> audioSource;
  std::vector<int> enemyTeams;
  eng::ObjectRef bulletObject;
  std::shared_ptr<const eng::AudioClip> bulletSound;
  float bulletSoundVolume = 1;
  eng::ObjectRef bulletSpawn;
  eng::ObjectRef muzzleFlash, muzzleFlashSpawn;
  float flashDestroyTime = 0.3f;
  bool canCurrentlyFire = true;
  int pelletsPerShot = 1;
  bool isRocketLauncher = false;
  eng::ObjectRef secondaryFireObject;
  float oddsToSecondaryFire = 0.1f;
  float minDistForSecondaryFire = 10, maxDistForSecondaryFire = 50;
  bool canFireGrenadeAgain = false;
  eng::Vec3 lastPosTargetSeen;
  bool needsLOSForSecondaryFire = false;
  bool canThrowGrenade = true;
  float minTimeBetweenSecondaryFire = 4;
  float minPauseTime = 1, randomPauseTimeAdd = 2;
  int minRoundsPerVolley = 1, maxRoundsPerVolley = 10;
  int minBurstsPerVolley = 0, maxBurstsPerVolley = 0;
  int currentRoundsPerVolley = 0;
  float rateOfFire = 2;
  float burstFireRate = 12;
  int shotsPerBurst = 1;
  int bulletsUntilReload = 60;
  int currentBulletsUntilReload = 0;
  std::shared_ptr<const eng::AudioClip> reloadSound;
  float reloadSoundVolume = 1;
  bool isReloading = false;
  float reloadTime = 2;
  float inaccuracy = 1;
  float maxFiringAngle = 10;         // halved on creation
  float maxSecondaryFireAngle = 40;  // halved on creation
  eng::Quat fireRotation;
  eng::ObjectRef targetTransform, LOSTargetTransform;
  uint32_t LOSLayermask = 0;
  bool aware = false;
  bool isFiring = false, isWaiting = false;
  float distInFrontOfTargetAllowedForCover = 3;
  float coverTransitionTime = 0.45f;
  float rayDist = 0;
  float soundRadius = 7;
  float minimumDistToFireGun = 0, maximumDistToFireGun = 9999;  // squared on creation
  float timer = 30;
  eng::ObjectRef grenadeSpawn;
  float timeBetweenBurstBullets = 0, timeBetweenBursts = 0;
  // Seconds the soldier takes to open fire when the briefing's hold lifts and when it first
  // becomes aware of a target: each time this times a draw in [0.5, 1.5], so that a squad does
  // not fire its first shots on one frame. 0 fires at once.
  float reactionTime = 0.65f;
  // Where the characters stand (the sight mask leaves them out): a burst whose line to the target
  // passes one of the shooter's own side there is held back, since the bullets would hit him.
  uint32_t sideLayermask = layers::bit(layers::kCharacters) | layers::bit(layers::kPlayer);

  // The squad's turns at the trigger; none: this gun fires whenever it may.
  eng::Ref<FireTurns> fireTurns;

  // Where the pools go when this gun goes, for the next soldier of the same spawn point; none:
  // they are cleared.
  eng::Ref<PoolKeeper> poolKeeper;

  static void describe(eng::ClassBuilder<GunScript>& c) {
    c.order(ai_order::kGun);
    c.op("Fire", &GunScript::Fire);
    c.op("FireVolley", &GunScript::FireVolley);
  }

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

  // The firing cycle: cover wait, grenade attempt, gunshot sound, volley, reload or pause.
  eng::Routine Fire();
  // One volley of bursts at the line-of-sight target.
  eng::Routine FireVolley();

  void AssignTarget(eng::GameObject* target, eng::GameObject* losTarget);
  void ChangeTargets(eng::GameObject* losTarget, eng::GameObject* target);
  void EndEngage();
  void SetAware() { aware = true; }
  void SetCanCurrentlyFire(bool b) { canCurrentlyFire = b; }
  void SetEnemyBaseScript(BaseScript* b);
  bool IsFiring() const { return isFiring; }
  bool IsReloading() const { return isReloading; }
  void FireOneShot();
  void FireOneGrenade();

  // The reuse pool for copies of tmpl made for this gun (its projectiles and their marks); null
  // when every pool already serves another template.
  TemplatePool* PoolFor(const eng::GameObject& tmpl);
  // The pool of the grenade this gun carries (secondaryFireObject); null for any other template,
  // which is thrown as a plain copy.
  TemplatePool* GrenadePool(const eng::GameObject& tmpl);
  // The pool for the blasts of this gun's grenades.
  TemplatePool* BlastPool() { return &pools_.blasts; }
  // Takes the pools a fallen gun left with `keeper`, and leaves its own there when it goes.
  void UsePoolsOf(PoolKeeper& keeper);

 private:
  eng::Routine GrenadeCooldown();
  bool OnLink() const;
  bool FireHeld();
  // The squad's turns let this gun start a cycle (always without them).
  bool TakeTurn();
  bool Sprinting() const;
  // A whole number of bursts in [lo, hi), or lo when the range is empty (lo >= hi).
  int DrawBursts(int lo, int hi);
  // No firing cycle starts for one reaction time from now.
  void React();
  // A character of the shooter's side (not the shooter) stands on the line from `from` along
  // `dir` within `dist`.
  bool AllyInTheWay(eng::Vec3 from, eng::Vec3 dir, float dist);
  bool BlastWouldReachAllies(eng::GameObject& grenade, eng::Vec3 at) const;
  eng::Vec3 GrenadeLanding(const eng::GameObject& grenade, eng::Vec3 from, eng::Vec3 at) const;
  static constexpr float kBodyHalfWidth = 0.45f;  // an ally this near the line of fire is in it
  static constexpr float kBlastMargin = 3;        // the roll and the seconds before it goes off
  std::vector<eng::RaycastHit> sideHits_;  // kept between bursts: no allocation once warm
  TemplatePools pools_;
  double readyAt_ = 0;     // game time before which no firing cycle starts
  bool wasAware_ = false;  // aware in the last frame
  bool held_ = false;      // a cycle was held back by the briefing
};

}  // namespace Brisvane
