/*
 * Keeps the player's weapons as numbered slots, draws one and puts the others away. Key presses,
 * pick-ups, drops and the named operations ask through select(), which starts the SelectWeapon
 * routine; there a request is refused or the slots are switched and `currentWeapon` changes. Each
 * frame update() reads the carrier's controls and stance, first settles a respawn, a view change
 * or a finished throw, and then lets the controls act. Grenades borrow the same routine:
 * `prevWepToGrenIndex` remembers the weapon to return to, and the throw flags hold off other
 * switches meanwhile. start() has to run first, since it numbers the weapons and finds the
 * grenade's slot.
 */
#include "weapons/player_weapons.h"

#include <algorithm>
#include <string>

#include "core/settings_keys.h"
#include "weapons/weapon_catalogue.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "weapons/operation_names.h"

namespace {
// These names must match the parameters in the animator controllers; trigger() passes over one
// that a controller lacks.
constexpr int kCamSwitch = eng::Animator::stringToHash("CamSwitch");
constexpr int kCamIdle = eng::Animator::stringToHash("CamIdle");
constexpr int kSwitch = eng::Animator::stringToHash("Switch");
constexpr int kSwitchReverse = eng::Animator::stringToHash("SwitchReverse");
constexpr int kSprintBack = eng::Animator::stringToHash("SprintBack");
constexpr int kIdleForward = eng::Animator::stringToHash("IdleForward");
constexpr int kNeutral = eng::Animator::stringToHash("Neutral");

// Longer than the return delay below: the weapon comes back after 1 s while `displayingGrenade`
// holds until 2 s, so the switch back is silent too.
constexpr float kGrenadeDisplaySeconds = 2;
constexpr float kGrenadeReturnSeconds = 1;
constexpr double kQuietStartSeconds = 1;  // no switch sound this early in a scene
constexpr double kSettleSeconds = 2;      // no switch wait, and no player switching, this early

eng::Animator* animatorOf(eng::GameObject* o) { return o ? o->getComponent<eng::Animator>() : nullptr; }
}  // namespace

void PlayerWeapons::describe(eng::ClassBuilder<PlayerWeapons>& c) {
  c.order(kExecutionOrder);
  c.op("SelectDefaultGun", &PlayerWeapons::SelectDefaultGun);
  c.op("SelectPistol", &PlayerWeapons::SelectPistol);
  c.op("SelectKnife", &PlayerWeapons::SelectKnife);
  // The cast picks the overload without arguments; the other one is the routine.
  c.op("SelectWeapon", static_cast<void (PlayerWeapons::*)()>(&PlayerWeapons::SelectWeapon));
  c.op("Showrandomgun", &PlayerWeapons::Showrandomgun);
  c.op("ShowRandomWeapon", &PlayerWeapons::ShowRandomWeapon);
  c.op("ShowunArmed", &PlayerWeapons::ShowunArmed);
  c.op("DropWeapon", &PlayerWeapons::DropWeapon);
  c.op("UpdateTotalWeapons", &PlayerWeapons::UpdateTotalWeapons);
  c.op("GiveAllWeaponsAndAmmo", &PlayerWeapons::GiveAllWeaponsAndAmmo);
  c.op(ops::DisplayGrenade, &PlayerWeapons::DisplayGrenade);
  c.sends(ops::DisplayGrenade);
  c.sendsTo<WeaponBehavior>(ops::Reload);
}

float PlayerWeapons::now() const { return static_cast<float>(engine().time().time); }
float PlayerWeapons::sceneTime() const { return static_cast<float>(engine().time().timeSinceLevelLoad); }

// Null for a slot out of range, an empty slot or an object without a WeaponBehavior. Callers lean
// on this and pass unchecked numbers, such as a stored setting or -1.
WeaponBehavior* PlayerWeapons::weaponAt(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= weaponOrder.size()) return nullptr;
  eng::GameObject* o = weaponOrder[static_cast<std::size_t>(slot)].get();
  return o ? o->getComponent<WeaponBehavior>() : nullptr;
}

// Runs at start and again at each switch, so a player or camera that turns up late is found then.
// Links already set are kept, except the holder itself and the view, which are taken afresh.
void PlayerWeapons::resolveLinks() {
  myTransform = &gameObject();
  if (!carrier)
    if (eng::GameObject* p = playerObj.get()) carrier = p->getComponent<WeaponCarrier>();
  if (!carrier)
    if (eng::GameObject* p = engine().findWithTag("Player")) carrier = p->getComponent<WeaponCarrier>();
  if (WeaponCarrier* c = carrier.get()) {
    if (!playerObj) playerObj = &c->gameObject();
    if (eng::Transform* view = c->viewTransform()) {
      mainCamTransform = &view->gameObject();
      if (!cameraObj)
        if (eng::Transform* parent = view->parent()) cameraObj = &parent->gameObject();
    }
    if (!CameraAnimatorComponent) CameraAnimatorComponent = c->cameraAnimator();
  }
}

void PlayerWeapons::start() {
  eng::Engine& e = engine();
  // A stored slot the scene does not have is clamped into the list.
  const int stored = e.settings().getInt(keys::SelectedGunIndex, 0);
  // With ten slots, a stored 12 becomes 9 and a stored -1 becomes 0.
  firstWeapon = weaponOrder.empty() ? 0 : std::clamp(stored, 0, slotCount() - 1);
  resolveLinks();
  // The first switch, to empty hands below, treats this weapon as the outgoing one.
  CurrentWeaponBehaviorComponent = weaponAt(firstWeapon);

  std::vector<WeaponBehavior*> found;
  gameObject().getComponentsInChildren(found, true);
  weaponBehaviors.assign(found.begin(), found.end());
  std::vector<eng::AudioSource*> sources;
  gameObject().getComponents(sources);
  // The order matters: DropWeapon and pauseStep take the second source by its index.
  aSources.assign(sources.begin(), sources.end());
  if (!aSource)
    if (eng::GameObject* p = playerObj.get()) {
      auto& s = p->addComponent<eng::AudioSource>();
      s.playOnAwake = false;
      s.spatialBlend = 0;
      aSource = &s;
    }

  for (int i = 0; i < slotCount(); ++i)
    if (WeaponBehavior* w = weaponAt(i)) w->weaponNumber = i;
  currentGrenade = 0;
  if (!grenadeOrder.empty())
    if (eng::GameObject* g = grenadeOrder.front().get()) {
      GrenadeWeaponBehaviorComponent = g->getComponent<WeaponBehavior>();
      // The grenade's slot is found by object identity, so a grenade has to stand in both
      // `grenadeOrder` and `weaponOrder`.
      for (int i = 0; i < slotCount(); ++i)
        if (weaponOrder[static_cast<std::size_t>(i)].get() == g) grenadeWeapon = i;
    }
  select(kUnarmedSlot);
  if (WeaponBehavior* backup = weaponAt(backupWeapon)) {
    // The backup weapon is never counted, so `totalWeapons` at zero can still mean that the player
    // holds it.
    backup->droppable = false;
    backup->addsToTotalWeaps = false;
  }
  UpdateTotalWeapons();
  if (!sunLightObj)
    if (eng::Light* sun = eng::Light::findFirst(e, eng::LightType::Directional)) sunLightObj = &sun->gameObject();
}

// --- the game's grants ------------------------------------------------------------------------

void PlayerWeapons::select(int index, bool isOffhandThrow, bool endOffhandThrow) {
  if (!gameObject().activeInHierarchy()) return;
  if (!weaponAt(index)) {
    eng::log::warning("PlayerWeapons: no weapon in slot " + std::to_string(index));
    return;
  }
  startRoutine(SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// An empty or invalid slot is put right here, because select() then starts no routine; for other
// refusals SelectWeapon restores `firstWeapon` itself.
void PlayerWeapons::grant(int slot) {
  // firstWeapon names the weapon asked for; a refused switch puts it back on the one in hand.
  firstWeapon = slot;
  select(slot);
  if (!weaponAt(slot)) firstWeapon = currentWeapon;
}

void PlayerWeapons::SelectDefaultGun() {
  // A weapon lost at death must be owned again before loadoutSlot() looks, or the player's choice
  // would be passed over. The empty stance is a fallback; respawnStep reads the real one from the
  // carrier.
  respawnStep(CarrierStance{});
  grant(loadoutSlot());
}

int PlayerWeapons::loadoutSlot() const {
  const int stored = engine().settings().getInt(keys::SelectedGunIndex, 0);
  if (stored != kUnarmedSlot)
    if (const WeaponBehavior* w = weaponAt(stored); w && w->haveWeapon) return stored;
  // Never written (a fresh install that went straight to a match), zero, or a weapon the player
  // lacks: the first run's weapon rather than empty hands for the whole match. Nothing is written,
  // so the store still shows what the player chose.
  return weapon_catalogue::kFirstRunSlot;
}

void PlayerWeapons::SelectPistol() { grant(kPistolSlot); }
void PlayerWeapons::SelectKnife() { grant(kKnifeSlot); }
void PlayerWeapons::SelectWeapon() { grant(kPickupGunSlot); }
void PlayerWeapons::Showrandomgun() { grant(engine().random().range(kRandomGunFirst, kRandomGunLast + 1)); }
void PlayerWeapons::ShowRandomWeapon() { grant(engine().random().range(kRandomWeaponFirst, kRandomWeaponLast + 1)); }
void PlayerWeapons::ShowunArmed() { select(kUnarmedSlot); }

// Counted afresh each time, so code that changes `haveWeapon` or `addsToTotalWeaps` must call this
// afterwards; drops and the pick-up limit rely on the total.
void PlayerWeapons::UpdateTotalWeapons() {
  totalWeapons = 0;
  for (int i = 0; i < slotCount(); ++i)
    if (WeaponBehavior* w = weaponAt(i); w && w->haveWeapon && w->addsToTotalWeaps) ++totalWeapons;
}

// No limit is applied, so the total can pass `maxWeapons`.
void PlayerWeapons::GiveAllWeaponsAndAmmo() {
  std::vector<WeaponBehavior*> all;
  gameObject().getComponentsInChildren(all, true);
  for (WeaponBehavior* w : all) {
    w->haveWeapon = true;
    w->ammo = w->maxAmmo;
  }
  UpdateTotalWeapons();
}

// --- the selection routine ----------------------------------------------------------------------

void PlayerWeapons::trigger(eng::Animator* a, int hash) {
  // Weapons differ in the animations they have; a missing animator, controller or parameter is
  // skipped quietly.
  if (a && a->controller && a->hasParameter(hash)) a->setTrigger(hash);
}

// Gives the reason for a refusal, or null when the switch may go ahead. Empty hands need no
// ownership, because SelectWeapon clears that slot's `haveWeapon` whenever a real weapon is drawn.
const char* PlayerWeapons::selectRefusal(int index, bool isOffhandThrow) const {
  const WeaponBehavior* target = weaponAt(index);
  if (!target) return "no weapon in that slot";
  if (!target->haveWeapon && index != kUnarmedSlot) return "the weapon is not owned";
  if (!target->cycleSelect && !isOffhandThrow) return "the weapon is not drawn by choice";
  if (pullGrenadeState) return "a grenade throw is under way";
  CarrierStance s;
  if (WeaponCarrier* c = carrier.get()) c->readStance(s);
  // An empty thrown weapon lowers itself; that never keeps the player from switching away.
  const WeaponBehavior* outgoing = CurrentWeaponBehaviorComponent.get();
  const bool selfHidden = outgoing && !outgoing->doReload && !outgoing->nonReloadWeapon && outgoing->ammo < 1;
  if (s.hideWeapon && !selfHidden) return "the weapons are lowered (climbing, swimming or carrying)";
  return nullptr;
}

// Works in stages: refuse or accept, put the outgoing weapon away, wait for it to go down, then
// switch all the slots in one pass. `isOffhandThrow` admits a weapon that cannot be drawn by
// choice, such as a grenade; `endOffhandThrow` marks the return from one and shortens the switch.
eng::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  eng::Engine& e = engine();
  resolveLinks();
  eng::Animator* camAnim = CameraAnimatorComponent.get();
  // Taken before the wait, because the pass over the slots replaces the current weapon.
  WeaponBehavior* outgoing = CurrentWeaponBehaviorComponent.get();
  WeaponObjAnimatorComponent = outgoing ? animatorOf(&outgoing->gameObject()) : nullptr;
  // Cleared ahead of the refusal test, so switchControls does not repeat a drop's request for the
  // next weapon every frame.
  dropWeapon = false;

  if (selectRefusal(index, isOffhandThrow)) {
    firstWeapon = currentWeapon;
    co_return;
  }
  CarrierStance s;
  if (WeaponCarrier* c = carrier.get()) c->readStance(s);
  if (index != kUnarmedSlot)
    if (WeaponBehavior* hands = weaponAt(kUnarmedSlot)) hands->haveWeapon = false;

  if (WeaponCarrier* c = carrier.get()) c->setZoomed(false);
  if (outgoing && outgoing->useLight) {
    if (eng::GameObject* cone = outgoing->lightConeMesh.get()) cone->setActive(false);
    if (eng::Light* l = outgoing->spot.get()) l->setEnabled(false);
    if (eng::Light* l = outgoing->point.get()) l->setEnabled(false);
  }
  if (outgoing) {
    // `s` was read before the carrier's reloading flag is cleared below, so it still tells whether
    // a reload was under way.
    if (outgoing->roundByRound() && s.reloading) {
      trigger(WeaponObjAnimatorComponent.get(), kNeutral);
      outgoing->bulletsReloaded = 0;
    }
    // Otherwise the reload would carry on for a weapon that is no longer in hand.
    outgoing->stopRoutine(ops::Reload);
  }
  if (WeaponCarrier* c = carrier.get()) c->setReloading(false);
  // Opens the window in which update() reports `switching` and controlsAllowed() turns input away.
  switchTime = now();

  const double since = e.time().timeSinceLevelLoad;
  if (since > kQuietStartSeconds) {
    // Switches to and from a grenade make no sound.
    if (!offhandThrowActive && !displayingGrenade)
      if (eng::AudioSource* a = aSource.get(); a && changesnd && a->isActiveAndEnabled()) a->playOneShot(changesnd, 1);
    if (camAnim) {
      camAnim->speed = 1;
      trigger(camAnim, kCamSwitch);
    }
  }
  const bool runningPose = s.canRun || s.proneMove;
  if (outgoing && outgoing->gameObject().activeSelf()) {
    if (runningPose) {
      trigger(WeaponObjAnimatorComponent.get(), kSprintBack);
      outgoing->sprintAnimState = true;
    } else {
      trigger(WeaponObjAnimatorComponent.get(), kSwitch);
    }
  }
  if (since > kSettleSeconds) {
    if (WeaponCarrier* c = carrier.get())
      c->setSwitchMove(outgoing && outgoing->verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f);
    co_await eng::wait(0.2);
    // The player may have started or stopped running during the wait, and the draw animation below
    // depends on it.
    if (WeaponCarrier* c = carrier.get()) c->readStance(s);
  }

  // Goes over every slot, not just the two involved, so the chosen one ends up as the only active
  // slot whatever was on before.
  for (int i = 0; i < slotCount(); ++i) {
    eng::GameObject* slot = weaponOrder[static_cast<std::size_t>(i)].get();
    if (!slot) continue;
    CurWeaponObjAnimatorComponent = animatorOf(slot);
    WeaponBehavior* w = slot->getComponent<WeaponBehavior>();
    if (i == index) {
      CurrentWeaponBehaviorComponent = w;
      if (WeaponCarrier* c = carrier.get()) c->drawWeapon(w, slot);
      slot->setActive(true);
      if (w) {
        if (endOffhandThrow) {
          w->isOffhandThrow = true;
          // Ends the switching window half a second early after a throw: a switch at 10.0 counts
          // as begun at 9.5.
          switchTime -= 0.5f;
        }
        w->InitializeWeapon();
      }
      currentWeapon = index;
      firstWeapon = index;
      const eng::Vec3 p = slot->transform().localPosition();
      // Local height y becomes 2y - 0.3, so a slot resting at 0 is placed at -0.3 and one at -0.1
      // goes to -0.5.
      slot->transform().setLocalPosition(eng::Vec3(p.x, 2 * p.y - 0.3f, p.z));
      // Early in a scene there was no wait and no lowering, so the weapon goes straight to its
      // idle pose.
      if (e.time().timeSinceLevelLoad <= kSettleSeconds) {
        trigger(CurWeaponObjAnimatorComponent.get(), kIdleForward);
      } else {
        if (WeaponCarrier* c = carrier.get()) c->setSwitchMove(0);
        if (s.canRun || s.proneMove) {
          trigger(CurWeaponObjAnimatorComponent.get(), kSprintBack);
          if (w) w->sprintAnimState = true;
        } else {
          trigger(CurWeaponObjAnimatorComponent.get(), kSwitchReverse);
        }
      }
    } else {
      slot->transform().setPosition(transform().position());
      if (slot->activeSelf()) {
        trigger(CurWeaponObjAnimatorComponent.get(), kSprintBack);
        if (WeaponBehavior* drawn = CurrentWeaponBehaviorComponent.get()) drawn->sprintAnimState = true;
      }
      if (w) w->sprintState = true;
      slot->setActive(false);
    }
  }
}

// Started by grenadeControls when a type is chosen: the grenade is shown for a moment, then the
// earlier weapon comes back.
eng::Routine PlayerWeapons::DisplayGrenade() {
  co_await eng::wait(kGrenadeReturnSeconds);
  select(prevWepToGrenIndex, false, true);
}

// --- dropping -------------------------------------------------------------------------------------

void PlayerWeapons::DropWeapon(int weapon) {
  WeaponBehavior* w = weaponAt(weapon);
  if (!w || !w->haveWeapon) return;
  eng::Engine& e = engine();
  // Ownership goes first, so the recount below already leaves this weapon out.
  w->haveWeapon = false;
  if (aSources.size() > 1)
    if (eng::AudioSource* out = aSources[1].get()) out->stop();
  CarrierStance s;
  WeaponCarrier* c = carrier.get();
  if (c) c->readStance(s);
  const bool dead = s.hitPoints < 1;
  float strength;
  if (!dead)
    strength = s.inputY > 0 ? 8.0f : (s.inputY < 0 ? 2.0f : 4.0f);
  else
    strength = s.inputY > 0 ? 4.0f : 2.0f;
  // Asks switchControls for the next owned weapon. A living player who drops while holding the
  // backup weapon makes no such request.
  if (currentWeapon != kUnarmedSlot && (dead || currentWeapon != backupWeapon)) dropWeapon = true;
  UpdateTotalWeapons();

  if (eng::GameObject* pickup = w->weaponDropObj.get()) {
    eng::GameObject* player = playerObj.get();
    eng::Transform* view = c ? c->viewTransform() : nullptr;
    // In first person the pick-up leaves from the view; in third person, or without a view, it
    // leaves from the player's body.
    const eng::Vec3 base = s.thirdPerson || !view ? (player ? player->transform().position() : transform().position())
                                                  : view->position();
    const eng::Vec3 fwd = player ? player->transform().forward() : transform().forward();
    const eng::Quat rot = view ? view->rotation() : transform().rotation();
    if (eng::GameObject* copy = e.instantiate(*pickup, base + fwd * 0.25f - eng::Vec3::up() * 0.25f, rot)) {
      copy->setActive(true);
      if (eng::Rigidbody* body = copy->getComponent<eng::Rigidbody>()) {
        body->addForce(fwd * strength, eng::ForceMode::Impulse);
        eng::Random& r = e.random();
        // The spin is 7 either way on each of two axes, drawn separately, so drops tumble
        // differently.
        body->addRelativeTorque(eng::Vec3::up() * (r.value() > 0.5f ? 7.0f : -7.0f), eng::ForceMode::Impulse);
        body->addRelativeTorque(eng::Vec3::right() * (r.value() > 0.5f ? 7.0f : -7.0f), eng::ForceMode::Impulse);
      }
    }
  }
  // While counted weapons remain, the flag set above brings in the next one. With none left the
  // choice is made here: the backup weapon if it is owned and the player has more than 1 hit
  // point, else empty hands.
  if (dead) {
    select(kUnarmedSlot);
  } else if (totalWeapons == 0 && currentWeapon != kUnarmedSlot && currentWeapon != backupWeapon) {
    const WeaponBehavior* backup = weaponAt(backupWeapon);
    select(backup && backup->haveWeapon && s.hitPoints > 1 ? backupWeapon : kUnarmedSlot);
  }
}

// --- next and previous ------------------------------------------------------------------------

int PlayerWeapons::nextWeaponSlot() const {
  const int n = slotCount();
  auto candidate = [&](int i) {
    const WeaponBehavior* w = weaponAt(i);
    // After a drop the backup weapon is passed over, so it does not come up while the drop waits
    // for its replacement.
    return w && w->haveWeapon && w->cycleSelect && i != currentWeapon && !(dropWeapon && i == backupWeapon);
  };
  // Upwards first, then from the bottom: with slot 3 drawn of five, the order is 4, 0, 1, 2. The
  // second loop can leave out the last slot, which is either seen here or is the drawn one.
  for (int i = currentWeapon + 1; i < n; ++i)
    if (candidate(i)) return i;
  for (int i = 0; i < n - 1; ++i)
    if (candidate(i)) return i;
  return -1;
}

int PlayerWeapons::previousWeaponSlot() const {
  const int n = slotCount();
  if (n == 0) return -1;
  auto candidate = [&](int i) {
    const WeaponBehavior* w = weaponAt(i);
    return w && w->haveWeapon && w->cycleSelect && i != currentWeapon;
  };
  // Down from the drawn slot, then once round from the last slot: every slot is looked at once.
  const int from = currentWeapon == 0 ? n - 1 : currentWeapon - 1;
  for (int step = 0; step < n; ++step) {
    // In C++ the remainder of a negative number is negative, hence the added n: with slot 3 drawn
    // of five, step 3 gives -1, which becomes 4.
    const int i = ((from - step) % n + n) % n;
    if (candidate(i)) return i;
  }
  return -1;
}

// --- every frame ----------------------------------------------------------------------------------

bool PlayerWeapons::controlsAllowed(const CarrierStance& s, const CarrierControls& in, float) const {
  if (engine().time().timeSinceLevelLoad <= kSettleSeconds || !(engine().timeScale() > 0)) return false;
  if (!(s.grounded || !s.sprintActive) || switching || in.toggleCameraHold) return false;
  const WeaponBehavior* w = CurrentWeaponBehaviorComponent.get();
  // Firing holds off the controls only for a living player, so it cannot delay the drop at death.
  if (w && w->shooting && s.hitPoints >= 1) return false;
  return !s.holdingObject;
}

// Two separate actions: one key picks the next grenade type and shows it briefly, the other, held,
// readies an off-hand throw while another weapon is drawn.
void PlayerWeapons::grenadeControls(const CarrierControls& in, const CarrierStance& s, float t) {
  const int types = static_cast<int>(grenadeOrder.size());
  auto usable = [&](int g) {
    eng::GameObject* o = g >= 0 && g < types ? grenadeOrder[static_cast<std::size_t>(g)].get() : nullptr;
    const WeaponBehavior* w = o ? o->getComponent<WeaponBehavior>() : nullptr;
    return w && w->haveWeapon && w->ammo > 0;
  };
  auto slotOf = [&](int g) {
    eng::GameObject* o = grenadeOrder[static_cast<std::size_t>(g)].get();
    for (int i = 0; i < slotCount(); ++i)
      if (o && weaponOrder[static_cast<std::size_t>(i)].get() == o) return i;
    return -1;
  };
  // No change of type while a throw is under way: its end is told by the type it started with,
  // and the return slot is the weapon it started from.
  const bool throwing = pullGrenadeState || offhandThrowActive;
  if (in.selectGrenPress && !displayingGrenade && !throwing && types > 0) {
    int chosen = currentGrenade;
    bool found = false;
    // Looks up the list, then at type 0, else keeps the present type: with type 1 chosen and type
    // 2 empty, type 0 is next, and if that is empty too, type 1 is shown again.
    for (int g = currentGrenade + 1; g < types && !found; ++g)
      if (usable(g)) chosen = g, found = true;
    if (!found && usable(0)) chosen = 0;
    if (usable(chosen) && slotOf(chosen) >= 0) {
      currentGrenade = chosen;
      grenadeWeapon = slotOf(chosen);
      GrenadeWeaponBehaviorComponent = weaponAt(grenadeWeapon);
      prevWepToGrenIndex = currentWeapon;
      // Set before select(), so the switch sound is held back.
      displayingGrenade = true;
      grenDisplayTime = t;
      select(grenadeWeapon, true, false);
      startRoutine(ops::DisplayGrenade);
    }
  }
  const WeaponBehavior* grenade = weaponAt(grenadeWeapon);
  if (currentWeapon != grenadeWeapon && grenade && grenade->ammo > 0 && !displayingGrenade && in.grenadeHold &&
      !pullGrenadeState && !s.cameraRotating) {
    if (WeaponBehavior* w = CurrentWeaponBehaviorComponent.get()) w->CancelWeaponPull(false);
    offhandThrowActive = true;
    prevWepToGrenIndex = currentWeapon;
    select(grenadeWeapon, true, false);
    // Raised after select(), because selectRefusal() turns down any switch while this flag is up.
    pullGrenadeState = true;
  }
}

void PlayerWeapons::dropControls(const CarrierControls& in, const CarrierStance& s) {
  if (sprintSwitching) return;
  WeaponBehavior* w = CurrentWeaponBehaviorComponent.get();
  if ((in.dropPress || in.dpadDownPress) && currentWeapon != kUnarmedSlot && !pullGrenadeState && !s.canRun && w &&
      w->droppable && !w->dropWillDupe)
    DropWeapon(currentWeapon);
  // The death drop happens once; `deadDropped` stays up until respawnStep clears it. The weapon is
  // made droppable first, whatever its own setting.
  if (s.hitPoints < 1 && !deadDropped && w) {
    w->droppable = true;
    if (eng::GameObject* flash = w->muzzleFlash.get())
      if (eng::Renderer* r = flash->getComponent<eng::Renderer>()) r->setEnabled(false);
    deadDropped = true;
    // Noted before DropWeapon takes the ownership away; -1 means there is nothing to give back.
    deadDroppedSlot_ = w->haveWeapon ? currentWeapon : -1;
    DropWeapon(currentWeapon);
  }
}

void PlayerWeapons::switchControls(const CarrierControls& in, const CarrierStance& s) {
  const bool prev = in.selectPrevPress || in.dpadLeftPress || (in.mouseWheel < 0 && !s.cameraRotating);
  // A drop that left counted weapons acts like a press of the next key.
  const bool next = in.selectNextPress || in.dpadRightPress || (in.mouseWheel > 0 && !s.cameraRotating) ||
                    (dropWeapon && totalWeapons > 0);
  if (prev) {
    if (int slot = previousWeaponSlot(); slot >= 0) select(slot);
  } else if (next) {
    if (int slot = nextWeaponSlot(); slot >= 0) select(slot);
  }
  if (in.holsterPress) {
    if (currentWeapon != kUnarmedSlot) select(kUnarmedSlot);
    return;
  }
  // The first number key found down wins. Ownership is not checked here; the routine refuses a
  // weapon the player lacks.
  for (int k = 1; k <= 9; ++k)
    if (in.selectWeapPress[k]) {
      if (k < slotCount() && k != currentWeapon) select(k);
      break;
    }
}

void PlayerWeapons::viewToggleStep() {
  if (!cameraToggleState) return;
  cameraToggleState = false;
  // Drawing the same slot again sets the weapon up afresh for the changed view.
  select(currentWeapon);
  WeaponBehavior* w = CurrentWeaponBehaviorComponent.get();
  eng::Animator* a = w ? animatorOf(&w->gameObject()) : nullptr;
  trigger(a, kIdleForward);
  if (w) w->gunAnglesTarget = eng::Vec3();
  if (WeaponCarrier* c = carrier.get()) c->zeroCameraAngles();
  if (w && w->bulletsToReload < 2 && !w->unarmed) trigger(a, kNeutral);
  if (eng::Animator* cam = CameraAnimatorComponent.get()) {
    cam->speed = 1;
    trigger(cam, kCamIdle);
  }
}

void PlayerWeapons::pauseStep() {
  eng::AudioSource* out = aSources.size() > 1 ? aSources[1].get() : nullptr;
  if (!out) return;
  if (!(engine().timeScale() > 0)) {
    if (out->isPlaying() && !audioPaused) {
      out->pause();
      // Remembers that the pause was made here, so only a sound stopped by this step is resumed.
      audioPaused = true;
    }
  } else if (audioPaused) {
    out->unPause();
    audioPaused = false;
  }
}

void PlayerWeapons::respawnStep(const CarrierStance& given) {
  // A match brings a dead player back: the weapon the death drop took comes back with him.
  if (!deadDropped) return;
  CarrierStance s = given;
  if (WeaponCarrier* c = carrier.get()) c->readStance(s);
  // Needs a living player and the TDM setting at 1; otherwise the lost weapon stays lost and
  // `deadDropped` stays up.
  if (s.hitPoints < 1 || engine().settings().getInt(keys::TDM, 0) != 1) return;
  if (WeaponBehavior* w = weaponAt(deadDroppedSlot_)) w->haveWeapon = true;
  deadDropped = false;
  deadDroppedSlot_ = -1;
  UpdateTotalWeapons();
}

void PlayerWeapons::update() {
  const float t = now();
  CarrierControls in;
  CarrierStance s;
  if (WeaponCarrier* c = carrier.get()) {
    c->readControls(in);
    c->readStance(s);
  }
  respawnStep(s);
  viewToggleStep();
  if (grenadeThrownState) {
    // The throw is over before the return starts, or the return would be refused as a throw
    // still in progress.
    grenadeThrownState = false;
    pullGrenadeState = false;
    offhandThrowActive = false;
    select(prevWepToGrenIndex, false, true);
  }
  if (carrier && controlsAllowed(s, in, t)) {
    grenadeControls(in, s, t);
    dropControls(in, s);
    // Comes after the drop step, so a weapon dropped this frame can be replaced in the same frame.
    switchControls(in, s);
  }
  // Worked out after the controls have run, so they go by the value of the frame before.
  switching = t < switchTime + kSwitchSeconds;
  if (displayingGrenade && t > grenDisplayTime + kGrenadeDisplaySeconds) displayingGrenade = false;
  sprintSwitching = t < sprintSwitchTime + kSprintSwitchSeconds;
  pauseStep();
}

// Takes over the view's position only; the holder's rotation is not touched here.
void PlayerWeapons::lateUpdate() {
  // The weapons ride with the view.
  if (eng::GameObject* cam = mainCamTransform.get()) transform().setPosition(cam->transform().position());
}
