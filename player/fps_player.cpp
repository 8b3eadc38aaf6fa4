/*
 * Keeps the player's condition (hit points, hunger, thirst), aiming stance, bullet time and use
 * control, and shows them on the HUD. start() resolves the links; update() then refreshes the
 * current weapon and runs its steps in a fixed order, because later steps read what earlier ones
 * set: the crosshair depends on the zoom state, and the use ray on last frame's button state.
 * Damage enters through ApplyDamage() or the hunger and thirst meters, and both end in outcome(),
 * which sends Die or asks for a match respawn. lateUpdate() places the crosshair last. Links can
 * be empty, so they are fetched and tested before use.
 */
#include "player/fps_player.h"

#include <algorithm>
#include <cmath>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/location_damage.h"
#include "characters/npc/npc_registry.h"
#include "characters/npc/npc_triggers.h"
#include "characters/operation_names.h"
#include "core/layers.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/render/particles.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "player/camera_control.h"
#include "player/fps_rigid_body_walker.h"
#include "player/hud_text.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/level_load_fade.h"
#include "player/main_menu.h"
#include "player/operation_names.h"
#include "player/pain_fade.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "player/world_recenter.h"
#include "weapons/ammo_pickup.h"
#include "weapons/operation_names.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"
#include "weapons/weapon_pickup.h"

namespace {
constexpr float kMatchDownHitPoints = 15;  // a match player below this is down
constexpr float kTapSeconds = 0.4f;
constexpr float kMineHintSeconds = 3;
constexpr float kHitMarkerSeconds = 0.3f;
// Length of the second, far ray that missedRay() casts to send followers to a point on the ground.
constexpr float kMoveOrderReach = 500;
// Small things on the floor (a dropped weapon, an ammunition box) are looked for with a probe
// this wide, as far along the floor as the use ray reaches straight ahead.
constexpr float kUseProbeRadius = 0.1f;
constexpr float kMaxFloorReachFactor = 2;
constexpr float kCrosshairRayLength = 100;


// The agent a hit object belongs to: its own, or the one its body part points at.
AI* agentOf(eng::GameObject& o) {
  if (AI* a = o.getComponent<AI>()) return a;
  // The link on a body part can be empty, so a hit character may still give nullptr.
  if (LocationDamage* part = o.getComponent<LocationDamage>()) return part->AIComponent.get();
  return nullptr;
}

void setAlpha(eng::Image* img, float a) {
  if (img) img->color.a = a;
}
}  // namespace

// Names registered here can be called by message or by invoke(). useRayStep() schedules
// FalseTheMineBool by name, so dropping that entry would leave the hint flag set after its first
// use.
void FPSPlayer::describe(eng::ClassBuilder<FPSPlayer>& c) {
  c.order(kExecutionOrder);
  c.op(ops::Die, &FPSPlayer::Die);
  c.op("UpdateHitTime", &FPSPlayer::UpdateHitTime);
  c.op(ops::ActivateBulletTime, &FPSPlayer::ActivateBulletTime);
  c.op("RestartMap", &FPSPlayer::RestartMap);
  c.op(ops::AutoFireBooltrue, &FPSPlayer::AutoFireBooltrue);
  c.op(ops::AutoFireBoolfalse, &FPSPlayer::AutoFireBoolfalse);
  c.op(ops::FalseTheMineBool, &FPSPlayer::FalseTheMineBool);
  c.op("UpdateHunger", &FPSPlayer::UpdateHunger);
  c.op("UpdateThirst", &FPSPlayer::UpdateThirst);
  c.op("UpdateReticle", &FPSPlayer::UpdateReticle);
  c.op("UpdateHitmarker", &FPSPlayer::UpdateHitmarker);
  c.sendsToObject(ops::Die);
  c.sends(ops::FalseTheMineBool);
  c.sendsToScene(ops::PickUpItem);
  c.sendsTo<MonsterItemTrap>(ops::ActivateObject);
}

// --- start-up --------------------------------------------------------------------------------

void FPSPlayer::start() {
  // Links are resolved before the rig is taken apart: resolveLinks() looks for the camera and
  // weapons among the player's children, and below they may stop being children.
  eng::Engine& e = engine();
  resolveLinks();
  if (removePrefabRoot) {
    eng::Transform& me = transform();
    if (eng::Transform* container = me.parent()) {
      // The rig came inside a container: its parts become scene roots and it goes.
      container->detachChildren();
      e.destroy(&container->gameObject());
    } else {
      // The view and the weapons are carried in the rig but move on their own: under the
      // turning body they would turn twice.
      for (const eng::ObjectRef& o : {MouseLookComponent ? eng::ObjectRef(&MouseLookComponent->gameObject()) : eng::ObjectRef(),
                                      weaponObj})
        if (eng::GameObject* g = o.get(); g && g->transform().isChildOf(me)) g->transform().setParent(nullptr, true);
    }
  }
  AutoFireBooltrue();

  if (eng::GameObject* fade = painFadeObj.get()) {
    fade->setActive(true);
    if (!painFadeComponent) painFadeComponent = fade->getComponent<PainFade>();
    if (!painFadeImage) painFadeImage = fade->getComponent<eng::Image>();
    // The colour is read before any flash can tint the image, since ApplyDamage() builds every
    // later flash from PainColor. The object then stays inactive until painFlash() wakes it.
    if (eng::Image* img = painFadeImage.get()) PainColor = img->color;
    fade->setActive(false);
  }
  show(canvasObj, true);

  if (eng::GameObject* mgr = e.find(names::NPCManager)) {
    NPCMgrObj = mgr;
    NPCRegistryComponent = mgr->getComponent<NPCRegistry>();
  }
  std::vector<eng::AudioSource*> sources;
  gameObject().getComponents(sources);
  aSources.clear();
  for (eng::AudioSource* s : sources) {
    s->spatialBlend = 0;
    aSources.emplace_back(s);
  }
  // The order of the audio sources on the object matters: the first plays pain, death, block and
  // bullet-time sounds, the second the hit marker.
  if (!sources.empty()) otherfx = sources[0];
  if (sources.size() > 1) hitmarkfx = sources[1];

  e.setTimeScale(1);
  // This is the normal physics step that bullet time scales from and that RestartMap() and
  // onDestroy() put back. stepRecorded_ tells them the value was really taken.
  initialFixedTime = e.time().fixedDeltaTime;
  stepRecorded_ = true;
  usePressTime = 0;
  // The gap between press and release starts at 0 - (-8) = 8 seconds, far over the tap limit of
  // 0.4, so nothing counts as a tap before the control is used.
  useReleaseTime = -8;

  auto& physics = e.ensureModule<eng::PhysicsWorld>();
  for (const layers::LayerPair& pair : layers::kIgnoredLayerPairs) physics.ignoreLayerCollision(pair.a, pair.b, true);

  if (eng::GameObject* fade = levelLoadFadeObj.get()) {
    fade->setActive(true);
    if (!levelLoadFadeRef) levelLoadFadeRef = fade->getComponent<LevelLoadFade>();
    if (LevelLoadFade* f = levelLoadFadeRef.get()) f->startRoutine(f->FadeAndLoadLevel(eng::Color::black(), 1.5f, true));
  }
  startHud();
}

// Links set in the scene are kept and only empty ones are searched for, except the player's own
// object, the camera object when a camera control is known, and the current weapon, which are
// written anew.
void FPSPlayer::resolveLinks() {
  eng::GameObject& me = gameObject();
  myTransform = &me;
  if (!IronsightsComponent) IronsightsComponent = me.getComponent<Ironsights>();
  if (!InputComponent) InputComponent = me.getComponent<InputControl>();
  if (!FPSWalkerComponent) FPSWalkerComponent = me.getComponent<FPSRigidBodyWalker>();
  if (!WorldRecenterComponent) WorldRecenterComponent = me.getComponent<WorldRecenter>();

  // The main camera: the one whose camera component follows this player, else the scene's.
  if (!CameraControlComponent)
    if (CameraControl* cc = me.getComponentInChildren<CameraControl>(true)) CameraControlComponent = cc;
  if (!CameraControlComponent)
    if (eng::Camera* main = eng::Camera::main(engine())) CameraControlComponent = main->getComponent<CameraControl>();
  if (CameraControl* cc = CameraControlComponent.get()) mainCamTransform = &cc->gameObject();
  // Reached when no camera control exists anywhere; the plain main camera then serves as the view.
  if (!mainCamTransform)
    if (eng::Camera* main = eng::Camera::main(engine())) mainCamTransform = &main->gameObject();
  // The mouse look and the menu sit on the camera's parent, so this has to follow the camera
  // search.
  if (eng::GameObject* cam = mainCamTransform.get())
    if (eng::Transform* parent = cam->transform().parent()) {
      if (!MouseLookComponent) MouseLookComponent = parent->gameObject().getComponent<SmoothMouseLook>();
      if (!MainMenuComponent) MainMenuComponent = parent->gameObject().getComponent<MainMenu>();
    }

  if (!weaponObj)
    if (PlayerWeapons* w = me.getComponentInChildren<PlayerWeapons>(true)) weaponObj = &w->gameObject();
  // Weapons that are not carried under the player are found by object name instead.
  if (!weaponObj) weaponObj = engine().find(names::FPSWeapons);
  if (eng::GameObject* w = weaponObj.get()) {
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
    if (!WeaponEffectsComponent) WeaponEffectsComponent = w->getComponent<WeaponEffects>();
    if (!WeaponPivotComponent) WeaponPivotComponent = w->getComponentInChildren<WeaponPivot>(true);
  }
  if (!WeaponPivotComponent)
    if (Ironsights* aim = IronsightsComponent.get()) WeaponPivotComponent = aim->WeaponPivotComponent;
  // This is just a first value: update() reads it again each frame because the player changes
  // weapons.
  if (PlayerWeapons* w = PlayerWeaponsComponent.get()) WeaponBehaviorComponent = w->CurrentWeaponBehaviorComponent;
}

void FPSPlayer::startHud() {
  show(helpGuiObj, showHelpText);
  show(helpGuiObjShadow, showHelpText);
  if (!crosshairUiImage)
    if (eng::GameObject* o = crosshairUiObj.get()) crosshairUiImage = o->getComponent<eng::Image>();
  if (!crosshairUiRect)
    if (eng::GameObject* o = crosshairUiObj.get()) crosshairUiRect = o->getComponent<eng::RectTransform>();
  if (!hitmarkerUiImage)
    if (eng::GameObject* o = hitmarkerUiObj.get()) hitmarkerUiImage = o->getComponent<eng::Image>();
  if (!hitmarkerUiRect)
    if (eng::GameObject* o = hitmarkerUiObj.get()) hitmarkerUiRect = o->getComponent<eng::RectTransform>();
  if (eng::Image* cross = crosshairUiImage.get()) {
    cross->sprite = aimingReticle;
    initialReticleColor = cross->color;
    // The alpha set in the scene is the crosshair's resting alpha, which crosshairStep() returns
    // to when the weapon pivot asks for nothing else.
    crosshairAlpha_ = cross->color.a;
    if (!crosshairEnabled) cross->setEnabled(false);
  }
  if (eng::Image* marker = hitmarkerUiImage.get()) {
    marker->sprite = hitmarkerReticle;
    marker->color = hitmarkerColor;
    marker->setEnabled(false);
  }
  pickupReticleColor.a = 0.95f;

  writeHealthHud();
  if (eng::Text* t = healthUiText.get()) t->materialColor = eng::Color::white();
  show(healthUiObj, showHealth);
  show(healthUiObjShadow, showHealth);

  // Generic because the hunger and thirst labels are different types with different fields.
  // Missing labels are skipped. Halves round to the even number: 2.5 shows 2 and 3.5 shows 4.
  const auto writeLabels = [](auto& a, auto& b, float value, auto field) {
    if (auto* l = a.get()) l->*field = eng::roundHalfEven(value);
    if (auto* l = b.get()) l->*field = eng::roundHalfEven(value);
  };
  writeLabels(HungerText, HungerText2, hungerPoints, &::HungerText::hungerGui);
  writeLabels(ThirstText, ThirstText2, thirstPoints, &::ThirstText::thirstGui);
  show(hungerUiObj, usePlayerHunger);
  show(hungerUiObjShadow, usePlayerHunger);
  show(thirstUiObj, usePlayerThirst);
  show(thirstUiObjShadow, usePlayerThirst);

  // The wave labels belong to game type 2; an unset key reads as 0 and hides them.
  const bool waves = engine().settings().getInt(keys::GameType, 0) == 2;
  show(waveUiObj, waves);
  show(waveUiObjShadow, waves);
  show(warmupUiObj, waves);
  show(warmupUiObjShadow, waves);
}

void FPSPlayer::onDestroy() {
  // Leaving the scene never leaves the next one with a bullet-time physics step.
  if (stepRecorded_ && initialFixedTime > 0) engine().setFixedDeltaTime(initialFixedTime);
}

// --- damage, healing, death ------------------------------------------------------------------

void FPSPlayer::NoteHitFrom(eng::Vec3 source) {
  // A bad origin is dropped without clearing one noted earlier. Call this before ApplyDamage(),
  // which uses up the noted origin.
  if (!std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.z)) return;
  hitFrom_ = source;
  hitFromKnown_ = true;
}

void FPSPlayer::markHitFrom(eng::Vec3 source) {
  eng::DamageMark* mark = damageMark.get();
  if (!mark) return;
  // The angle is measured from the camera, so the mark matches what the player sees; without a
  // camera the body's own facing is used.
  const eng::GameObject* cam = mainCamTransform.get();
  const eng::Transform& view = cam ? cam->transform() : transform();
  mark->show(eng::DamageMark::angleTo(view.forward(), view.right(), source - view.position()));
}

// Runs in order: refusals, blocking, the loss of hit points, then HUD, mark, flash, sound and
// camera kick, and outcome() last so that death or respawn is judged on the final hit points.
void FPSPlayer::ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) {
  // A noted origin belongs to this hit only.
  const bool fromKnown = hitFromKnown_;
  // Cleared before the early returns, or a refused hit would hand its origin to the next one.
  hitFromKnown_ = false;
  // Damage never heals: healing goes through HealPlayer, which keeps the ceiling.
  if (!std::isfinite(damage) || damage < 0) {
    eng::log::warning("FPSPlayer: refused damage that is negative or not a number");
    return;
  }
  // A match death is scored once: the player waits for the respawn untouched.
  if (respawnAsked_) {
    // A player who went down at 12 hit points ignores hits until something has raised him to 15 or
    // more.
    if (hitPoints < kMatchDownHitPoints) return;
    respawnAsked_ = false;  // the respawn has restored him
  }
  if (hitPoints < 1) {
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  eng::Engine& e = engine();
  const float now = static_cast<float>(e.time().time);
  WeaponBehavior* w = currentWeapon();

  bool blocked = false;
  // A block needs the stance raised, an attacker to face, and fireRate seconds gone since the last
  // attack began, so the player cannot strike and block at once.
  if (attacker && w && w->zoomIsBlock && w->blockDefenseAmt > 0 && zoomed && (!w->onlyBlockMelee || isMeleeAttack) &&
      now > w->shootStartTime + w->fireRate) {
    const eng::Transform& me = transform();
    // The dot product is 1 for an attacker straight ahead, 0 at the side and -1 behind. A
    // blockCoverage of 0.5 therefore covers 60 degrees to either side.
    blockAngle = eng::dot(me.forward(), (attacker->position() - me.position()).normalized());
    if (blockAngle > w->blockCoverage) {
      blocked = true;
      if (eng::AudioSource* fx = otherfx.get(); fx && w->blockSound) fx->playOneShot(w->blockSound);
      placeBlockParticles();
      // With blockDefenseAmt 0.75, a hit of 40 becomes 10.
      damage *= 1 - w->blockDefenseAmt;
      blockState = true;
    }
  }

  // Stamped even when invulnerable or fully blocked, so any accepted hit puts off health
  // regeneration.
  timeLastDamaged = now;
  if (!invulnerable) hitPoints -= damage;
  writeHealthHud();

  // A real attacker takes priority over a noted origin.
  if (attacker) markHitFrom(attacker->position());
  else if (fromKnown) markHitFrom(hitFrom_);

  if (!blocked) {
    painFadeColor = PainColor;
    painFadeColor.a = PainColor.a + e.random().value() * 0.1f;
    painFlash(painFadeColor);
  }

  // gotHitTimer is the earliest time for the next pain sound. A hit at 10.0 that draws 0.6 keeps
  // further hits silent until after 10.6. The timer moves only when a sound was due.
  if (now > gotHitTimer) {
    bool played = false;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    eng::AudioSource* fx = otherfx.get();
    if (walker && walker->holdingBreath && painDrown) {
      if (fx) fx->playOneShot(painDrown);
      played = true;
    } else if (!blocked && painBig && painLittle) {
      // Hit points are already reduced here: 20 damage at 55 leaves 35, below 40, and plays the
      // big sound although the hit itself was small.
      if (fx) fx->playOneShot(damage > 30 || hitPoints < 40 ? painBig : painLittle);
      played = true;
    }
    if (played) gotHitTimer = now + e.random().range(0.5f, 0.75f);
  }

  if (firstPerson()) cameraKick(damage, blocked, w);

  // A block that the hit cancels leaves blockState set, and zoomStep() then keeps the stance down
  // until the control is released. Otherwise blockState is cleared at once and the stance holds
  // through the hit.
  if (w && w->zoomIsBlock) {
    if (w->hitCancelsBlock)
      zoomed = false;
    else
      blockState = false;
  }
  outcome();
}

void FPSPlayer::ApplyDamageEmerald(const std::vector<eng::Value>& DamageArray) {
  float damage = 0;
  bool melee = false;
  eng::ObjectRef attackerObj;
  // The whole array is refused if one of the three values does not fit, so no half-read hit is
  // applied. An empty second value means no attacker; extra values are ignored.
  const bool fits = DamageArray.size() >= 3 && DamageArray[0].to(damage) && DamageArray[2].to(melee) &&
                    (DamageArray[1].empty() || DamageArray[1].to(attackerObj));
  if (!fits) {
    eng::log::warning("FPSPlayer: ApplyDamageEmerald needs [damage, attacker or none, melee]");
    return;
  }
  eng::GameObject* attacker = attackerObj.get();
  ApplyDamage(damage, attacker ? &attacker->transform() : nullptr, melee);
}

// In a team match, falling below 15 hit points asks once for a respawn and Die is never sent from
// here; in other modes death comes below 1.
void FPSPlayer::outcome() {
  if (engine().settings().getInt(keys::TDM, 0) == 1) {
    if (hitPoints < kMatchDownHitPoints && !respawnAsked_) {
      // Set before the call, so damage arriving during the respawn request cannot ask a second
      // time.
      respawnAsked_ = true;
      if (SceneController* match = sceneController(engine())) match->respawnPlayer();
    }
    return;
  }
  if (hitPoints < 1) sendDie();
}

// Sent as a message so that other components on this object can react too. The flag is set in
// Die() itself, not here.
void FPSPlayer::sendDie() {
  if (!deathSent_) gameObject().sendMessage(ops::Die);
}

void FPSPlayer::Die() {
  // Makes a second Die harmless. update() clears the flag once hit points are back to 1 or more,
  // so a revived player can die again.
  if (deathSent_) return;
  deathSent_ = true;
  bulletTimeActive = false;
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (eng::AudioSource* fx = otherfx.get()) {
    const eng::ClipRef& clip = walker && walker->drowning ? dieDrown : die;
    if (clip) fx->playOneShot(clip);
  }
  if (walker) {
    // The last input would otherwise keep driving the body after death.
    walker->inputX = walker->inputY = 0;
    walker->cancelSprint = true;
  }
  if (SceneController* mission = sceneController(engine())) mission->levelFail();
}

// Healing stops at the maximum: 95 plus 20 with a maximum of 100 gives 100. A negative amount goes
// through ApplyDamage(), unless it comes from hunger or thirst, when it is subtracted directly,
// without block, sound or outcome(). The dead are not healed.
void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (!std::isfinite(healAmt) || hitPoints < 1) return;
  if (hitPoints + healAmt > maximumHitPoints)
    hitPoints = maximumHitPoints;
  else if (healAmt >= 0 || isHungryThirsty)
    hitPoints += healAmt;
  else
    ApplyDamage(-healAmt, nullptr, false);
  writeHealthHud();
}

void FPSPlayer::writeHealthHud() {
  // Never below 0: a death shows 0 however far past it the last hit went.
  const float shown = std::isfinite(hitPoints) ? std::max(0.0f, eng::roundHalfEven(hitPoints)) : 0.0f;
  if (::HealthText* t = HealthText.get()) t->healthGui = shown;
  if (::HealthText* t = HealthText2.get()) t->healthGui = shown;
  if (eng::Text* label = healthUiText.get()) {
    // The thresholds use the exact hit points, not the rounded number: 25.4 is shown as 25 but is
    // still yellow. Above 40 the label takes its colour from HealthText, or keeps the current one
    // if there is none.
    if (hitPoints <= 25)
      label->color = eng::Color::red();
    else if (hitPoints <= 40)
      label->color = eng::Color::yellow();
    else if (::HealthText* t = HealthText.get())
      label->color = t->textColor;
  }
}

namespace {
// Shared by hunger and thirst through a pointer to the label's field. Here a high value is the bad
// one: up to 65 is the normal colour, up to 85 yellow, above that red.
template <class Label>
void writeMeter(float points, eng::Ref<Label>& a, eng::Ref<Label>& b, float Label::*field, eng::Text* ui) {
  const float shown = eng::roundHalfEven(points);
  if (Label* l = a.get()) l->*field = shown;
  if (Label* l = b.get()) l->*field = shown;
  if (ui) {
    if (points <= 65)
      ui->color = a ? a->textColor : ui->color;
    else if (points <= 85)
      ui->color = eng::Color::yellow();
    else
      ui->color = eng::Color::red();
  }
}
}  // namespace

void FPSPlayer::UpdateHunger(float hungerAmt) {
  if (hitPoints < 1 || !std::isfinite(hungerAmt)) return;
  // A negative amount lowers hunger. The result stays between 0 and the maximum: 98 plus 5 with a
  // maximum of 100 gives exactly 100, the value metersStep() compares against.
  hungerPoints = std::max(std::min(hungerPoints + hungerAmt, maxHungerPoints), 0.0f);
  writeMeter(hungerPoints, HungerText, HungerText2, &::HungerText::hungerGui, HungerUIText.get());
  // Any change restarts the wait for the next point, so eating also delays the next rise.
  lastHungerTime = static_cast<float>(engine().time().time);
}

// Works as UpdateHunger() does, with its own clock, so the two meters rise independently.
void FPSPlayer::UpdateThirst(float thirstAmt) {
  if (hitPoints < 1 || !std::isfinite(thirstAmt)) return;
  thirstPoints = std::max(std::min(thirstPoints + thirstAmt, maxThirstPoints), 0.0f);
  writeMeter(thirstPoints, ThirstText, ThirstText2, &::ThirstText::thirstGui, ThirstUIText.get());
  lastThirstTime = static_cast<float>(engine().time().time);
}

void FPSPlayer::UpdateHitTime() {
  hitTime = static_cast<float>(engine().time().time);
  // Clearing the state lets UpdateHitmarker() show the marker and play its sound again, even while
  // the previous one is still visible.
  hitMarkerState = false;
}

eng::Routine FPSPlayer::ActivateBulletTime(float duration) {
  // A call during bullet time is ignored and does not lengthen it.
  if (bulletTimeActive || !std::isfinite(duration)) co_return;
  bulletTimeActive = true;
  // The time is checked every 0.1 seconds, so the end can come slightly late. A duration of zero
  // or less ends before the first wait.
  const double start = engine().time().time;
  while (engine().time().time - start < duration) co_await eng::wait(0.1);
  bulletTimeActive = false;
}

void FPSPlayer::RestartMap() {
  eng::Engine& e = engine();
  // Bullet time may have changed both the time scale and the physics step, so both go back to
  // normal before the scene loads again.
  e.setTimeScale(1);
  if (stepRecorded_ && initialFixedTime > 0) e.setFixedDeltaTime(initialFixedTime);
  if (eng::GameObject* fade = levelLoadFadeObj.get()) fade->setActive(true);
  if (LevelLoadFade* f = levelLoadFadeRef.get()) {
    // A fade still running from the level start would compete with this one.
    f->stopAllRoutines();
    if (f->gameObject().activeInHierarchy()) f->startRoutine(f->FadeAndLoadLevel(eng::Color::black(), 1.2f, false));
  } else {
    e.reloadScene();
  }
  // From here bulletTimeStep() leaves the time scale and physics step alone, which protects the
  // values set above.
  restarting = true;
  if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
    walker->inputX = walker->inputY = 0;
    walker->cancelSprint = true;
  }
  if (WeaponBehavior* w = currentWeapon()) w->shooting = false;
}

void FPSPlayer::AutoFireBooltrue() {
  AutoFire = true;
  // The object shown is the one named for the opposite state: Autofirefalse while auto-fire is on,
  // Autofiretrue while it is off.
  show(Autofiretrue, false);
  show(Autofirefalse, true);
}

void FPSPlayer::AutoFireBoolfalse() {
  AutoFire = false;
  show(Autofiretrue, true);
  show(Autofirefalse, false);
}

// Called by a timer three seconds after the hint plays, so that looking at metal can trigger it
// again.
void FPSPlayer::FalseTheMineBool() { IsUsedOnce = false; }

// True shows the aiming reticle, false the sprite in pickupTex, which the caller must set first.
// crosshairTextureState is true while the pick-up sprite is up, and callers test it before
// switching back.
void FPSPlayer::UpdateReticle(bool reticleType) {
  eng::Image* cross = crosshairUiImage.get();
  if (reticleType) {
    if (cross) {
      cross->sprite = aimingReticle;
      cross->color = eng::Color(reticleColor.r, reticleColor.g, reticleColor.b, cross->color.a);
    }
    crosshairTextureState = false;
  } else {
    if (cross) {
      cross->sprite = pickupTex;
      cross->color = pickupReticleColor;
    }
    crosshairTextureState = true;
  }
}

void FPSPlayer::UpdateHitmarker() {
  const float now = static_cast<float>(engine().time().time);
  eng::Image* marker = hitmarkerUiImage.get();
  // A hit at 5.0 hides the marker from 5.3 on. This is tested before the weapon check below, so a
  // marker still disappears after a change to a melee weapon.
  if (now >= hitTime + kHitMarkerSeconds) {
    if (marker) marker->setEnabled(false);
    hitMarkerState = false;
    return;
  }
  // The sound plays once per hit, because later frames stop here until UpdateHitTime() clears the
  // state.
  if (hitMarkerState) return;
  const WeaponBehavior* w = currentWeapon();
  if (w && (w->meleeSwingDelay != 0 || w->meleeActive)) return;
  if (marker) marker->setEnabled(true);
  if (eng::AudioSource* fx = hitmarkfx.get(); fx && hitMarker) fx->playOneShot(hitMarker);
  hitMarkerState = true;
}

// --- effects of a hit ------------------------------------------------------------------------

void FPSPlayer::painFlash(eng::Color color) {
  eng::GameObject* fade = painFadeObj.get();
  // The object is woken first because the routine is started only on an active object. With the
  // canvas hidden, no flash runs.
  if (fade) fade->setActive(true);
  eng::GameObject* canvas = canvasObj.get();
  PainFade* pain = painFadeComponent.get();
  if (pain && canvas && canvas->activeInHierarchy() && pain->gameObject().activeInHierarchy())
    pain->startRoutine(pain->FadeIn(color, 0.75f));
}

void FPSPlayer::cameraKick(float damage, bool blocked, WeaponBehavior* w) {
  eng::GameObject* cam = mainCamTransform.get();
  if (!cam) return;
  eng::Random& rnd = engine().random();
  // High-to-low bounds: (-100, 100]. Small kicks are pushed out to a noticeable 50.
  auto draw = [&rnd] {
    int k = rnd.range(100, -100);
    // A draw of 20 becomes 50 and -7 becomes -50, but 0 stays 0 and leaves that axis still.
    if (k > 0 && k < 50) k = 50;
    if (k < 0 && k > -50) k = -50;
    return static_cast<float>(k);
  };
  const float kx = draw();
  const float ky = draw();
  eng::Transform& t = cam->transform();
  const eng::Vec3 euler = t.localEulerAngles();
  const eng::Quat target = eng::Quat::euler(euler.x - kx, euler.y - ky, euler.z);
  float blend;
  if (blocked) {
    blend = 0.025f;
  } else {
    // The target lies far off, so just a fraction of the turn is made. With painScreenKickAmt 10,
    // a hit of 10 gives 0.1, or about 0.033 while aiming; 0.15 is the ceiling. A blocked hit uses
    // a fixed 0.025.
    blend = painScreenKickAmt > 0 ? damage / (painScreenKickAmt * 10) : 0.15f;
    if (zoomed && !(w && w->zoomIsBlock)) blend /= 3;
  }
  t.setLocalRotation(eng::slerp(t.localRotation(), target, eng::clamp(blend, 0, 0.15f)));
}

void FPSPlayer::placeBlockParticles() {
  eng::GameObject* particles = blockParticles.get();
  eng::GameObject* cam = mainCamTransform.get();
  if (!particles || !cam) return;
  const eng::Transform& ct = cam->transform();
  const CameraControl* cc = CameraControlComponent.get();
  eng::Vec3 at;
  // In first person the camera's own distance is added, so the effect appears in front of the
  // player and not in front of the camera. In third person it is placed from the body, half a unit
  // up.
  if (firstPerson())
    at = ct.position() + ct.forward() * (blockParticlesPos + (cc ? cc->zoomDistance + cc->currentDistance : 0));
  else
    at = transform().position() + ct.forward() * blockParticlesPos + transform().up() * 0.5f;
  particles->transform().setPosition(at);
  // The emission rate is used as the number of particles in a single burst: a rate of 30 emits 30
  // at once.
  for (eng::Transform* child : particles->transform().children())
    if (eng::ParticleSystem* ps = child->gameObject().getComponent<eng::ParticleSystem>())
      ps->emit(eng::roundToIntHalfEven(ps->emission.rateOverTime));
}

// --- every frame -----------------------------------------------------------------------------

void FPSPlayer::update() {
  eng::Engine& e = engine();
  const float now = static_cast<float>(e.time().time);
  const float dt = e.time().deltaTime;
  if (hitPoints >= 1) deathSent_ = false;
  if (respawnAsked_ && hitPoints >= kMatchDownHitPoints) respawnAsked_ = false;
  // Refreshed before the steps because they share this one weapon pointer for the frame.
  if (PlayerWeapons* weapons = PlayerWeaponsComponent.get()) WeaponBehaviorComponent = weapons->CurrentWeaponBehaviorComponent;
  WeaponBehavior* w = WeaponBehaviorComponent.get();

  bulletTimeStep(now, dt);
  // zoomDelay is how long the control must be held for its release to end the zoom. At 0 each
  // release ends it, at 999 practically none does, and at 0.4 a quick tap keeps the zoom while a
  // longer hold ends with it.
  if (const Ironsights* aim = IronsightsComponent.get()) {
    switch (aim->zoomMode) {
      case zoomType::hold: zoomDelay = 0; break;
      case zoomType::toggle: zoomDelay = 999; break;
      case zoomType::both: zoomDelay = 0.4f; break;
    }
  }
  // HealPlayer() limits the result to maximumHitPoints, not maxRegenHealth, so the last frame may
  // pass maxRegenHealth by a fraction.
  if (regenerateHealth && hitPoints < maxRegenHealth && now > timeLastDamaged + healthRegenDelay)
    HealPlayer(healthRegenRate * dt, false);
  metersStep(now);
  zoomStep(now, w);
  UpdateHitmarker();
  crosshairStep(now, w);
  useRayStep(now, w);
  // Must stay after useRayStep(). On the frame the use control goes down this still holds last
  // frame's true, and that is how otherHit() and missedRay() recognise a fresh press.
  if (const InputControl* in = InputComponent.get()) pickUpBtnState = !in->useHold;
  // Hit points are also set directly (pick-ups, a match's respawn); the labels rewrite their
  // text only on a change.
  writeHealthHud();
}

void FPSPlayer::bulletTimeStep(float now, float dt) {
  (void)now;
  if (!allowBulletTime) return;
  eng::Engine& e = engine();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const InputControl* in = InputComponent.get();
  // A second press ends bullet time early. The speed multiplier is kept at 1 or more, so the
  // player is never slower than normal relative to the scene.
  if (in && in->bulletTimePress) {
    if (!bulletTimeActive) {
      if (walker) walker->moveSpeedMult = std::max(sloMoMoveSpeed, 1.0f);
      bulletTimeActive = true;
    } else {
      if (walker) walker->moveSpeedMult = 1;
      bulletTimeActive = false;
    }
  }
  float timeScale = e.timeScale();
  // The pitch follows the time scale, so sounds deepen as time slows.
  if (eng::AudioSource* s = otherfx.get()) s->pitch = timeScale;
  if (eng::AudioSource* s = hitmarkfx.get()) s->pitch = timeScale;
  // A paused game has a time scale of 0, which would set a physics step of zero.
  if (!(timeScale > 0) || restarting) return;
  // The step shrinks with the time scale so that slow motion stays smooth: 0.02 at a scale of 0.25
  // becomes 0.005.
  e.setFixedDeltaTime(initialFixedTime * timeScale);
  if (bulletTimeActive) {
    if (!bullettimefxstate) {
      if (eng::AudioSource* s = otherfx.get(); s && enterBulletTimeFx) s->playOneShot(enterBulletTimeFx);
      bullettimefxstate = true;
    }
    timeScale = eng::moveTowards(timeScale, bulletTimeSpeed, 3 * dt);
  } else {
    if (bullettimefxstate) {
      if (eng::AudioSource* s = otherfx.get(); s && exitBulletTimeFx) s->playOneShot(exitBulletTimeFx);
      bullettimefxstate = false;
      // Bullet time can also be ended by its routine or by death, and those do not reset the speed
      // themselves.
      if (walker) walker->moveSpeedMult = 1;
    }
    // The scale climbs towards 1 and snaps to it once within 0.05, for example from 0.96.
    if (std::fabs(1 - std::fabs(timeScale)) > 0.05f)
      timeScale = eng::moveTowards(timeScale, 1, 3 * dt);
    else
      timeScale = 1;
  }
  e.setTimeScale(timeScale);
}

void FPSPlayer::metersStep(float now) {
  if (usePlayerHunger) {
    show(hungerUiObj, true);
    show(hungerUiObjShadow, true);
    if (now > lastHungerTime + hungerInterval) UpdateHunger(1);
    // The exact comparison works because UpdateHunger() clamps to this same maximum.
    if (hungerPoints == maxHungerPoints && now > lastStarveTime + starveInterval && hitPoints > 0) {
      // starveDmgAmt has to be negative to hurt. This path bypasses ApplyDamage(), so the flash,
      // the death check and the damage time are handled here.
      HealPlayer(starveDmgAmt, true);
      painFlash(PainColor);
      outcome();
      timeLastDamaged = lastStarveTime = now;
    }
  } else {
    show(hungerUiObj, false);
    show(hungerUiObjShadow, false);
  }
  if (usePlayerThirst) {
    show(thirstUiObj, true);
    show(thirstUiObjShadow, true);
    if (now > lastThirstTime + thirstInterval) UpdateThirst(1);
    // Thirst has its own damage clock, so hunger and thirst can both strike in the same frame.
    if (thirstPoints == maxThirstPoints && now > lastThirstDmgTime + thirstDmgInterval && hitPoints > 0) {
      HealPlayer(thirstDmgAmt, true);
      painFlash(PainColor);
      outcome();
      timeLastDamaged = lastThirstDmgTime = now;
    }
  } else {
    show(thirstUiObj, false);
    show(thirstUiObjShadow, false);
  }
}

void FPSPlayer::zoomStep(float now, WeaponBehavior* w) {
  const InputControl* in = InputComponent.get();
  const Ironsights* aim = IronsightsComponent.get();
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const float timeScale = engine().timeScale();
  const bool held = in && in->zoomHold;
  // Everything that must lower or refuse the stance is gathered here. Losing any condition counts
  // as a release, even with the control still held.
  const bool can = held && w && w->canZoom && !blockState && !(aim && aim->reloading) &&
                   !(walker && (walker->proneMove || walker->hideWeapon));
  if (can) {
    if (!zoomStartState) {
      zoomStart = now;
      zoomStartState = true;
      zoomEndState = false;
      // A new press flips the zoom, so in toggle mode the second press ends it. The window is
      // scaled with time so that slow motion does not lengthen it for the player.
      if (zoomEnd - now < zoomDelay * timeScale) zoomed = !zoomed;
    }
  } else {
    // A blocked hit keeps the stance down until the control is let go.
    if (!held) blockState = false;
    if (!zoomEndState) {
      zoomEnd = now;
      zoomEndState = true;
      zoomStartState = false;
      // With a delay of 0.4, a press of 0.2 seconds leaves the zoom on and one of 1 second ends
      // it.
      if (now - zoomStart > zoomDelay * timeScale) zoomed = false;
    }
  }
  // Crawling ends the zoom at once. The reset edge flags make a control that is still held count
  // as a new press when the crawl stops.
  if (walker && walker->proneMove) {
    zoomEndState = true;
    zoomStartState = false;
    zoomed = false;
  }
  if (zoomed) {
    zoomBtnState = false;
  } else if (!zoomBtnState) {
    // Stamped once as the zoom ends; crosshairStep() waits 0.2 seconds from it before showing the
    // crosshair again.
    zoomStopTime = now;
    zoomBtnState = true;
  }
}

void FPSPlayer::crosshairStep(float now, WeaponBehavior* w) {
  eng::Image* cross = crosshairUiImage.get();
  if (!cross) return;
  const Ironsights* aim = IronsightsComponent.get();
  const bool reloading = aim && aim->reloading;
  if (w) {
    // dzAiming keeps the crosshair up while zoomed, but not for a weapon whose zoom is a block.
    const bool hide = reloading || (zoomed && !w->showZoomedCrosshair && (!dzAiming || w->zoomIsBlock));
    if (hide && firstPerson()) {
      // Unarmed hands keep their crosshair, and so do melee weapons that do not block.
      if (!w->unarmed && (w->meleeSwingDelay == 0 || w->zoomIsBlock) && crosshairVisibleState) {
        cross->setEnabled(false);
        crosshairVisibleState = false;
      }
    } else if ((w->bulletsPerClip == w->bulletsToReload || w->reloadLastStartTime + w->reloadLastTime < now) &&
               now - zoomStopTime > 0.2f && !crosshairVisibleState) {
      // Third person also arrives here with hide set, because the crosshair is hidden only in
      // first person.
      cross->setEnabled(true);
      crosshairVisibleState = true;
    }
  }
  // Alpha is decided apart from the enabled flag above, so a disabled crosshair stays invisible
  // even if that code switches the image on.
  float alpha = crosshairAlpha_;
  if (!crosshairEnabled || (w && !w->showAimingCrosshair)) {
    alpha = 0;
  } else if (const WeaponPivot* pivot = WeaponPivotComponent.get()) {
    if (pivot->deadzoneLooking && !pivot->deadzoneZooming)
      alpha = 1;
    else if (pivot->deadzoneZooming && firstPerson())
      alpha = zoomed ? 1.0f : (pivot->swayLeadingMode ? crosshairAlpha_ : 0.0f);
  }
  setAlpha(cross, alpha);
}

void FPSPlayer::record(HitRecord& out, const eng::RaycastHit& h) {
  out.collider = h.collider;
  out.object = h.object;
  out.point = h.point;
  out.normal = h.normal;
  out.distance = h.distance;
}

void FPSPlayer::useRayStep(float now, WeaponBehavior* w) {
  InputControl* in = InputComponent.get();
  const Ironsights* aim = IronsightsComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  eng::GameObject* cam = mainCamTransform.get();
  const bool useHeld = in && in->useHold;

  // Nothing can be used while reloading, switching weapons, carrying an object or running, nor for
  // 0.4 seconds after a sprint.
  const bool skip = (aim && aim->reloading) || (w && w->lastReload) || (weapons && weapons->switching) ||
                    (walker && (walker->holdingObject || (walker->canRun && walker->inputY != 0) ||
                                now < walker->sprintStopTime + 0.4f));
  bool usableInView = false;
  if (skip || !cam) {
    canBackstab = false;
    if (crosshairTextureState) UpdateReticle(true);
    // The old hit is cleared so that a press during the pause does not remember an object seen
    // earlier.
    hit = HitRecord{};
  } else {
    const eng::Transform& ct = cam->transform();
    eng::Vec3 origin = ct.position();
    eng::Vec3 dir = w ? w->weaponLookDirection : ct.forward();
    if (!firstPerson()) {
      const CameraControl* cc = CameraControlComponent.get();
      // The third-person camera stands behind the player, so the ray starts beyond its distance
      // plus half a unit, past the player's own body.
      origin += ct.forward() * ((cc ? cc->zoomDistance + cc->currentDistance : 0) + 0.5f);
      dir = ct.forward();
    }
    const float reach = reachDistance + (walker ? walker->playerHeightMod : 0);
    eng::RaycastHit h;
    auto& physics = engine().ensureModule<eng::PhysicsWorld>();
    bool got = physics.raycast(origin, dir, h, reach, rayMask) && h.object;
    // The floor probe runs when the ray has not already found something usable. If it fails, h is
    // untouched and the ray's own hit still counts.
    if (!(got && h.object->compareTag("Usable"))) got = usableOnTheFloor(origin, dir, reach, h) || got;
    if (got) {
      usableInView = h.object->compareTag("Usable");
      record(hit, h);
      eng::GameObject& obj = *h.object;
      AI* agent = obj.layer() == layers::kCharacters ? agentOf(obj) : nullptr;
      AIComponent = agent;
      canBackstab = false;
      // A backstab needs a melee weapon, a player behind the agent and a target that is still
      // alive.
      if (w && w->meleeSwingDelay > 0 && agent && agent->playerIsBehind) {
        const CharacterDamage* body = agent->getComponent<CharacterDamage>();
        canBackstab = body && body->hitPoints > 0;
      }
      const bool hitBox = obj.compareTag("HitBox");
      if (AutoFire && hitBox && in) {
        eng::TouchInput& touch = engine().input();
        // The button id is looked up once and kept, which spares a search by name on later frames.
        if (!fireButtonResolved_) {
          fireButton_ = touch.buttonId("Fire");
          fireButtonResolved_ = true;
        }
        // The auto-fire pair hides with the on-screen controls (banners, result screens).
        if (!touch.isHidden(fireButton_)) in->fireHold = true;
      }
      if (obj.compareTag("Metal") && !IsUsedOnce) {
        if (SceneController* mission = sceneController(engine())) mission->PlayWhatIsThat();
        invoke(ops::FalseTheMineBool, kMineHintSeconds);
        IsUsedOnce = true;
      }
      // Red marks a hit box and green anything else. This precedes the calls below, so a pick-up
      // reticle can still replace the colour.
      if (eng::Image* cross = crosshairUiImage.get()) {
        const eng::Color tint = hitBox ? eng::Color::red() : eng::Color::green();
        cross->color = eng::Color(tint.r, tint.g, tint.b, cross->color.a);
      }
      if (obj.compareTag("Usable"))
        usableHit(now, h, w);
      else
        otherHit(h);
    } else {
      hit = HitRecord{};
      canBackstab = false;
      if (crosshairTextureState) UpdateReticle(true);
      missedRay(now, origin, dir);
    }
  }

  // The pick-up hint, only while something usable is under the view.
  show(helpGuiObj, showHelpText && usableInView);
  show(helpGuiObjShadow, showHelpText && usableInView);

  // The use control's edges, against this frame's hit.
  if (useHeld) {
    if (!useState) {
      usePressTime = now;
      // The collider is remembered at the press, and usableHit() later accepts a tap only on that
      // same collider.
      objToPickup = hit.collider;
      useState = true;
    }
  } else if (useState) {
    useReleaseTime = now;
    useState = false;
  }
}

bool FPSPlayer::usableOnTheFloor(eng::Vec3 origin, eng::Vec3 dir, float reach, eng::RaycastHit& h) {
  // Looking down, the reach counts along the floor, so that what lies at the player's feet a
  // step ahead is in reach as a wall that far is; and a thin ray slips past a small object.
  const float lengthLevel = std::sqrt(std::max(0.0f, dir.x * dir.x + dir.z * dir.z));
  if (!(dir.y < 0) || !(reach > 0)) return false;
  // For a unit direction, 60 degrees down has a level length of 0.5 and doubles the reach. Steeper
  // angles stay at double, so looking straight down does not divide by zero.
  const float length = std::min(reach / std::max(lengthLevel, 1 / kMaxFloorReachFactor), kMaxFloorReachFactor * reach);
  eng::RaycastHit u;
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  if (!physics.sphereCast(origin, kUseProbeRadius, dir, u, length, rayMask) || !u.object ||
      !u.object->compareTag("Usable"))
    return false;
  // Not through what the ray struck: only a thing lying right by it.
  if (h.object && u.distance > h.distance + 2 * kUseProbeRadius) return false;
  h = u;
  return true;
}

void FPSPlayer::usableHit(float now, const eng::RaycastHit& h, WeaponBehavior* w) {
  (void)w;
  eng::GameObject& obj = *h.object;
  // A pick-up is a short tap. Pressed at 10.0 and released at 10.2, it is taken on the next frame,
  // since 10.2 is inside the limit of 10.4; a hold past 10.4 takes nothing.
  if (pickUpBtnState && usePressTime - useReleaseTime < kTapSeconds && now < usePressTime + kTapSeconds &&
      h.collider && objToPickup.get() == h.collider) {
    // Both messages may remove the pick-up: send them from a handle.
    eng::ObjectRef target = &obj;
    target->sendMessageUpwards(ops::PickUpItem, eng::Value(&gameObject()));
    if (eng::GameObject* o = target.get()) o->sendMessageUpwards(ops::ActivateObject);
    // Also skips the reticle choice below, which would otherwise read an object that may just have
    // been removed.
    pickUpBtnState = false;
    if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) walker->cancelSprint = true;
    // Moves the press far into the past so the same tap cannot be used twice.
    usePressTime = -8;
    objToPickup.reset();
  }
  if (pickUpBtnState) chooseUsableReticle(h);
}

void FPSPlayer::chooseUsableReticle(const eng::RaycastHit& h) {
  eng::GameObject& obj = *h.object;
  const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  // Parents are searched too, because the collider that was hit can be a child of the pick-up.
  if (const WeaponPickup* pickup = obj.getComponentInParent<WeaponPickup>()) {
    const WeaponBehavior* slot = weapons ? weapons->weaponAt(pickup->weaponNumber) : nullptr;
    // A weapon already owned, or one whose drop would duplicate, cannot be taken unless the
    // pick-up is removed on use.
    if (slot && (slot->haveWeapon || slot->dropWillDupe) && !pickup->removeOnUse)
      pickupTex = noPickupReticle;
    else if (slot && weapons->totalWeapons >= weapons->maxWeapons && slot->addsToTotalWeaps && !slot->haveWeapon &&
             useSwapReticle)
      pickupTex = swapReticle;
    else
      pickupTex = pickup->weaponPickupReticle.empty() ? pickupReticle : pickup->weaponPickupReticle;
  } else if (const AmmoPickup* ammo = obj.getComponentInParent<AmmoPickup>()) {
    pickupTex = ammo->ammoPickupReticle.empty() ? pickupReticle : ammo->ammoPickupReticle;
  } else {
    pickupTex = pickupReticle;
  }
  UpdateReticle(false);
}

void FPSPlayer::otherHit(const eng::RaycastHit& h) {
  // Looking from a pick-up to something else cancels the tap in progress.
  objToPickup.reset();
  eng::GameObject& obj = *h.object;
  AI* agent = obj.layer() == layers::kCharacters ? agentOf(obj) : nullptr;
  if (agent && agent->factionNum == 1 && agent->followOnUse && agent->enabled()) {
    pickupTex = pickupReticle;
    UpdateReticle(false);
    const InputControl* in = InputComponent.get();
    // True just on the frame of the press, so holding the control does not repeat the command.
    if (in && in->useHold && pickUpBtnState) {
      agent->CommandNPC();
      pickUpBtnState = false;
      if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) walker->cancelSprint = true;
    }
  } else if (crosshairTextureState) {
    UpdateReticle(true);
  }
}

void FPSPlayer::missedRay(float now, eng::Vec3 origin, eng::Vec3 dir) {
  // Move orders are kept at least half a second apart.
  if (!(now - moveCommandedTime > 0.5f)) return;
  const InputControl* in = InputComponent.get();
  // Only on the frame the use control goes down: a far ray is not cast for nothing.
  if (!(in && in->useHold && pickUpBtnState)) return;
  eng::RaycastHit h;
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  if (!physics.raycast(origin, dir, h, kMoveOrderReach, rayMask) || !h.object) return;
  record(hit2, h);
  // A wall or an object gives no order, and the half-second wait does not start either.
  if (h.object->layer() != layers::kGround) return;
  if (NPCRegistry* registry = NPCRegistryComponent.get()) registry->MoveFolowingNpcs(h.point);
  moveCommandedTime = now;
  pickUpBtnState = false;
}

void FPSPlayer::lateUpdate() {
  eng::GameObject* cam = mainCamTransform.get();
  if (!cam) return;
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  const SmoothMouseLook* look = MouseLookComponent.get();
  eng::Vec2 point{0.5f, 0.5f};
  // The crosshair leaves the screen centre just for an armed player whose weapon may point away
  // from the view.
  if (((look && look->dzAiming) || raycastCrosshair) && w && !w->unarmed) {
    if (const eng::Camera* camera = cam->getComponent<eng::Camera>()) {
      const eng::Transform& ct = cam->transform();
      eng::RaycastHit h;
      eng::Vec3 world;
      auto& physics = engine().ensureModule<eng::PhysicsWorld>();
      if (physics.raycast(ct.position(), w->weaponLookDirection, h, kCrosshairRayLength, rayMask)) {
        world = h.point;
      } else {
        const WeaponPivot* pivot = WeaponPivotComponent.get();
        // With nothing hit, a point 200 units ahead stands in, so the crosshair still has a
        // direction to follow.
        world = w->origin + (pivot ? pivot->transform().forward() : ct.forward()) * 200;
      }
      camCrosshairPos = camera->worldToViewportPoint(world);
      point = {camCrosshairPos.x, camCrosshairPos.y};
    }
  } else {
    camCrosshairPos = {0.5f, 0.5f, 0};
  }
  if (eng::RectTransform* r = crosshairUiRect.get()) r->placeAtViewportPoint(point);
  if (eng::RectTransform* r = hitmarkerUiRect.get()) r->placeAtViewportPoint(point);
  // Overrides the alpha of hitmarkerColor every frame.
  setAlpha(hitmarkerUiImage.get(), 0.7f);
}

// --- helpers ---------------------------------------------------------------------------------

WeaponBehavior* FPSPlayer::currentWeapon() {
  // Asked directly because damage can arrive between a weapon change and the next update(), when
  // the stored link is still the old weapon.
  if (PlayerWeapons* weapons = PlayerWeaponsComponent.get())
    if (WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get()) return w;
  return WeaponBehaviorComponent.get();
}

bool FPSPlayer::firstPerson() const {
  const CameraControl* cc = CameraControlComponent.get();
  // Without a camera control the view counts as first person.
  return !cc || !cc->thirdPersonActive;
}

void FPSPlayer::show(const eng::ObjectRef& o, bool on) {
  // Acts only on a change, so the per-frame callers do not keep switching objects. An empty
  // reference is accepted.
  if (eng::GameObject* g = o.get(); g && g->activeSelf() != on) g->setActive(on);
}
