// Drawing a weapon, its per-frame step and its reload.
#include "weapons/weapon_behavior.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/scene_controller.h"
#include "core/settings_keys.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "weapons/ammo_text.h"
#include "weapons/hit_layers.h"
#include "weapons/operation_names.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_anims.h"
#include "weapons/weapon_effects.h"

using namespace weapon_anims;

namespace {
constexpr double kSettleSeconds = 2;  // no draw pose, and no reload, this early in a scene
// Time after shootStartTime for which shooting stays set; update begins giving back the view climb
// once it clears.
constexpr float kShootingSeconds = 0.2f;
// Share of the current weapon animation that must have played before a dry-fire click or a
// fire-mode change is accepted.
constexpr float kAnimationDone = 0.65f;
constexpr float kWatchdogSeconds = 2;
}  // namespace

// The reload is started and stopped below by the key ops::Reload, so this registration and those
// calls must keep using the same one.
void WeaponBehavior::describe(eng::ClassBuilder<WeaponBehavior>& c) {
  c.order(kExecutionOrder);
  c.op("InitializeWeapon", &WeaponBehavior::InitializeWeapon);
  c.op("Fire", &WeaponBehavior::Fire);
  c.op(ops::FireOneShot, &WeaponBehavior::FireOneShot);
  c.op(ops::Reload, &WeaponBehavior::Reload);
  c.op("CheckForReload", &WeaponBehavior::CheckForReload);
  c.op("WeaponKick", &WeaponBehavior::WeaponKick);
  c.op("CancelWeaponPull", &WeaponBehavior::CancelWeaponPull);
  c.op(ops::SpawnShell, &WeaponBehavior::SpawnShell);
  c.sends(ops::Reload);
  c.sends(ops::FireOneShot);
  c.sends(ops::SpawnShell);
}

float WeaponBehavior::now() const { return static_cast<float>(engine().time().time); }

// With a carrier the flag lives there and reloadingLocal_ is only the fallback, so code that
// changes one must change both. It reads a new stance instead of stance_, which update filled at
// the start of the frame and which may be out of date after a reload is cancelled.
bool WeaponBehavior::reloading() const {
  if (const WeaponCarrier* c = carrier.get()) {
    CarrierStance s;
    c->readStance(s);
    return s.reloading;
  }
  return reloadingLocal_;
}

bool WeaponBehavior::switching() const {
  const PlayerWeapons* w = PlayerWeaponsComponent.get();
  return w && w->switching;
}

// A controller without this parameter is skipped quietly, so a weapon may lack some of the
// triggers.
void WeaponBehavior::weaponTrigger(int hash) {
  eng::Animator* a = WeaponAnimatorComponent.get();
  if (a && a->controller && a->hasParameter(hash)) a->setTrigger(hash);
}

void WeaponBehavior::cameraTrigger(int hash, float speed) {
  WeaponCarrier* c = carrier.get();
  eng::Animator* a = c ? c->cameraAnimator() : nullptr;
  if (!a || !a->controller) return;
  // Set before the parameter check, so the camera animator takes the new speed even when it has no
  // such trigger.
  a->speed = speed;
  if (a->hasParameter(hash)) a->setTrigger(hash);
}

void WeaponBehavior::bodyTrigger(int hash) {
  WeaponCarrier* c = carrier.get();
  eng::Animator* a = c ? c->bodyAnimator() : nullptr;
  if (a && a->controller && a->hasParameter(hash)) a->setTrigger(hash);
}

// Tells whether layer 0 has played at least this fraction of its state. No animator, no valid
// state or a looping state counts as done, since waiting on those could block the caller for good.
bool WeaponBehavior::animationPast(float fraction) const {
  const eng::Animator* a = WeaponAnimatorComponent.get();
  if (!a || !a->controller) return true;
  const auto state = a->currentState(0);
  return !state.valid() || state.normalizedTime >= fraction || state.loop;
}

// Takes over the second output: the clip, pitch and volume set there before are replaced. Does
// nothing if the output or its object is disabled.
void WeaponBehavior::playOther(const eng::ClipRef& clip, float pitch) {
  eng::AudioSource* fx = otherfx.get();
  if (!fx || !clip || !fx->isActiveAndEnabled()) return;
  fx->clip = clip;
  fx->pitch = pitch;
  fx->volume = 1;
  fx->play();
}

// --- links and drawing ---------------------------------------------------------------------------

void WeaponBehavior::resolveLinks() {
  // Links already set are kept, so this can run again at each draw. The inventory has to be found
  // before the block below, which takes the weapon object, carrier and player from it.
  if (!WeaponAnimatorComponent) WeaponAnimatorComponent = getComponent<eng::Animator>();
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = gameObject().getComponentInParent<PlayerWeapons>();
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  if (inv) {
    if (!weaponObj) weaponObj = &inv->gameObject();
    if (!carrier) carrier = inv->carrier;
    if (!playerObj) playerObj = inv->playerObj;
  }
  if (!WeaponEffectsComponent)
    if (eng::GameObject* w = weaponObj.get()) WeaponEffectsComponent = w->getComponent<WeaponEffects>();
  std::vector<eng::AudioSource*> outs;
  gameObject().getComponents(outs);
  // The order of the audio sources on the object matters: the first plays shots and is made 2D,
  // the second plays reloads and other sounds, the third is the second automatic-fire output.
  if (!outs.empty()) {
    firefx = outs[0];
    autoFireAsource1 = outs[0];
    outs[0]->spatialBlend = 0;
  }
  if (outs.size() > 1) otherfx = outs[1];
  if (outs.size() > 2) autoFireAsource2 = outs[2];
  if (ammoTexts.empty())
    if (eng::GameObject* p = playerObj.get()) {
      std::vector<AmmoText*> labels;
      // The search includes inactive labels, so a hidden HUD is still found. The parent of the
      // first label is taken as the HUD object that drawing switches on.
      p->getComponentsInChildren(labels, true);
      for (AmmoText* l : labels) ammoTexts.emplace_back(l);
      if (!labels.empty())
        if (eng::Transform* parent = labels.front()->transform().parent()) ammoHud = &parent->gameObject();
    }
}

// Prepares the weapon when it is drawn. The state resets, HUD and light are handled on each call;
// the draw pose and its timing follow only for an armed weapon with something to use, after the
// scene has settled and while the inventory is switching.
void WeaponBehavior::InitializeWeapon() {
  eng::Engine& e = engine();
  resolveLinks();
  if (eng::AudioSource* fx = firefx.get()) fx->clip = fireSnd;
  firingPauseMinimumTime = fireRate;
  CancelWeaponPull(false);
  offhandPulled_ = false;
  releaseAnimState = false;
  doReleaseFire = false;
  muzzActive = true;
  if (eng::GameObject* hud = ammoHud.get()) hud->setActive(true);
  // A weapon that neither reloads nor is marked nonReloadWeapon draws straight on its reserve, so
  // an empty reserve leaves nothing to hold and it is hidden.
  if (!doReload && !nonReloadWeapon && ammo < 1)
    if (WeaponCarrier* c = carrier.get()) c->hideWeapon();
  if (useLight) toggleLight(lightOn);
  const bool emptyThrown = !doReload && !nonReloadWeapon && ammo < 1;
  if (unarmed || emptyThrown || e.time().timeSinceLevelLoad < kSettleSeconds) return;
  if (switching()) {
    // A reload left over from before the switch must not load rounds into the freshly drawn
    // weapon, so its routine is stopped along with the flags.
    stopRoutine(ops::Reload);
    if (WeaponCarrier* c = carrier.get()) c->setReloading(false);
    reloadingLocal_ = false;
    // Together with readyTimeAmt this holds back the automatic reload until the draw is over.
    startTime = now();
    gunAngles = gunAnglesTarget = eng::Vec3();
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    // The flag serves one draw: it scales the ready time once and is cleared, so the next ordinary
    // draw uses the full readyTime.
    if (isOffhandThrow) {
      readyTimeAmt = readyTime * offhandThrowReadyMod;
      isOffhandThrow = false;
    } else {
      readyTimeAmt = readyTime;
    }
    if (eng::AudioSource* fx = otherfx.get(); fx && readySnd && fx->isActiveAndEnabled()) fx->playOneShot(readySnd, 1);
    if (!(inv && inv->offhandThrowActive)) weaponTrigger(kReady);
  }
}

// Called from both start and update, and guarded by setUp_, so the starting values are settled
// before the first step uses them and never applied twice.
void WeaponBehavior::firstFrameSetup() {
  if (setUp_) return;
  setUp_ = true;
  resolveLinks();
  // Melee weapons get a full count. For others the stored count is forced into 0..bulletsPerClip;
  // the inner max keeps the clamp's upper bound from falling below its lower one, which std::clamp
  // does not allow.
  if (isMelee()) bulletsLeft = bulletsPerClip;
  else bulletsLeft = std::clamp(bulletsLeft, 0, std::max(0, bulletsPerClip));
  // Alpha lost per second by the flash: falling from 1 to 0 takes 0.5 s at 2, about 0.29 s at 3.5
  // and about 0.15 s at 6.5.
  muzzleFlashReduction = projectileCount > 1 ? 2.0f : (semiAuto ? 3.5f : 6.5f);
  // The bullet mask with the water layer taken out.
  liquidMask = bulletMask & ~hit_layers::bit(hit_layers::kWater);
  shootStartTime = -1;
  shotSpreadAmt = shotSpread;
  ammo = std::clamp(ammo, 0, std::max(0, maxAmmo));
  bulletsToReload = std::clamp(bulletsToReload, 0, std::max(0, bulletsPerClip));
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
  gunRenderers.clear();
  std::vector<eng::Renderer*> renderers;
  gameObject().getComponentsInChildren(renderers, true);
  for (eng::Renderer* r : renderers) gunRenderers.emplace_back(r);
}

void WeaponBehavior::start() { firstFrameSetup(); }

void WeaponBehavior::onDisable() {
  // A holstered weapon's flash and light never stay on.
  if (eng::GameObject* flash = muzzleFlash.get())
    if (eng::Renderer* r = flash->getComponent<eng::Renderer>()) r->setEnabled(false);
  if (eng::Light* l = muzzleLight.get()) l->setEnabled(false);
  meleeActive = false;
  // A weapon put away leaves no climb behind in the view.
  returnClimb(std::numeric_limits<float>::infinity());
}

// Drops a half-drawn pull. The sound is stopped only for fire-on-release weapons, because the same
// output also carries reload and ready sounds that must not be cut on other weapons.
void WeaponBehavior::CancelWeaponPull(bool neutralAnim) {
  fireOnReleaseState = false;
  pullAnimState = false;
  fireHoldTimer = 0;
  if (eng::AudioSource* fx = otherfx.get(); fx && fireOnRelease) fx->stop();
  if (neutralAnim && weaponNumber != 0) weaponTrigger(kNeutral);
}

// --- every frame ----------------------------------------------------------------------------------

void WeaponBehavior::update() {
  // The steps share one snapshot of controls and stance and run in a fixed order: view and origin,
  // reload, lowering, fire mode, then the trigger steps, with the HUD last. Reload, lowering and
  // trigger steps are skipped for empty hands or a dead player, while fading and pitch go on.
  eng::Engine& e = engine();
  const float ts = e.timeScale();
  const float dt = e.time().deltaTime;
  // Nothing advances while the game is paused; written as negations, the tests also reject NaN.
  if (!(ts > 0) || !(dt > 0)) return;
  firstFrameSetup();
  const float t = now();
  WeaponCarrier* c = carrier.get();
  if (c) {
    c->readControls(controls_);
    c->readStance(stance_);
  } else {
    controls_ = CarrierControls{};
    stance_ = CarrierStance{};
  }
  const CarrierControls& in = controls_;
  const CarrierStance& s = stance_;

  viewStep(s, t);
  if (!doReload && !nonReloadWeapon && ammo < 1 && c) c->hideWeapon();

  // Shot origin.
  if (eng::GameObject* o = shotOrigin.get()) {
    origin = o->transform().position();
  } else if (eng::GameObject* flash = muzzleFlash.get()) {
    // Without a shotOrigin object the shot starts shotOriginDist behind the flash, measured back
    // along its forward axis.
    origin = flash->transform().position() - flash->transform().forward() * shotOriginDist;
  } else {
    origin = transform().position();
  }
  if (s.hitPoints >= 1 && !unarmed) {
    // True while the closing part of a round-by-round reload plays. Resetting reloadLastStartTime
    // to -16 ends it.
    lastReload = t < reloadLastStartTime + reloadLastTime;
    // Runs before loweredStep, so the canShoot it tests is still the one from the previous frame.
    reloadTriggers(in, s, t);
    loweredStep(in, s, t);
    emptyClickStep(in, s, t);
  }
  fireModeStep(in, t);
  // The run of shots counts as over 0.2 s after the weapon could have fired again: with a fireRate
  // of 0.1, that is 0.3 s after the last shot.
  if (t > shootStartTime + fireRate + 0.2f) bulletsJustFired = 0;
  pitchStep(ts);
  muzzleFadeStep(s, t, dt);
  if (!unarmed && s.hitPoints >= 1) {
    manualReload(in, t);
    pullStep(in, s, t, dt);
    offhandMeleeStep(in, s, t);
    triggerStep(in, s, t);
    burstStep(s, t);
  }
  if (t > shootStartTime + kShootingSeconds) shooting = false;
  if (!shooting) returnClimb(viewClimbReturn * dt);
  anglesAndLightStep(in, s, dt);
  // The HUD after this frame's shots, as the mission's label reads them later in the frame.
  for (const eng::Ref<AmmoText>& r : ammoTexts)
    if (AmmoText* label = r.get()) {
      label->ammoGui = bulletsLeft;
      label->ammoGui2 = ammo;
      label->showMags = showsMagazine();
    }
}

void WeaponBehavior::viewStep(const CarrierStance& s, float) {
  horizontal = s.inputX;
  vertical = s.inputY;
  WeaponCarrier* c = carrier.get();
  eng::Transform* cam = c ? c->viewTransform() : nullptr;
  eng::Transform* pivot = c ? c->weaponPivot() : nullptr;
  if (cam) {
    weaponRayOrigin = cam->position();
    // The shot leaves from the camera's position but points along the weapon pivot when there is
    // one, so the two directions can differ.
    weaponRayDirection = pivot ? pivot->forward() : cam->forward();
    // The point 20 units along the pivot's line, as seen from the camera.
    weaponLookDirection = ((weaponRayOrigin + weaponRayDirection * 20) - cam->position()).normalized();
  }
  if (eng::GameObject* mesh = meshObj.get()) {
    // In third person the first-person mesh is shrunk to almost nothing instead of being
    // deactivated, so its object stays active.
    const eng::Vec3 want = s.thirdPerson ? eng::Vec3(0.001f, 0.001f, 0.001f) : unzoomScale;
    if (mesh->transform().localScale() != want) mesh->transform().setLocalScale(want);
  }
  // Repeated each frame, so it overrides the value set at the draw: a readyTime of 1 s becomes 0.2
  // s.
  if (s.thirdPerson) readyTimeAmt = readyTime * 0.2f;
}

// Plays one dry click per pull of the trigger. cantFireState is cleared with the click and set
// again only when fire is released, so holding the button does not repeat it.
void WeaponBehavior::emptyClickStep(const CarrierControls& in, const CarrierStance&, float t) {
  if (in.fireHold) {
    if (cantFireState && canShoot && bulletsLeft <= 0 && ammo <= 0 && doReload && !meleeIfNoAmmo &&
        animationPast(kAnimationDone)) {
      if (eng::AudioSource* fx = firefx.get(); fx && noammoSnd && fx->isActiveAndEnabled()) fx->playOneShot(noammoSnd, 1);
      shooting = false;
      cantFireState = false;
    }
    return;
  }
  cantFireState = true;
  waterFireState = false;
  if (t > oldTimeChecked + kWatchdogSeconds) {
    oldTime = engine().time().audioTime;
    oldTimeChecked = t;
  }
}

// Decides whether the weapon is lowered for sprinting or climbing and leaves the answer in
// canShoot. The animations fire only when that value changes, which is why the old one is saved
// first.
void WeaponBehavior::loweredStep(const CarrierControls& in, const CarrierStance& s, float t) {
  WeaponCarrier* c = carrier.get();
  const bool wasRaised = canShoot;
  if (!s.hideWeapon) {
    const bool sprintSense = (s.forwardSprintOnly && s.inputY != 0) || (!s.forwardSprintOnly && s.moving) ||
                             (s.prone && s.inputX != 0);
    // All of these must hold to lower the weapon. For a standing player running forward, pressing
    // fire makes the condition false and raises it again; a prone player's weapon stays lowered
    // despite the button. Zooming prevents lowering except for melee weapons.
    const bool lower = (s.canRun || s.proneMove) && (!reloading() || s.sprintReload) && !s.crouched &&
                       !(s.zoomed && !isMelee()) && !s.cancelSprint && (s.grounded || !s.jumping) &&
                       s.fallingDistance <= 0.75f && (!in.fireHold || s.prone) && sprintSense;
    if (lower) {
      canShoot = false;
      sprintState = false;
    } else {
      canShoot = true;
    }
  } else {
    // A hidden weapon cannot finish a pull or an off-hand throw, so both are cancelled here and in
    // the inventory.
    CancelWeaponPull(false);
    if (PlayerWeapons* inv = PlayerWeaponsComponent.get()) {
      inv->pullGrenadeState = false;
      inv->offhandThrowActive = false;
    }
    if (s.climbing && s.lowerGunForClimb) {
      canShoot = false;
      if (c) c->setClimbMove(isMelee() ? -1.4f : -0.4f);
    } else {
      // canShoot stays true for a weapon hidden for other reasons than such a climb, so it does
      // not prove that the weapon is in view; hideWeapon has to be tested separately, as
      // reloadTriggers does.
      canShoot = true;
    }
  }
  if (wasRaised && !canShoot) {
    weaponTrigger(kSprinting);
    if (PlayerWeapons* inv = PlayerWeaponsComponent.get()) inv->sprintSwitchTime = t;
  } else if (!wasRaised && canShoot) {
    recoveryTime = t;
    weaponTrigger(kSprintingReverse);
  }
}

// Acts on the press, not the hold. The button state is stored before the other tests, so a press
// made while lowered or reloading is used up and not carried over.
void WeaponBehavior::fireModeStep(const CarrierControls& in, float) {
  const bool pressed = in.fireModePress || in.dpadUpPress;
  const bool edge = pressed && !fireModeState;
  fireModeState = pressed;
  if (!edge || !canShoot || reloading() || !animationPast(kAnimationDone)) return;
  burstState = false;
  burstShotsFired = 0;
  burstHold = false;
  doReleaseFire = false;
  if (!fireModeSelectable) return;
  const bool single = projectileCount <= 1;
  // With burstAndAuto the modes go round from single to burst to automatic and back to single.
  // Without it, only semiAuto flips.
  if (semiAuto) {
    semiAuto = false;
    if (burstAndAuto) burstFire = true;
    muzzleFlashReduction = single ? 6.5f : 2.0f;
  } else {
    if (burstAndAuto && burstFire) burstFire = false;
    else semiAuto = true;
    muzzleFlashReduction = single ? 3.5f : 2.0f;
  }
  if (eng::AudioSource* fx = firefx.get(); fx && noammoSnd && fx->isActiveAndEnabled()) fx->playOneShot(noammoSnd, 1);
}

// Rewritten each frame so that sounds follow the time scale: at half speed a firePitch of 1 plays
// at 0.5.
void WeaponBehavior::pitchStep(float ts) {
  if (eng::AudioSource* a = otherfx.get()) a->pitch = ts;
  for (eng::AudioSource* a : {firefx.get(), autoFireAsource1.get(), autoFireAsource2.get()})
    if (a) a->pitch = firePitch * ts;
}

// The flash fades evenly and its renderer is turned off at zero. The light keeps its strength for
// muzzleLightDelay after the last shot and then dims, but goes out at once in third person.
void WeaponBehavior::muzzleFadeStep(const CarrierStance& s, float t, float dt) {
  if (eng::GameObject* flash = muzzleFlash.get())
    if (eng::Renderer* r = flash->getComponent<eng::Renderer>(); r && r->enabled()) {
      muzzleAlpha_ -= muzzleFlashReduction * dt;
      if (muzzleAlpha_ <= 0) {
        muzzleAlpha_ = 0;
        r->setEnabled(false);
      } else {
        eng::Material& m = r->material();
        m.color.a = muzzleAlpha_;
      }
    }
  if (eng::Light* l = muzzleLight.get(); l && l->enabled()) {
    if (s.thirdPerson) {
      l->setEnabled(false);
    } else if (t > lastShotTime_ + muzzleLightDelay) {
      l->intensity -= muzzleLightReduction * dt;
      if (l->intensity <= 0) {
        l->intensity = 0;
        l->setEnabled(false);
      }
    }
  }
  if (eng::ParticleSystem* smoke = barrelSmokeParticles.get(); smoke && smoke->isEmitting() && t > barrelSmokeUntil_)
    smoke->stop();
}

// --- reload --------------------------------------------------------------------------------------

void WeaponBehavior::loadFromReserve() {
  // Moves rounds without making or losing any. With a clip of 30, 12 loaded and 50 in reserve, 18
  // move and 32 remain; with 10 in reserve, the clip ends at 22 and the reserve at 0.
  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (ammo >= bulletsNeeded) {
    ammo -= bulletsNeeded;
    bulletsLeft = bulletsPerClip;
  } else {
    bulletsLeft += ammo;
    ammo = 0;
  }
}

void WeaponBehavior::resetRoundByRound() {
  bulletsReloaded = 0;
  // The value -16 stands for no reload under way; cancelReload compares against it.
  reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
}

// Ends a reload early and settles what was loaded. The reload flag and start time are read first,
// because the lines after them overwrite both. Stopping the routine keeps its load after the wait
// from happening as well.
void WeaponBehavior::cancelReload(const CarrierStance&, float t) {
  const bool wasReloading = reloading();
  const float ranFor = t - reloadStartTime;
  if (WeaponCarrier* c = carrier.get()) c->setReloading(false);
  reloadingLocal_ = false;
  stopRoutine(ops::Reload);
  const bool whole = !roundByRound();
  const float started = reloadStartTime;
  resetRoundByRound();
  cameraTrigger(kCamIdle, 1);
  if (!wasReloading) {
    sprintReloadState = false;
    return;
  }
  // Only an automatic whole-magazine reload gets this credit, as sprintReloadState marks one the
  // player asked for. With a reloadTime of 2 s, stopping an automatic one at 1.2 s fills the clip;
  // at 0.8 s it loads nothing.
  if (whole && started > -16 && ranFor > reloadTime * 0.5f && !sprintReloadState) {
    // Most of the way through: the magazine goes in.
    loadFromReserve();
  } else {
    if (eng::AudioSource* fx = otherfx.get()) {
      fx->stop();
      fx->clip.reset();
    }
    if (whole) weaponTrigger(kReload);
  }
  // Each reload is judged by how it was started; the next one starts clean.
  sprintReloadState = false;
}

void WeaponBehavior::reloadTriggers(const CarrierControls& in, const CarrierStance& s, float t) {
  if (!doReload || meleeActive) return;
  const bool sprinting = s.canRun && s.moving && !s.sprintReload && !in.fireHold && !s.cancelSprint;
  // The step is done once its time has come; its routine resumes after this hook.
  const bool interruptShells = roundByRound() && bulletsReloaded >= 2 * bulletsToReload && in.fireHold &&
                               t >= reloadEndTime + reloadTime;
  // Sprinting or hiding the weapon stops any reload. Fire stops a round-by-round one only after
  // two steps are in and the current step's time is up, so with a bulletsToReload of 1 at least
  // two rounds are loaded first.
  if (sprinting || s.hideWeapon || interruptShells) {
    if (reloading()) cancelReload(s, t);
    return;
  }
  // The automatic reload waits for an empty clip, the end of the last shot's cycle, and the end of
  // both switching and the draw.
  if (bulletsLeft <= 0 && t > shootStartTime + fireRate && (canShoot || s.sprintReload) && ammo > 0 && !reloading() &&
      !switching() && !s.hideWeapon && t > startTime + readyTimeAmt) {
    sprintReloadState = false;
    startRoutine(ops::Reload);
  }
}

void WeaponBehavior::manualReload(const CarrierControls& in, float) {
  if (in.reloadPress) CheckForReload();
}

// The reload asked for by the player. It reads the controls itself, so it does not depend on
// update's snapshot. True means the routine was started; Reload still makes its own checks.
bool WeaponBehavior::CheckForReload() {
  const float t = now();
  if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip || !(t > shootStartTime + fireRate))
    return false;
  if (WeaponCarrier* c = carrier.get()) {
    CarrierControls in;
    c->readControls(in);
    if (in.fireHold) return false;
  }
  if (!gameObject().activeInHierarchy()) return false;
  // Marks the reload as the player's own, so cancelReload will not complete it when it is cut
  // short.
  sprintReloadState = true;
  startRoutine(ops::Reload);
  return true;
}

// One pass loads either the whole magazine after a wait, or a single step of rounds before
// starting itself again for the next. The early checks come before any state changes, so a refused
// pass leaves zoom and reload flags alone.
eng::Routine WeaponBehavior::Reload() {
  eng::Engine& e = engine();
  if (e.settings().getInt(keys::TDM, 0) != 1)
    if (SceneController* controller = sceneController(e)) controller->ShowLowAmmo();
  CarrierStance s;
  WeaponCarrier* c = carrier.get();
  if (c) c->readStance(s);
  // Full sprint input blocks the reload, meaning more than 0.75 on either axis, unless the stance
  // cancels sprinting or allows reloading during it.
  const bool sprintBlocks = s.canRun && (std::fabs(horizontal) > 0.75f || std::fabs(vertical) > 0.75f) &&
                            !s.cancelSprint && !s.sprintReload;
  if (meleeActive || s.hideWeapon || e.time().timeSinceLevelLoad <= kSettleSeconds || sprintBlocks || ammo <= 0)
    co_return;

  if (c) c->setZoomed(false);
  const bool whole = !roundByRound();
  if (whole) {
    playOther(reloadSnd, e.timeScale());
    const int cam = PistolSprintAnim ? kCamReloadPistol
                                     : (weaponNumber >= 5 && weaponNumber <= 7 ? kCamReloadAK47 : kCamReloadMP5);
    cameraTrigger(cam, 1);
    weaponTrigger(kReload);
  }
  if (c) c->setReloading(true);
  reloadingLocal_ = true;
  reloadStartTime = now();
  burstState = false;
  burstShotsFired = 0;
  // The first round-by-round pass does not wait and loads at once; later passes wait reloadTime
  // between steps.
  if (whole || bulletsReloaded > 0) co_await eng::wait(reloadTime);

  // Worked out after the wait, since the counts may have changed meanwhile.
  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (whole) {
    if (c) c->setReloading(false);
    reloadingLocal_ = false;
    loadFromReserve();
    sprintReloadState = false;
    co_return;
  }
  const int step = bulletsToReload;
  // Ends the chain on a full clip. A step of zero or less would add nothing and restart the
  // routine without end, so it stops here too.
  if (bulletsNeeded <= 0 || step <= 0) {
    if (c) c->setReloading(false);
    reloadingLocal_ = false;
    bulletsReloaded = 0;
    sprintReloadState = false;
    co_return;
  }
  // The last step never overfills: with a step of 2 and one round missing, it loads 1.
  const int load = std::min(step, bulletsNeeded);
  if (ammo >= load) {
    bulletsLeft += load;
    ammo -= load;
    bulletsReloaded += step;
  } else {
    bulletsLeft += ammo;
    ammo = 0;
  }
  // bulletsNeeded is still the gap from before this load: 3 missing with a step of 1 leaves 2, so
  // more follow, while 1 missing makes this the last, as does an empty reserve.
  const bool more = bulletsNeeded > step && ammo > 0;
  startRoutine(ops::Reload);
  weaponTrigger(kReload);
  cameraTrigger(kCamReloadSingle, 1);
  eng::AudioSource* fx = otherfx.get();
  if (more) {
    if (fx) fx->clip = reloadSnd;
    if (!s.prone) bodyTrigger(kReloadSingle);
  } else {
    if (fx) fx->clip = reloadLastSnd;
    weaponTrigger(kNeutral);
    if (!s.prone) {
      bodyTrigger(kReloadLast);
      if (tpUseShotgunAnims) bodyTrigger(kPump);
    }
    // Starts the closing period that update reports as lastReload.
    reloadLastStartTime = now();
    if (c) c->setReloading(false);
    reloadingLocal_ = false;
  }
  if (fx && fx->clip && fx->isActiveAndEnabled()) {
    const float ts = e.timeScale();
    // Each round's sound gets a pitch between 95% and 100% of the time scale, so repeated steps
    // differ slightly.
    fx->pitch = e.random().range(0.95f * ts, ts);
    fx->play();
  }
  // reloadTriggers adds reloadTime to this to tell when the next step is due and fire may
  // interrupt.
  reloadEndTime = now();
}
