// Firing: the trigger and its modes, the shot gates and the shot clock, one shot (rays, pellets,
// the melee sweep, a launched projectile), spread and kick, and where a hit's damage goes.
#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "weapons/apple_fall.h"
#include "weapons/arrow_object.h"
#include "weapons/damage_receivers.h"
#include "weapons/explosive_object.h"
#include "weapons/grenade_object.h"
#include "weapons/hit_layers.h"
#include "weapons/hit_routing.h"
#include "weapons/object_pool.h"
#include "weapons/operation_names.h"
#include "weapons/player_weapons.h"
#include "weapons/damage_source.h"
#include "weapons/weapon_anims.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"

using namespace weapon_anims;

namespace {
// Turns the trigger into shots and the shots into damage. triggerStep, burstStep and
// offhandMeleeStep ask for a shot through Fire, which refreshes stance_, lets fireGates judge the
// request and hands an accepted one to takeShot. A firearm shot is resolved at once in
// firearmShot, while a blow runs as the FireOneShot routine because it waits for the swing. Both
// draw directions from SprayDirection, and what their rays or sweeps strike ends in HitObject;
// launched projectiles go off on their own. meleeActive marks an off-hand blow all along this
// path, and fireHoldMult carries the charge built in pullStep to launchProjectile.
constexpr int kFleshEffectsPerShot = 3;
// Looking up is positive, so a pitch of -80 blocks the off-hand blow unless allowDownwardMelee is
// set, while -60 lets it through.
constexpr float kDownwardMeleeLimit = -70;  // degrees of pitch
}  // namespace

// --- the trigger -----------------------------------------------------------------------------------

void WeaponBehavior::triggerStep(const CarrierControls& in, const CarrierStance&, float) {
  // A release weapon ignores the held trigger here and waits for doReleaseFire, which pullStep
  // raises and takeShot clears. If a gate refuses the shot, the flag stays up and the request is
  // repeated on the next step.
  const bool act = fireOnRelease ? (doReleaseFire && !waterFireState) : (in.fireHold && !meleeActive);
  if (act) {
    if (semiAuto) {
      if (!semiState) {
        Fire();
        // Set even when a gate refused the shot, so a held trigger is not retried; the trigger has
        // to be let go first.
        semiState = true;
      }
    } else if (burstFire) {
      // This arms the burst and burstStep fires it. burstHold keeps a trigger held past the last
      // round from starting another burst.
      if (!burstHold && burstShotsFired < burstShots) {
        burstState = true;
        burstHold = true;
      }
    } else {
      Fire();
    }
  }
  if (!in.fireHold) {
    semiState = false;
    burstHold = false;
  }
}

void WeaponBehavior::burstStep(const CarrierStance&, float t) {
  if (!burstState || !burstFire) return;
  // An interrupted burst is dropped with its count, so its remaining rounds do not go off once the
  // reload or the switch is over.
  if (!canShoot || reloading() || switching() || t < startTime + readyTimeAmt) {
    burstState = false;
    burstShotsFired = 0;
    return;
  }
  // Asked for on each step while the burst lasts; fireGates spaces the rounds. firearmShot raises
  // burstShotsFired, so refused requests do not count. With burstShots 3, the third accepted shot
  // brings the count to 3 and the test below closes the burst in the same step.
  if (burstShotsFired < burstShots) Fire();
  if (burstShotsFired >= burstShots) {
    burstState = false;
    burstShotsFired = 0;
  }
}

// Runs a pull in three stages: pullAnimState while drawn and held, releaseAnimState while the
// release animation plays, then doReleaseFire, which lets triggerStep fire. The charge grows
// during the hold and is read when the projectile is launched.
void WeaponBehavior::pullStep(const CarrierControls& in, const CarrierStance& s, float t, float dt) {
  if (!fireOnRelease) return;
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  // These cases leave the stage and its timers as they are, so a pull that was under way carries
  // on from there when the obstacle is gone.
  if (ammo <= 0 || meleeActive || s.cameraRotating || (inv && inv->displayingGrenade) || s.holdingObject ||
      s.hideWeapon)
    return;
  // An off-hand throw pulls as soon as the grenade is up and throws when its control is let go.
  const bool offhandThrow = inv && inv->pullGrenadeState && inv->grenadeWeapon == weaponNumber;
  // Before the pull has begun, an off-hand throw counts as pulling by itself, once, thanks to
  // offhandPulled_. After that a control must be held, or the release follows.
  const bool pulling = pullAnimState ? (in.fireHold || (offhandThrow && in.grenadeHold))
                                     : (in.fireHold || (offhandThrow && !offhandPulled_));
  if (pulling && !releaseAnimState) {
    // The charge is the held share of maxHoldTime: 0.5 s of 2 s gives 0.25, and holding longer
    // stops at 1. A maxHoldTime of zero means full charge at once, which also avoids dividing by
    // zero.
    fireHoldTimer = std::min(fireHoldTimer + dt, maxHoldTime);
    fireHoldMult = maxHoldTime > 0 ? fireHoldTimer / maxHoldTime : 1;
    if (!pullAnimState) {
      if (offhandThrow) offhandPulled_ = true;
      weaponTrigger(kPull);
      if (tpWeaponAnimType == 6) bodyTrigger(kBowPull);
      cameraTrigger(kCamPull, 1);
      if (eng::AudioSource* fx = otherfx.get(); fx && pullSnd && fx->isActiveAndEnabled()) {
        fx->clip = pullSnd;
        fx->play();
      }
      pullTimer = t;
      pullAnimState = true;
      fireOnReleaseState = true;
    }
  } else if (fireOnReleaseState && t >= pullTimer + pullTime && t > startTime + readyTimeAmt) {
    // Reached once the control is let go and pullTime has passed since the pull began, so a quick
    // tap still plays the whole pull before the release.
    releaseTimer = t;
    releaseAnimState = true;
    if (!reloading()) {
      weaponTrigger(kFire);
      if (tpWeaponAnimType == 7) bodyTrigger(kThrow);
      else if (tpWeaponAnimType == 6) bodyTrigger(kRelease);
      cameraTrigger(kCamRelease, 1);
    }
    // Keeps the release from starting again on the next step; a new hold is shut out until
    // releaseAnimState drops.
    fireOnReleaseState = false;
  }
  // The shot is held back by releaseTime so that it leaves when the release animation gets there,
  // not when the control is let go.
  if (releaseAnimState && t > releaseTimer + releaseTime) {
    releaseAnimState = false;
    pullAnimState = false;
    doReleaseFire = true;
    if (eng::AudioSource* fx = otherfx.get()) fx->stop();
    if (inv && inv->offhandThrowActive && inv->grenadeWeapon == weaponNumber) inv->grenadeThrownState = true;
  }
}

void WeaponBehavior::offhandMeleeStep(const CarrierControls& in, const CarrierStance& s, float t) {
  // Ends the blow by time alone. A running FireOneShot may still be waiting at that moment, which
  // is why it keeps its own copy of the flag.
  if (meleeActive && t > lastMeleeTime + meleeAttackTime) meleeActive = false;
  if (!offhandMeleeAttack) return;
  // The fire control doubles as the melee control for a firearm with nothing left in either count.
  const bool press = in.meleePress ||
                     (meleeIfNoAmmo && in.firePress && !isMelee() && bulletsLeft <= 0 && ammo <= 0);
  if (!press) return;
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  const bool allowed = (allowDownwardMelee || s.lookPitch > kDownwardMeleeLimit) && !meleeActive &&
                       t > shootStartTime + fireRate && t > lastMeleeTime + meleeAttackTime &&
                       !(inv && inv->offhandThrowActive) && !pullAnimState && t > startTime + readyTimeAmt &&
                       !s.proneMove && !burstState;
  if (!allowed) return;
  // Must be set before Fire, since fireGates and takeShot read it to skip the ammunition checks
  // and to choose the blow over a shot.
  meleeActive = true;
  lastMeleeTime = t;
  // The reload is called off first because fireGates turns requests down while one is running.
  stopRoutine(ops::Reload);
  if (WeaponCarrier* c = carrier.get()) c->setReloading(false);
  reloadingLocal_ = false;
  // Clears the firearm's schedule, so the spacing kept for its last shot cannot hold back the
  // blow. The waits that matter for melee were checked above.
  lastFireTime = nextFireTime = 0;
  Fire();
}

// --- the gates and the shot clock ----------------------------------------------------------------

void WeaponBehavior::Fire() {
  const float t = now();
  // SprayDirection and WeaponKick read stance_ directly, so it is brought up to date before
  // anything in the shot depends on it.
  if (carrier) carrier->readStance(stance_);
  if (!fireGates(stance_, t)) return;
  takeShot(stance_, t);
}

// More than a test: it also picks the clock, stores the current time on it and may restart the
// schedule, and takeShot builds on those values. Call it right before a shot, not to ask whether
// one would be possible.
bool WeaponBehavior::fireGates(const CarrierStance& s, float t) {
  eng::Engine& e = engine();
  const bool offhand = meleeActive;
  const bool releaseShot = fireOnRelease && doReleaseFire;
  if (!offhand) {
    // A weapon with doReload fires from bulletsLeft; one without it fires straight from ammo.
    // firearmShot spends from the same count.
    if (doReload && bulletsLeft < 1) return false;
    if (!doReload && ammo < 1) return false;
  }
  if (s.cameraRotating) return false;
  if (disableFiring && s.thirdPerson) return false;
  if (s.holdingBreath && !offhand && (!fireableUnderwater || s.lowerGunForSwim)) {
    // waterFireState limits the dry click to one for a held trigger, and it also stops triggerStep
    // from asking for a release shot.
    if (!waterFireState) {
      if (eng::AudioSource* fx = firefx.get(); fx && noammoSnd && fx->isActiveAndEnabled()) fx->playOneShot(noammoSnd, 1);
      cantFireState = false;
      waterFireState = true;
    }
    return false;
  }
  // A round-by-round reload can be broken off by a shot, but not before two loads are in and
  // reloadTime has passed since reloadEndTime. With bulletsToReload 1, that means two rounds.
  if (reloading()) {
    if (!roundByRound()) return false;
    if (!(bulletsReloaded >= 2 * bulletsToReload && t >= reloadEndTime + reloadTime)) return false;
  }
  if (!releaseShot && !offhand && (!canShoot || switching())) return false;
  if (!s.thirdPerson && !releaseShot && !offhand && t < recoveryTime + recoveryTimeAmt) return false;
  if (t < startTime + readyTimeAmt) return false;

  // The shot clock: the audio clock, so that automatic fire sounds even; the game clock when
  // the audio clock stands still or the weapon fires slowly.
  const double audioNow = e.time().audioTime;
  const bool gameClock = audioNow == oldTime || fireRate >= 0.3f;
  if (gameClock) {
    // Times from one clock mean nothing on the other, so the schedule is zeroed at each change of
    // clock, in both directions.
    if (!audioDisabled) {
      lastFireTime = nextFireTime = 0;
      audioDisabled = true;
    }
    time = e.time().time;
  } else {
    if (audioDisabled) lastFireTime = nextFireTime = 0;
    audioDisabled = false;
    time = audioNow;
  }
  // Refuses a shot well ahead of the rate, whatever schedulingTime allows. With fireRate 0.1 and
  // the last shot marked 10.0, nothing passes before 10.08.
  if (time < lastFireTime + 0.8 * fireRate) return false;
  // After a pause the schedule restarts from now. Otherwise nextFireTime would lie far in the past
  // and several shots could follow in a rush to catch up.
  if (time - lastFireTime > firingPauseMinimumTime) nextFireTime = time;
  // In slow motion the spacing must also hold in game time, which the audio clock alone would not
  // ensure.
  if (e.timeScale() < 1 && t < shootStartTime + fireRate) return false;
  // A shot may be accepted slightly early, because its sound is scheduled for the exact time. With
  // nextFireTime 10.1 and schedulingTime 0.01, requests pass from just after 10.09.
  return time > nextFireTime - schedulingTime;
}

// Alternates between two sources, so that loading and scheduling the next shot does not cut off
// the sound of the one before. playTime is on the audio clock. If one source is missing, the other
// takes both turns.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
  eng::AudioSource* a = autoFireAsource2.get();
  eng::AudioSource* b = autoFireAsource1.get();
  eng::AudioSource* src = curAutofireAsource ? b : a;
  if (!src) src = a ? a : b;
  curAutofireAsource = !curAutofireAsource;
  if (!src || !fireSnd || !src->isActiveAndEnabled()) return;
  src->clip = fireSnd;
  src->volume = fireVol;
  src->playScheduled(playTime);
}

void WeaponBehavior::takeShot(const CarrierStance& s, float t) {
  eng::Engine& e = engine();
  firePitch = e.random().range(0.96f, 1.0f);
  const bool offhand = meleeActive;
  const bool firearm = !isMelee() && !offhand;
  eng::AudioSource* fx = firefx.get();
  const bool fxLive = fx && fx->isActiveAndEnabled();
  if (firearm) {
    if (e.timeScale() == 1) {
      // The sound is always scheduled on the audio clock: a game-clock schedule is moved over by
      // the time still to go.
      const double at = audioDisabled ? e.time().audioTime + std::max(0.0, nextFireTime - e.time().time) : nextFireTime;
      // On the game clock, with nextFireTime 50.2, game time 50.0 and audio time 30.0, the sound
      // is set for 30.2. A time already past becomes now.
      PlayerAltAutoFireSources(at);
    } else if (fxLive && fireSnd) {
      fx->playOneShot(fireSnd, fireVol);
    }
    silentShots = initialSilentShots;
  } else {
    const eng::ClipRef& swing = offhand ? meleeSnd : fireSnd;
    if (fxLive && swing) fx->playOneShot(swing, offhand ? 1 : fireVol);
    silentShots = true;
  }
  // The mark is the scheduled time, not the moment of this call, so late frames do not add up: at
  // fireRate 0.1 the marks run 10.0, 10.1, 10.2 even if a frame comes at 10.11.
  lastFireTime = nextFireTime;
  nextFireTime += fireRate;
  if (roundByRound()) resetRoundByRound();
  // A swing still waiting from an earlier attack is ended, so its blow cannot land on top of this
  // one.
  stopRoutine(ops::FireOneShot);
  if (firearm)
    firearmShot(s);  // a firearm never waits: the shot is taken now, without a routine
  else
    startRoutine(ops::FireOneShot);
  // An accepted shot ends a running reload. The routine, the carrier's flag and the local flag go
  // together, or the weapon would still count as reloading.
  stopRoutine(ops::Reload);
  if (WeaponCarrier* c = carrier.get()) c->setReloading(false);
  reloadingLocal_ = false;
  if (eng::AudioSource* other = otherfx.get(); other && !fireOnRelease) other->clip.reset();
  if (firearm) {
    // Raised after firearmShot, so spread and kick see the shots before this one, while MuzzFlash
    // counts this one too. Several pellets still make one shot.
    ++bulletsJustFired;
    MuzzFlash(s);
    if (spawnShell) ejectShell(s);
  }
  if (!s.holdingObject) {
    shootStartTime = t;
    shooting = true;
    // Uses up the release that pullStep granted; without this triggerStep would go on firing.
    doReleaseFire = false;
  }
}

// --- one shot --------------------------------------------------------------------------------------

eng::Routine WeaponBehavior::FireOneShot() {
  // Copied because offhandMeleeStep may clear meleeActive during the waits below.
  const bool offhand = meleeActive;
  if (offhand && stance_.canRun) co_await eng::wait(0.15);
  hitCount = 0;
  if (!isMelee() && !offhand) {
    firearmShot(stance_);
    co_return;
  }
  // A melee swing: left and right in turn, the off-hand attack from the left.
  const bool left = offhand || (swingSide && !stance_.canBackstab);
  // canBackstab forces the right swing. For the main weapon swingSide then becomes the opposite of
  // the side just used, so a left swing is followed by a right one.
  if (left) {
    cameraTrigger(kCamMeleeSwingLeft, 1.6f);
    weaponTrigger(offhand ? kMelee : kMeleeSwingLeft);
    bodyTrigger(offhand ? kOffhandMelee : kSwingLeft);
  } else {
    cameraTrigger(kCamMeleeSwingRight, 1.7f);
    weaponTrigger(kMeleeSwingRight);
    bodyTrigger(kSwingRight);
  }
  // An off-hand blow does not use up a turn of the main weapon's alternation.
  if (!offhand) swingSide = !left;
  const float delay = offhand ? offhandMeleeDelay : (stance_.thirdPerson ? tpMeleeSwingDelay : meleeSwingDelay);
  if (delay > 0) co_await eng::wait(delay);
  // The player may have moved or changed view while the swing was under way, so the blow is aimed
  // from the stance and camera of this moment.
  if (carrier) carrier->readStance(stance_);
  WeaponCarrier* c = carrier.get();
  eng::Transform* cam = c ? c->viewTransform() : nullptr;
  if (!cam) co_return;
  // These flags tell meleeSweep and HitObject what kind of blow this is. There is no wait between
  // setting and clearing them, so stopping the routine cannot leave them set and silence the hit
  // marker for later shots.
  meleeSweeping_ = true;
  offhandSweep_ = offhand;
  for (int i = 0; i < std::max(1, projectileCount); ++i) {
    direction = SprayDirection();
    meleeSweep(stance_, *cam);
    if (offhand) break;
  }
  meleeSweeping_ = offhandSweep_ = false;
}

void WeaponBehavior::firearmShot(const CarrierStance& s) {
  hitCount = 0;
  // The kick comes before the projectiles, so one launched from the camera leaves along the view
  // as already kicked.
  if (useWeaponKick) WeaponKick();
  weaponTrigger(kFire);
  // One round is spent per shot, however many pellets or projectiles it throws.
  if (!doReload)
    ammo = std::max(0, ammo - 1);
  else
    bulletsLeft = std::max(0, bulletsLeft - 1);
  if (burstState) ++burstShotsFired;
  bodyTrigger(kFire);
  if (tpUseShotgunAnims) bodyTrigger(kPump);
  WeaponCarrier* c = carrier.get();
  eng::Transform* cam = c ? c->viewTransform() : nullptr;
  if (!cam) cam = &transform();
  for (int i = 0; i < std::max(1, projectileCount); ++i) {
    direction = SprayDirection();
    // Index 0 stands for a ray weapon, so an object in pool slot 0 cannot be launched from here.
    if (projectilePoolIndex == 0)
      pelletShot(s, *cam);
    else
      launchProjectile(s, *cam);
  }
}

// Returns a world direction that is not normalized: one unit forward plus a sideways offset within
// a square. pelletShot relies on that when it adds this vector to another.
eng::Vec3 WeaponBehavior::SprayDirection() {
  const CarrierStance& s = stance_;
  eng::Random& r = engine().random();
  const float crouch = s.crouched ? 0.75f : 1.0f;
  const bool selectableSemi = fireModeSelectable && semiAuto;
  float spread = selectableSemi ? shotSpread * 0.5f : shotSpread;
  // Aiming replaces the hip value instead of scaling it. With shotSpread 0.06: 0.06 from the hip,
  // 0.03 in selectable semi, 0.02 zoomed, 0.012 zoomed in selectable semi; crouching takes a
  // further quarter off.
  if (s.zoomed && !isMelee()) spread = shotSpread / (selectableSemi ? 5.0f : 3.0f);
  shotSpreadAmt = crouch * spread;
  float recoil = 1;
  if (useRecoilIncrease) {
    const int n = bulletsJustFired - shotsBeforeRecoil;
    // Flat at 1.2 until shotsBeforeRecoil is passed, then growing. With shotsBeforeRecoil 3 and
    // aimDirRecoilIncrease 1.2, a count of 4 gives 2 and a count of 6 gives 4.
    recoil = n > 0 ? std::pow(static_cast<float>(n + 1), 1.2f / aimDirRecoilIncrease) : 1.2f;
  }
  const float u = r.value(), v = r.value();
  const eng::Vec3 local(recoil * shotSpreadAmt * (1 - 2 * u), recoil * shotSpreadAmt * (1 - 2 * v), 1);
  WeaponCarrier* c = carrier.get();
  eng::Transform* cam = c ? c->viewTransform() : nullptr;
  const eng::Transform& frame = s.thirdPerson && cam ? *cam : transform();
  return frame.transformDirection(local);
}

// In first person one ray from the camera settles the hit. In third person the camera finds the
// point aimed at, then a ray from the player's chest looks for something close in the way, and the
// camera line decides if there is nothing.
void WeaponBehavior::pelletShot(const CarrierStance& s, eng::Transform& cam) {
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  eng::RaycastHit hit;
  eng::Vec3 from = cam.position();
  eng::Vec3 dir;
  eng::Vec3 pushDir;
  bool got = false;
  if (!s.thirdPerson) {
    dir = (s.dzAiming ? weaponLookDirection + direction : direction).normalized();
    got = physics.raycast(from, dir, hit, range, bulletMask);
    pushDir = weaponLookDirection + direction;
  } else {
    const eng::Vec3 chest = playerObj ? playerObj->transform().position() + playerObj->transform().up() * 0.8f
                                      : cam.position();
    const float camToChest = eng::distance(cam.position(), chest);
    const eng::Vec3 aimDir = (cam.forward() + direction).normalized();
    eng::RaycastHit aim;
    // Starting level with the chest skips whatever stands between the camera and the player. If
    // the ray meets nothing, a point 20 units ahead serves as the aim.
    const eng::Vec3 aimFrom = cam.position() + cam.forward() * camToChest;
    const eng::Vec3 aimPoint = physics.raycast(aimFrom, aimDir, aim, range, bulletMask) ? aim.point : aimFrom + aimDir * 20;
    lookDirection = (aimPoint - chest).normalized();
    got = physics.raycast(chest, lookDirection, hit, range, bulletMask);
    from = chest;
    dir = lookDirection;
    // The chest ray counts for hits nearer than 1.5, such as a wall right in front of the player.
    // Beyond that the camera line is used, so the shot lands where the view points.
    if (!got || hit.distance >= 1.5f) {
      from = cam.position() + cam.forward() * (0.9f * camToChest);
      dir = aimDir;
      got = physics.raycast(from, dir, hit, range, bulletMask);
    }
    pushDir = dir;
  }
  if (got) {
    HitObject(hit, pushDir, false);
    // Through a water surface the shot goes on below it.
    if (hit.object && hit.object->compareTag(surface_tags::Water)) {
      // The second ray starts at the surface and uses liquidMask. Passing true makes HitObject
      // deal damage below the water without drawing impact effects there.
      eng::RaycastHit under;
      if (physics.raycast(hit.point, direction.normalized(), under, range, liquidMask)) HitObject(under, pushDir, true);
    }
  }
  if (useTracers) EmitTracers(origin, dir);
}

// Tries a ball of 0.3 capsule radii first, which forgives a slightly missed aim, then a thin ray
// over the range without the height bonus.
void WeaponBehavior::meleeSweep(const CarrierStance& s, eng::Transform& cam) {
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  const bool offhand = meleeActive || offhandSweep_;
  rangeAmt = offhand ? offhandMeleeRange : range;
  eng::Vec3 dir;
  float reach;
  if (!s.thirdPerson) {
    dir = (weaponLookDirection + direction).normalized();
    // With rangeAmt 2 and playerHeightMod 0.5 the reach is 2.5. Third person adds zoomDistance,
    // since the sweep starts at the camera and must first cover the way to the player.
    reach = rangeAmt * (1 + 0.5f * s.playerHeightMod);
  } else {
    dir = cam.forward();
    reach = rangeAmt * (1 + 0.5f * s.playerHeightMod) + s.zoomDistance;
  }
  eng::RaycastHit hit;
  bool got = physics.sphereCast(cam.position(), 0.3f * s.capsuleRadius, dir, hit, reach, bulletMask);
  if (!got) got = physics.raycast(cam.position(), dir, hit, rangeAmt + (s.thirdPerson ? s.zoomDistance : 0), bulletMask);
  if (got) HitObject(hit, s.thirdPerson ? cam.forward() : direction, false);
}

void WeaponBehavior::launchProjectile(const CarrierStance& s, eng::Transform& cam) {
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  if (!pool) return;
  eng::Engine& e = engine();
  const eng::Vec3 at = cam.position() + cam.forward() * (s.dzAiming ? 0.5f : projSpawnForward);
  eng::GameObject* p = pool->SpawnPooledObj(projectilePoolIndex, at, cam.rotation());
  if (!p) return;
  projectile = p;
  WeaponCarrier* c = carrier.get();
  // Keeps the projectile from striking the player who launches it; this has to be in place before
  // the impulse below.
  if (eng::Collider* capsule = c ? c->bodyCollider() : nullptr; capsule && capsule->inWorld()) {
    std::vector<eng::Collider*> cols;
    p->getComponentsInChildren(cols);
    auto& physics = e.ensureModule<eng::PhysicsWorld>();
    for (eng::Collider* col : cols)
      if (col->inWorld()) physics.ignoreCollision(*col, *capsule, true);
  }
  // The charge scales speed and extra damage: at fireHoldMult 0.5 a damageAdd of 40 adds 20. The
  // fields are filled in before InitializeProjectile is called.
  if (ArrowObject* arrow = p->getComponent<ArrowObject>()) {
    arrow->damageAddAmt = arrow->damageAdd * fireHoldMult;
    arrow->velFactor = fireHoldMult;
    arrow->objectPoolIndex = projectilePoolIndex;
    arrow->visibleDelay = s.dzAiming ? 0.0f : ((s.nearClip < 0.1f || s.thirdPerson) ? 0.2f : 0.0f);
    arrow->FPSPlayerComponent = carrier;
    arrow->InitializeProjectile();
  }
  if (ExplosiveObject* boom = p->getComponent<ExplosiveObject>()) boom->objectPoolIndex = projectilePoolIndex;
  // A longer hold shortens the fuse: with fuseTime 4, a charge of 0.75 leaves 1.2 s and a full one
  // 0.2 s.
  if (GrenadeObject* g = p->getComponent<GrenadeObject>()) g->fuseTimeAmt = fuseTime * (1 - fireHoldMult) + 0.2f;
  eng::Rigidbody* body = p->getComponent<eng::Rigidbody>();
  projBody = body;
  if (body) {
    // A pooled object can bring motion from its last use, which would add to the impulse.
    body->setVelocity(eng::Vec3());
    body->setAngularVelocity(eng::Vec3());
    // With projectileForce 30, minimumProjForce 5 and half charge, the impulse is 20; the minimum
    // keeps a brief pull from dropping the projectile at the player's feet.
    projectileForceAmt = pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
    const eng::Vec3 along = (s.thirdPerson ? cam.forward() : direction).normalized();
    body->addForce(along * projectileForceAmt, eng::ForceMode::Impulse);
    if (projRotUp > 0 || projRotSide > 0) {
      body->maxAngularVelocity = 10;
      body->addRelativeTorque(eng::Vec3::up() * e.random().range(projRotSide, 1.5f * projRotSide), eng::ForceMode::Impulse);
      body->addRelativeTorque(eng::Vec3::right() * e.random().range(projRotUp, 1.5f * projRotUp), eng::ForceMode::Impulse);
    }
  }
  // pullStep adds to the timer without resetting it, so the next pull would otherwise begin with
  // this charge.
  fireHoldTimer = fireHoldMult = 0;
}

// --- kick ------------------------------------------------------------------------------------------

void WeaponBehavior::WeaponKick() {
  const CarrierStance& s = stance_;
  if (s.thirdPerson) return;
  eng::Random& r = engine().random();
  // An aimed or prone firearm takes the plain kick. Otherwise up and side grow by 1.75, or 2.75
  // when moving crouched, while roll is halved.
  if ((s.zoomed || s.prone) && !isMelee()) {
    kickUpAmt = kickUp;
    kickSideAmt = kickSide;
    kickRollAmt = kickRoll;
  } else {
    kickRollAmt = kickRoll * 0.5f;
    const float m = s.crouched && s.moving ? 2.75f : 1.75f;
    kickUpAmt = kickUp * m;
    kickSideAmt = kickSide * m;
  }
  const float side = r.range(-2 * kickSideAmt, 2 * kickSideAmt);
  // Sideways the kick may go either way, but upward it keeps its sign: kickUp 2 from a standing
  // hip shot becomes 3.5 and gives 5.25 to 7 degrees.
  const float up = r.range(1.5f * kickUpAmt, 2 * kickUpAmt);
  if (!s.dzAiming) randZkick = 1.5f * r.range(0.5f, 1.0f) * kickRollAmt * (r.coinFlip() ? 1.0f : -1.0f);
  WeaponCarrier* c = carrier.get();
  if (eng::Transform* cam = c ? c->viewTransform() : nullptr) {
    const eng::Vec3 e = cam->localEulerAngles();
    kickRotation = eng::Quat::euler(e.x - up, e.y - side, e.z);
    // The camera takes a tenth of the way at once, so a 6 degree kick shows as about 0.6.
    cam->setLocalRotation(eng::slerp(cam->localRotation(), kickRotation, 0.1f));
  }
  if (useViewClimb && !s.dzAiming && c) {
    float y = up * 0.125f * viewClimbUp;
    float x = side * 0.25f * viewClimbSide + viewClimbRight;
    if (useRecoilIncrease) {
      const int n = bulletsJustFired - shotsBeforeRecoil;
      const float m = n > 0 ? std::pow(static_cast<float>(n + 1), 1.2f / viewKickIncrease) : (s.prone ? 0.5f : 1.2f);
      y *= m / 6;
      x *= m / 2;
    }
    // climbX_ and climbY_ hold the climb not yet given back, and the look receives just the part
    // that fits. At 9.5 with a limit of 10, a push of 2 adds 0.5.
    const float dx = std::clamp(climbX_ + x, -viewClimbMax, viewClimbMax) - climbX_;
    const float dy = std::clamp(climbY_ + y, -viewClimbMax, viewClimbMax) - climbY_;
    climbX_ += dx;
    climbY_ += dy;
    c->addRecoil(dx, dy);
  }
}

// Hands the climb back by at most step per call on each axis, and lands on zero without
// overshooting: 0.3 left with step 0.5 moves by 0.3. step must not be negative, as it is also used
// as the lower bound of the clamp.
void WeaponBehavior::returnClimb(float step) {
  if (climbX_ == 0 && climbY_ == 0) return;
  const float dx = std::clamp(-climbX_, -step, step);
  const float dy = std::clamp(-climbY_, -step, step);
  climbX_ += dx;
  climbY_ += dy;
  if (WeaponCarrier* c = carrier.get()) c->addRecoil(dx, dy);
}

// --- where a hit goes ----------------------------------------------------------------------------

void WeaponBehavior::HitObject(const eng::RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast) {
  if (!hit.collider || !hit.object) return;
  eng::Engine& e = engine();
  // Dividing by the physics step makes the push independent of its length: over one step the
  // momentum comes to force / 100 times the direction, whether the step is 0.02 or 0.01 s.
  if (eng::Rigidbody* rb = hit.rigidbody; rb && rb->useGravity && !rb->isKinematic)
    rb->addForceAtPosition(directionArg * (static_cast<float>(force) / (e.time().fixedDeltaTime * 100)), hit.point,
                           eng::ForceMode::Force);
  // offhandSweep_ covers a blow that lands after meleeActive has run out, so it still deals the
  // off-hand damage.
  const bool offhand = meleeActive || offhandSweep_;
  damageAmt = offhand ? offhandMeleeDamage : static_cast<float>(damage);
  eng::GameObject& o = *hit.object;
  WeaponCarrier* c = carrier.get();
  eng::Transform* cam = c ? c->viewTransform() : nullptr;
  const eng::Vec3 camPos = cam ? cam->position() : transform().position();
  int delivered = 0;
  using R = hit_routing::Receiver;
  // Has to stand before the deliveries, because it names the source for receivers called while it
  // is in scope.
  const damage_source::Scope source(&gameObject());  // the player's shot: receivers note it
  switch (o.layer()) {
    case hit_layers::kProps:
      if (AppleFall* apple = o.getComponent<AppleFall>()) {
        apple->ApplyDamage(damageAmt);
        ++delivered;
      }
      if (hit_routing::deliverFirst(o, {R::Breakable, R::Explosive, R::Mine, R::PlayerShotHitBox}, damageAmt))
        ++delivered;
      break;
    case hit_layers::kBreakables:
      if (hit_routing::deliverFirst(o, {R::Breakable}, damageAmt)) ++delivered;
      break;
    case hit_layers::kCharacters:
      // The three checks are independent, not alternatives, and each delivery adds one hit marker
      // update for a shot.
      if (NpcDamageReceiver* npc = o.getComponent<NpcDamageReceiver>(); npc && npc->agentEnabled()) {
        npc->ApplyDamage(damageAmt, directionArg, camPos, &transform(), true, false, nullptr, 0);
        ++delivered;
      }
      if (NpcPartDamageReceiver* part = o.getComponent<NpcPartDamageReceiver>(); part && part->agentEnabled()) {
        part->ApplyDamage(damageAmt, directionArg, camPos, &transform(), true, false);
        ++delivered;
      }
      // Squad agents' body parts sit on the character layer too.
      if (hit_routing::deliverFirst(o, {R::PlayerShotHitBox}, damageAmt)) ++delivered;
      break;
    case hit_layers::kExplosives:
      if (hit_routing::deliverFirst(o, {R::Explosive, R::PlayerShotHitBox}, damageAmt)) ++delivered;
      break;
    default: break;
  }
  // The hit marker is for shots, never for a blow.
  if (!meleeSweeping_)
    for (int i = 0; i < delivered && c; ++i) c->UpdateHitTime();
  // Damage and the hit marker are done by now; the effects below belong to the first surface
  // struck.
  if (isSecondCast) return;

  WeaponEffects* fx = WeaponEffectsComponent.get();
  if (!fx) return;
  const bool melee = isMelee() || offhand;
  if (!o.compareTag(surface_tags::Flesh)) {
    fx->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    // A trigger volume gets the impact effect but no mark, having no solid surface to carry one.
    if (!hit.collider->isTrigger) fx->BulletMarks(hit, melee);
  } else {
    // The count restarts with each shot, so a blast putting eight pellets into flesh damages eight
    // times but shows three effects, set slightly back toward the viewer.
    ++hitCount;
    if (hitCount <= kFleshEffectsPerShot)
      fx->FleshEffect(hit.point - (cam ? cam->forward() : transform().forward()) * 0.2f);
  }
}
