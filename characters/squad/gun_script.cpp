/*
 * Drives an agent's gun from target to trigger. A target makes the gun aware; lateUpdate then
 * checks that fire is not held, that the squad grants a turn and that the reaction delay is over,
 * and starts one Fire routine at a time. Fire may throw a grenade, runs a volley of bursts, then
 * reloads or pauses before the next cycle can start. Targets, muzzle and agent are held through
 * handles and fetched again after waits, since they may be gone by then.
 */
#include "characters/squad/gun_script.h"

#include <algorithm>
#include <cmath>

#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/bullet_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/fire_turns.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/target_script.h"
#include "core/scene_controller.h"
#include "core/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/world.h"
#include "platform/store/settings_store.h"

namespace Brisvane {

// Fills unset references and converts the settings for the firing code. Angles and distances are
// changed in place, so a second run on the same gun would halve and square them again.
void GunScript::awake() {
  if (!myAIBaseScript) myAIBaseScript = getComponent<BaseScript>();
  if (!animationScript) animationScript = getComponent<AnimationScript>();
  if (!soundScript) soundScript = getComponent<SoundScript>();
  if (ControllerScript* c = ControllerScript::Current()) LOSLayermask = c->GetLayerMask();
  if (!audioSource)
    if (eng::GameObject* muzzle = bulletSpawn.get()) audioSource = muzzle->getComponent<eng::AudioSource>();
  if (!grenadeSpawn) grenadeSpawn = bulletSpawn;
  isFiring = false;
  currentBulletsUntilReload = bulletsUntilReload;
  minBurstsPerVolley = shotsPerBurst > 0 ? minRoundsPerVolley / shotsPerBurst : 0;
  maxBurstsPerVolley = shotsPerBurst > 0 ? maxRoundsPerVolley / shotsPerBurst : 0;
  timeBetweenBurstBullets = burstFireRate > 0 ? 1 / burstFireRate : 0;
  timeBetweenBursts = rateOfFire > 0 ? 1 / rateOfFire : 0;
  // Full cone angles become half angles, because they are later compared with the angle off the
  // muzzle's forward: 60 set here allows 30 to either side.
  maxFiringAngle *= 0.5f;
  maxSecondaryFireAngle *= 0.5f;
  minimumDistToFireGun *= minimumDistToFireGun;
  maximumDistToFireGun *= maximumDistToFireGun;
}

void GunScript::start() {
  if (BaseScript* b = myAIBaseScript.get())
    if (TargetScript* t = b->myTargetScript.get()) enemyTeams = t->enemyTeamsIDs;
}

void GunScript::AssignTarget(eng::GameObject* target, eng::GameObject* losTarget) {
  targetTransform = target;
  LOSTargetTransform = losTarget;
  aware = true;
}

// Leaves aware alone, so a gun already engaged switches without a new reaction delay. The two
// arguments come in the opposite order to AssignTarget's and have the same type, so a swapped call
// still compiles.
void GunScript::ChangeTargets(eng::GameObject* losTarget, eng::GameObject* target) {
  targetTransform = target;
  LOSTargetTransform = losTarget;
}

// Emptying the line-of-sight target also stops a running volley at its next loop check, and a gun
// that is no longer aware loses its place in a limited FireTurns when a gun next asks for a turn.
void GunScript::EndEngage() {
  targetTransform.reset();
  LOSTargetTransform.reset();
  aware = false;
}

void GunScript::SetEnemyBaseScript(BaseScript* b) { myAIBaseScript = b; }

// --- the firing cycle ---------------------------------------------------------------------------

void GunScript::lateUpdate() {
  if (aware && !wasAware_) React();
  wasAware_ = aware;
  if (aware) {
    if (!bulletObject) {
      eng::log::warning("Can't fire because there is no bullet object selected!");
    } else if (!isFiring && !isWaiting) {
      // The hold is asked first, so a held gun does not claim a turn that others could use.
      if (FireHeld() || !TakeTurn()) {
        held_ = true;
      } else {
        if (held_) React();  // the hold has just lifted
        held_ = false;
        if (engine().time().time >= readyAt_) startRoutine(Fire());
      }
    }
  }
  // Counts late updates, not seconds, and runs down whether or not the gun is aware;
  // FireOneGrenade waits for it to pass below zero.
  timer -= 1;
}

// With a reactionTime of 0.4 s and a draw of 0.25 the gun is ready 0.3 s from now; a zero,
// negative or non-finite time makes it ready at once.
void GunScript::React() {
  const float t = std::isfinite(reactionTime) ? std::max(0.0f, reactionTime) : 0.0f;
  readyAt_ = engine().time().time + (t > 0 ? t * (0.5f + engine().random().value()) : 0.0f);
}

// The pools go to the keeper if it still exists and accepts them; the gun clears them only when
// they were not taken over.
void GunScript::onDestroy() {
  if (PoolKeeper* k = poolKeeper.get(); k && k->keep(pools_)) return;
  pools_.clear(engine());
}

void GunScript::UsePoolsOf(PoolKeeper& keeper) {
  poolKeeper = &keeper;
  keeper.handTo(pools_);
}

// Asked only when a cycle would start, so a held gun costs one lookup per frame and a firing one
// one per cycle.
bool GunScript::FireHeld() {
  SceneController* c = sceneController(engine());
  return c && c->soldiersHoldFire();
}

bool GunScript::TakeTurn() {
  FireTurns* t = fireTurns.get();
  return !t || t->Take(*this, engine().time().time);
}

bool GunScript::OnLink() const {
  BaseScript* core = myAIBaseScript.get();
  if (!core) return false;
  if (core->inParkour) return true;
  NavmeshInterface* nav = core->navI();
  return nav && nav->OnNavmeshLink();
}

bool GunScript::Sprinting() const {
  AnimationScript* a = animationScript.get();
  return a && a->isSprinting();
}

int GunScript::DrawBursts(int lo, int hi) {
  // An empty range (lo >= hi, e.g. equal volley bounds) gives lo rather than a draw.
  if (lo >= hi) return lo;
  return engine().random().range(lo, hi);
}

TemplatePool* GunScript::PoolFor(const eng::GameObject& tmpl) { return pools_.find(tmpl); }

TemplatePool* GunScript::GrenadePool(const eng::GameObject& tmpl) {
  return secondaryFireObject.get() == &tmpl ? &pools_.grenades : nullptr;
}

eng::Routine GunScript::Fire() {
  // Raised before the first wait, since lateUpdate may start a new cycle whenever isFiring and
  // isWaiting are both false. One or the other then stays true, as seen from lateUpdate, until the
  // routine ends.
  isFiring = true;
  if (BaseScript* core = myAIBaseScript.get(); core && core->inCover) co_await eng::wait(1.5 * coverTransitionTime);

  BaseScript* core = myAIBaseScript.get();
  if (core && core->engaging && !core->isMeleeing && !OnLink()) {
    eng::GameObject* muzzle = bulletSpawn.get();
    eng::GameObject* los = LOSTargetTransform.get();
    if (los && muzzle && !Sprinting()) {
      const eng::Vec3 from = muzzle->transform().position(), to = los->transform().position();
      // A clear line refreshes the last seen position before a grenade is considered. With the
      // line blocked, a grenade that needs no line of sight is aimed at the position seen earlier.
      if (!engine().ensureModule<eng::PhysicsWorld>().linecast(from, to, LOSLayermask)) {
        lastPosTargetSeen = to;
        FireOneGrenade();
      } else if (!needsLOSForSecondaryFire && canFireGrenadeAgain) {
        FireOneGrenade();
      }
      canFireGrenadeAgain = true;
    }
    if (soundRadius > 0 && muzzle)
      if (ControllerScript* c = ControllerScript::Current())
        c->CreateSound(muzzle->transform().position(), soundRadius, &enemyTeams);
    AnimationScript* anim = animationScript.get();
    if (!anim || anim->currentlyRotating) co_await FireVolley();
  }

  isFiring = false;
  isWaiting = true;
  // A reloadTime of zero or less refills the magazine after every cycle, whatever is left in it.
  // With a positive one the reload comes only at an empty magazine.
  if (currentBulletsUntilReload <= 0 || reloadTime <= 0) {
    isReloading = true;
    if (eng::AudioSource* a = audioSource.get(); a && reloadSound) a->playOneShot(reloadSound, reloadSoundVolume);
    if (AnimationScript* anim = animationScript.get()) anim->PlayReloadAnimation();
    if (SoundScript* voice = soundScript.get()) voice->PlayReloadAudio();
    co_await eng::wait(reloadTime);
    isReloading = false;
    currentBulletsUntilReload = bulletsUntilReload;
    co_await eng::wait(minPauseTime * engine().random().value());
  } else {
    // Without a reload the whole minPauseTime is kept: 1 s, a randomPauseTimeAdd of 2 and a draw
    // of 0.5 give 2 s. After a reload the same draw gives only 0.5 s.
    co_await eng::wait(minPauseTime + engine().random().value() * randomPauseTimeAdd);
  }
  isWaiting = false;
}

// Fire awaits this, so the pause or reload begins only when the volley has ended.
// currentRoundsPerVolley counts bursts, and each pass uses one up even when the line is blocked,
// so a blocked gun still finishes its volley.
eng::Routine GunScript::FireVolley() {
  eng::GameObject* muzzle = bulletSpawn.get();
  eng::GameObject* los = LOSTargetTransform.get();
  if (muzzle && los) {
    const float d2 = (los->transform().position() - muzzle->transform().position()).sqrMagnitude();
    if (d2 >= minimumDistToFireGun && d2 <= maximumDistToFireGun)
      currentRoundsPerVolley =
          std::min(DrawBursts(minBurstsPerVolley, maxBurstsPerVolley), std::max(currentBulletsUntilReload, 0));
  }
  // Everything is looked up again after each wait: the target, the muzzle or the agent may be gone.
  while (currentRoundsPerVolley > 0 && enabled() && !Sprinting() && !OnLink() && LOSTargetTransform &&
         canCurrentlyFire) {
    muzzle = bulletSpawn.get();
    los = LOSTargetTransform.get();
    if (!muzzle) break;
    const eng::Vec3 from = muzzle->transform().position();
    const eng::Vec3 toTarget = los->transform().position() - from;
    // Obstacles close in front of the target (its own cover) do not stop a burst.
    rayDist = std::max(0.00001f, toTarget.magnitude() - distInFrontOfTargetAllowedForCover);
    // The obstacle ray stops short of the target: 20 m away with an allowance of 2 checks 18 m.
    // The ally check covers the full distance.
    if (!engine().ensureModule<eng::PhysicsWorld>().raycast(from, toTarget, rayDist, LOSLayermask) &&
        !AllyInTheWay(from, toTarget, toTarget.magnitude())) {
      for (int shot = 0; shot < shotsPerBurst; ++shot) {
        if (shot < shotsPerBurst - 1) {
          co_await eng::wait(timeBetweenBurstBullets);
          if (!enabled()) break;  // the agent died during the burst
        }
        if (currentBulletsUntilReload <= 0) break;  // the magazine never goes below empty
        --currentBulletsUntilReload;
        FireOneShot();
      }
    }
    --currentRoundsPerVolley;
    if (currentBulletsUntilReload <= 0) break;  // nothing left to fire: reload
    if (currentRoundsPerVolley > 0) co_await eng::wait(timeBetweenBursts);
  }
}

namespace {

// The squad target of the character a collider belongs to: through a hit box to its agent, else
// the nearest one on the object or above it (the player's body and lean collider).
TargetScript* characterOf(eng::GameObject& o) {
  if (HitBox* box = o.getComponent<HitBox>()) {
    HealthScript* health = box->myScript.get();
    return health ? health->myTargetScript.get() : nullptr;
  }
  return o.getComponentInParent<TargetScript>();
}

}  // namespace

// Works in two passes: a ray along the line finds the bodies it strikes, then the registered
// targets are measured against a widening cone for bullets that stray. Without allied teams or a
// side mask neither pass runs and the line counts as free.
bool GunScript::AllyInTheWay(eng::Vec3 from, eng::Vec3 dir, float dist) {
  BaseScript* core = myAIBaseScript.get();
  TargetScript* mine = core ? core->myTargetScript.get() : nullptr;
  if (!mine || sideLayermask == 0 || mine->alliedTeamsIDs.empty()) return false;
  sideHits_.clear();
  engine().ensureModule<eng::PhysicsWorld>().raycastAll(from, dir, sideHits_, dist, sideLayermask,
                                                        eng::QueryTriggers::Ignore);
  for (const eng::RaycastHit& hit : sideHits_) {
    TargetScript* owner = hit.object ? characterOf(*hit.object) : nullptr;
    if (!owner || owner == mine) continue;  // not a character, or the shooter's own body
    const std::vector<int>& allies = mine->alliedTeamsIDs;
    if (std::find(allies.begin(), allies.end(), owner->myTeamID) != allies.end()) return true;
  }
  // The bullets scatter up to `inaccuracy` degrees off the line: an ally beside it, within that
  // cone and a body's width, is in the way too.
  // Measured across the floor: a body stands from its feet to its head, whatever height the line
  // passes it at.
  ControllerScript* c = ControllerScript::Current();
  const eng::Vec3 flat{dir.x, 0, dir.z};
  const float len = flat.magnitude();
  if (!c || !(len > 0)) return false;
  const eng::Vec3 along = flat / len;
  // Shortens the distance to its floor part: a 5 m line that covers 4 m across the floor gives 4.
  dist *= len / std::max(dir.magnitude(), len);
  // Pitch and yaw scatter separately, so the worst case is the diagonal, about 1.4142 times either
  // one. At inaccuracy 5 that is 7.07 degrees, or about 0.124 m per metre. The clamp keeps the
  // widest angle near 64 degrees, where the tangent is still finite and positive.
  const float spread = std::tan(std::clamp(inaccuracy, 0.0f, 45.0f) * 1.4142f * 3.14159265f / 180);
  for (const Target& t : c->GetCurrentTargets()) {
    TargetScript* s = t.targetScript.get();
    eng::GameObject* o = t.transform.get();
    if (!s || !o || s == mine || s->targetPriority < 0) continue;
    if (std::find(mine->alliedTeamsIDs.begin(), mine->alliedTeamsIDs.end(), t.teamID) == mine->alliedTeamsIDs.end())
      continue;
    eng::Vec3 to = o->transform().position() - from;
    to.y = 0;
    const float ahead = eng::dot(to, along);
    if (ahead <= 0 || ahead > dist) continue;
    // Removing the part along the line leaves the sideways distance. An ally 10 m ahead and 1 m
    // aside at inaccuracy 5 is in the way, since 1.24 m of spread is added to the body's half
    // width.
    const float off = (to - along * ahead).magnitude();
    if (off < kBodyHalfWidth + ahead * spread) return true;
  }
  return false;
}

// Where a grenade thrown from `from` at `at` comes down: its 45-degree arc, followed in a few
// straight steps, stops at the first thing it meets (a ceiling, a wall, a soldier's own cover).
eng::Vec3 GunScript::GrenadeLanding(const eng::GameObject& grenade, eng::Vec3 from, eng::Vec3 at) const {
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  uint32_t mask = 0;
  // Collects the layers this grenade collides with, one bit per layer, so the traced path meets
  // what the real one would.
  for (int l = 0; l < 32; ++l)
    if (!physics.getIgnoreLayerCollision(grenade.layer(), l)) mask |= 1u << l;
  const eng::Vec3 flat{at.x - from.x, 0, at.z - from.z};
  const float d = flat.magnitude();
  const float g = physics.gravity.y;
  if (!(d > 0) || !(g < 0)) return at;
  // The arc climbs as fast as it travels, so gravity must take away d less the height gained in
  // time t. For 20 m on the level at 9.81 this gives about 2.02 s, and 9.9 m/s both forwards and
  // upwards.
  const float t = std::sqrt(std::fabs((at.y - from.y - d) / (0.5f * g)));
  if (!(t > 0) || !std::isfinite(t)) return at;
  const eng::Vec3 v = flat / d * (d / t) + eng::Vec3(0, d / t, 0);
  constexpr int kSteps = 12;
  eng::Vec3 prev = from;
  for (int i = 1; i <= kSteps; ++i) {
    const float tau = t * static_cast<float>(i) / kSteps;
    const eng::Vec3 next = from + v * tau + eng::Vec3(0, 0.5f * g * tau * tau, 0);
    eng::RaycastHit hit;
    if (physics.linecast(prev, next, hit, mask, eng::QueryTriggers::Ignore)) return hit.point;
    prev = next;
  }
  return at;
}

// A grenade rolls on a little from its aim point and goes off seconds later: no soldier throws
// one where its blast, with room to spare, would reach his own side.
bool GunScript::BlastWouldReachAllies(eng::GameObject& grenade, eng::Vec3 at) const {
  BaseScript* core = myAIBaseScript.get();
  TargetScript* mine = core ? core->myTargetScript.get() : nullptr;
  ControllerScript* c = ControllerScript::Current();
  if (!mine || !c) return false;
  float radius = 0;
  // The radius is read from the templates, grenade to explosion to its script, as nothing has been
  // spawned yet. If a link is missing the radius stays 0 and this check does not stop the throw.
  if (const GrenadeScript* g = grenade.getComponent<GrenadeScript>())
    if (const eng::GameObject* blast = g->explosion.get())
      if (const ExplosionScript* x = blast->getComponent<ExplosionScript>()) radius = x->explosionRadius;
  if (!(radius > 0)) return false;
  for (const Target& t : c->GetCurrentTargets()) {
    TargetScript* s = t.targetScript.get();
    eng::GameObject* o = t.transform.get();
    if (!s || !o || s->targetPriority < 0) continue;  // the thrower himself counts too
    if (s != mine &&
        std::find(mine->alliedTeamsIDs.begin(), mine->alliedTeamsIDs.end(), t.teamID) == mine->alliedTeamsIDs.end())
      continue;
    const float reach = radius + kBlastMargin;
    if ((o->transform().position() - at).sqrMagnitude() < reach * reach) return true;
  }
  return false;
}

eng::Routine GunScript::GrenadeCooldown() {
  co_await eng::wait(minTimeBetweenSecondaryFire);
  canThrowGrenade = true;
}

// --- one shot, one grenade -----------------------------------------------------------------------

void GunScript::FireOneShot() {
  eng::GameObject* target = targetTransform.get();
  eng::GameObject* muzzle = bulletSpawn.get();
  if (!target || !muzzle || OnLink()) return;
  eng::Engine& e = engine();
  // Tells the squad's turns that this gun is still shooting, which restarts its turnLength count.
  if (FireTurns* t = fireTurns.get()) t->Fired(*this, e.time().time);
  eng::Random& rng = e.random();
  const eng::Vec3 origin = muzzle->transform().position();
  const eng::Quat muzzleRotation = muzzle->transform().rotation();
  const eng::Vec3 toTarget = target->transform().position() - origin;
  // Within the half angle the shot is aimed straight at the target even if the barrel points
  // slightly off; outside it the shot follows the barrel. Scatter is added in both cases.
  const bool towardsTarget = eng::angle(muzzle->transform().forward(), toTarget) < maxFiringAngle;
  eng::GameObject* tmpl = bulletObject.get();
  const bool teamMatch = e.settings().getInt(keys::TDM, 0) == 1;
  for (int i = 0; i < pelletsPerShot; ++i) {
    eng::Quat rot = towardsTarget ? eng::lookRotation(toTarget) : muzzleRotation;
    const float pitch = rng.range(-inaccuracy, inaccuracy);
    const float yaw = rng.range(-inaccuracy, inaccuracy);
    rot = rot * eng::Quat::euler(pitch, yaw, 0);
    fireRotation = rot;
    if (!tmpl) continue;
    eng::GameObject* bullet = nullptr;
    {
      const BulletScript::Firing firing(this);
      bullet = spawnCopy(PoolFor(*tmpl), e, *tmpl, origin, rot, 0);
    }
    if (!bullet) continue;
    // In a match the projectile carries the shooter's tag (who fired it).
    if (teamMatch && bullet->tag() != gameObject().tag()) bullet->setTag(gameObject().tag());
    if (BulletScript* b = bullet->getComponent<BulletScript>()) {
      b->shooter = this;
      if (isRocketLauncher) b->SetAsHoming(target);
    }
  }
  if (eng::AudioSource* a = audioSource.get(); a && bulletSound) a->playOneShot(bulletSound, bulletSoundVolume);
  if (AnimationScript* anim = animationScript.get()) anim->PlayFiringAnimation();
  if (eng::GameObject* flash = muzzleFlash.get())
    if (eng::GameObject* spot = muzzleFlashSpawn.get()) {
      eng::Transform& at = spot->transform();
      if (eng::GameObject* f = spawnCopy(PoolFor(*flash), e, *flash, at.position(), at.rotation(), flashDestroyTime))
        if (f->transform().parent() != &at) f->transform().setParent(&at, true);
    }
}

void GunScript::FireOneGrenade() {
  if (!(engine().random().value() < oddsToSecondaryFire)) return;
  eng::GameObject* muzzle = bulletSpawn.get();
  eng::GameObject* grenade = secondaryFireObject.get();
  BaseScript* core = myAIBaseScript.get();
  if (!canThrowGrenade || !grenade || !muzzle || !core || !(timer < 0)) return;
  const eng::Vec3 toSeen = lastPosTargetSeen - muzzle->transform().position();
  if (!(eng::angle(muzzle->transform().forward(), toSeen) < maxSecondaryFireAngle)) return;
  // The distance window is exclusive at both ends.
  const float d2 = toSeen.sqrMagnitude();
  if (!(d2 > minDistForSecondaryFire * minDistForSecondaryFire && d2 < maxDistForSecondaryFire * maxDistForSecondaryFire))
    return;
  eng::GameObject* hand = grenadeSpawn.get();
  const eng::Vec3 from = (hand ? hand : muzzle)->transform().position();
  // Both points are tested, since a ceiling or wall can stop the arc well short of an aim point
  // that is itself clear of allies.
  if (BlastWouldReachAllies(*grenade, lastPosTargetSeen) ||
      BlastWouldReachAllies(*grenade, GrenadeLanding(*grenade, from, lastPosTargetSeen)))
    return;
  canFireGrenadeAgain = false;
  canThrowGrenade = false;
  startRoutine(GrenadeCooldown());
  core->ThrowGrenade(grenade, lastPosTargetSeen, grenadeSpawn.get());
}

}  // namespace Brisvane
