#include "content/player_rig.h"

#include <memory>
#include <string>

#include "content/layers.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/cam_and_weap_anims.h"
#include "player/camera_control.h"
#include "player/footsteps.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/hud_text.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/level_load_fade.h"
#include "player/pain_fade.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "player/world_recenter.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"

namespace {

using eng::GameObject;
using eng::ObjectRef;

constexpr float kCapsuleRadius = 0.5f;
constexpr float kCapsuleHeight = 2;
constexpr eng::Vec3 kEyeOffset{0, 0.9f, 0};
const eng::Color kPainColor{0.8f, 0, 0, 0.5f};

std::shared_ptr<const eng::AnimatorController> cameraAnimations() {
  static const auto controller = eng::AnimatorControllerBuilder("Player Camera")
                                     .trigger("CamJump")
                                     .trigger("CamLand")
                                     .trigger("CamSwitch")
                                     .trigger("CamIdle")
                                     .state("Idle", 1)
                                     .loop()
                                     .build();
  return controller;
}

std::shared_ptr<const eng::AnimatorController> bobAnimations() {
  static const auto controller = eng::AnimatorControllerBuilder("Player Bob")
                                     .boolParameter("Walking")
                                     .boolParameter("Sprinting")
                                     .boolParameter("Idle", true)
                                     .state("Idle", 1)
                                     .loop()
                                     .build();
  return controller;
}

std::shared_ptr<const eng::AnimatorController> pivotAnimations() {
  static const auto controller = eng::AnimatorControllerBuilder("Weapon Pivot")
                                     .trigger("WeaponJump")
                                     .trigger("WeaponLand")
                                     .state("Neutral", 1)
                                     .loop()
                                     .build();
  return controller;
}

eng::AudioSource& silentSource(GameObject& o) {
  auto& s = o.addComponent<eng::AudioSource>();
  s.playOnAwake = false;
  s.spatialBlend = 0;
  return s;
}

// One HUD element under the canvas.
GameObject& widget(eng::Engine& e, GameObject& canvas, const char* name, eng::Vec2 viewport, bool active = true) {
  GameObject& o = e.createObject(name, &canvas);
  o.addComponent<eng::RectTransform>().placeAtViewportPoint(viewport);
  o.setActive(active);
  return o;
}

eng::Text& label(eng::Engine& e, GameObject& canvas, const char* name, eng::Vec2 viewport, bool active = true) {
  GameObject& o = widget(e, canvas, name, viewport, active);
  auto& t = o.addComponent<eng::Text>();
  t.fontSize = 28;
  return t;
}

void buildBody(GameObject& player) {
  player.setTag("Player");
  player.setLayer(layers::kPlayer);
  auto& body = player.addComponent<eng::Rigidbody>();
  body.freezeRotation = true;
  body.interpolation = eng::RigidbodyInterpolation::Interpolate;  // the view follows it smoothly
  auto& cap = player.addComponent<eng::CapsuleCollider>();
  cap.radius = kCapsuleRadius;
  cap.height = kCapsuleHeight;
  cap.material = std::make_shared<eng::PhysicMaterial>(
      eng::PhysicMaterial{1, 1, 0, eng::CombineMode::Maximum, eng::CombineMode::Average});
  player.addComponent<eng::SphereCollider>().radius = 0.4f;
  silentSource(player);  // pain, death and bullet-time sounds
  silentSource(player);  // the hit marker
}

void buildView(eng::Engine& e, GameObject& player, GameObject& cameraObj, GameObject& weapons) {
  cameraObj.setLayer(layers::kPlayer);
  cameraObj.transform().setLocalPosition(kEyeOffset);
  cameraObj.addComponent<SmoothMouseLook>();
  cameraObj.addComponent<CamAndWeapAnims>();
  cameraObj.addComponent<Footsteps>();
  cameraObj.addComponent<eng::Animator>().controller = bobAnimations();

  GameObject& mainCam = e.createObject("Main Camera", &cameraObj);
  mainCam.setTag("MainCamera");
  auto& cam = mainCam.addComponent<eng::Camera>();
  cam.fieldOfView = 75;
  cam.cullingMask = ~layers::bit(layers::kPlayer);
  auto& control = mainCam.addComponent<CameraControl>();
  control.playerObj = &player;
  control.weaponObj = &weapons;
  control.clipMask = layers::kPlayerClipMask;
  control.offset = {0.5f, 1.0f};
  auto& camAnim = mainCam.addComponent<eng::Animator>();
  camAnim.controller = cameraAnimations();
  control.AnimatorComponent = &camAnim;

  GameObject& weaponCam = e.createObject("weaponCameraObj", &mainCam);
  auto& wc = weaponCam.addComponent<eng::Camera>();
  wc.depth = 1;
  wc.fieldOfView = 55;
  wc.cullingMask = layers::bit(layers::kPlayer);  // only the weapon, drawn over the main view

  // Marks where a leaning head is; it never pushes the body.
  GameObject& lean = e.createObject("leanObj", &cameraObj);
  lean.setLayer(layers::kPlayer);
  auto& leanCap = lean.addComponent<eng::CapsuleCollider>();
  leanCap.isTrigger = true;
  leanCap.radius = kCapsuleRadius * 0.9f;
  leanCap.height = 1.5f;
  leanCap.setEnabled(false);
}

void buildWeapons(eng::Engine& e, GameObject& player, GameObject& cameraObj, GameObject& weapons) {
  weapons.setLayer(layers::kPlayer);
  weapons.transform().setLocalPosition(kEyeOffset);
  auto& inventory = weapons.addComponent<PlayerWeapons>();
  inventory.playerObj = &player;
  inventory.cameraObj = &cameraObj;
  weapons.addComponent<GunSway>();
  weapons.addComponent<WeaponEffects>();
  silentSource(weapons);
  silentSource(weapons);

  GameObject& pivotObj = e.createObject("Weapon Pivot", &weapons);
  auto& pivot = pivotObj.addComponent<WeaponPivot>();
  auto& pivotAnim = pivotObj.addComponent<eng::Animator>();
  pivotAnim.controller = pivotAnimations();
  pivot.PivotAnimatorComponent = &pivotAnim;
  GameObject& turnPoint = e.createObject("pivot", &pivotObj);
  turnPoint.transform().setLocalPosition({0, -0.1f, 0.3f});
  pivot.pivot = &turnPoint;

  GameObject& bob = e.createObject("Weapon Pivot V Bob", &pivotObj);
  // Every slot is owned here; the store and the loadout decide which one is drawn.
  for (int i = 0; i < player_rig::kWeaponSlots; ++i) {
    GameObject& slot = e.createObject("Slot " + std::to_string(i), &bob);
    slot.setActive(false);
    auto& w = slot.addComponent<WeaponBehavior>();
    w.haveWeapon = true;
    w.unarmed = i == PlayerWeapons::kUnarmedSlot;
    w.bulletsLeft = w.unarmed ? 0 : w.bulletsPerClip;
    inventory.weaponOrder.push_back(&slot);
  }
  inventory.grenadeOrder.push_back(inventory.weaponOrder.back());
}

void buildHud(eng::Engine& e, GameObject& player, FPSPlayer& vitals) {
  GameObject& canvas = e.createObject("canvasObj", &player);
  canvas.addComponent<eng::Canvas>().sortingOrder = 2;
  vitals.canvasObj = &canvas;

  // Health, with its drop-shadow copy.
  eng::Text& health = label(e, canvas, "healthUiObj", {0.08f, 0.08f});
  auto& healthText = health.gameObject().addComponent<HealthText>();
  healthText.guiTextComponent = &health;
  eng::Text& healthShadow = label(e, canvas, "healthUiObjShadow", {0.082f, 0.078f});
  healthShadow.color = eng::Color(0, 0, 0, 0.6f);
  auto& healthText2 = healthShadow.gameObject().addComponent<HealthText>();
  healthText2.guiTextComponent = &healthShadow;
  healthText2.textColor = healthShadow.color;
  vitals.healthUiObj = &health.gameObject();
  vitals.healthUiObjShadow = &healthShadow.gameObject();
  vitals.HealthText = &healthText;
  vitals.HealthText2 = &healthText2;
  vitals.healthUiText = &health;

  eng::Text& ammo = label(e, canvas, "ammoUiObj", {0.9f, 0.08f});
  eng::Text& ammoShadow = label(e, canvas, "ammoUiObjShadow", {0.902f, 0.078f});
  ammoShadow.color = eng::Color(0, 0, 0, 0.6f);
  vitals.ammoUiObj = &ammo.gameObject();
  vitals.ammoUiObjShadow = &ammoShadow.gameObject();

  // The meters start hidden; the player shows the ones switched on.
  eng::Text& hunger = label(e, canvas, "hungerUiObj", {0.08f, 0.16f}, false);
  auto& hungerText = hunger.gameObject().addComponent<HungerText>();
  hungerText.guiTextComponent = &hunger;
  eng::Text& hungerShadow = label(e, canvas, "hungerUiObjShadow", {0.082f, 0.158f}, false);
  auto& hungerText2 = hungerShadow.gameObject().addComponent<HungerText>();
  hungerText2.guiTextComponent = &hungerShadow;
  vitals.hungerUiObj = &hunger.gameObject();
  vitals.hungerUiObjShadow = &hungerShadow.gameObject();
  vitals.HungerText = &hungerText;
  vitals.HungerText2 = &hungerText2;
  vitals.HungerUIText = &hunger;

  eng::Text& thirst = label(e, canvas, "thirstUiObj", {0.08f, 0.22f}, false);
  auto& thirstText = thirst.gameObject().addComponent<ThirstText>();
  thirstText.guiTextComponent = &thirst;
  eng::Text& thirstShadow = label(e, canvas, "thirstUiObjShadow", {0.082f, 0.218f}, false);
  auto& thirstText2 = thirstShadow.gameObject().addComponent<ThirstText>();
  thirstText2.guiTextComponent = &thirstShadow;
  vitals.thirstUiObj = &thirst.gameObject();
  vitals.thirstUiObjShadow = &thirstShadow.gameObject();
  vitals.ThirstText = &thirstText;
  vitals.ThirstText2 = &thirstText2;
  vitals.ThirstUIText = &thirst;

  struct Pair {
    const char* name;
    const char* shadow;
    ObjectRef FPSPlayer::*field;
    ObjectRef FPSPlayer::*shadowField;
    eng::Vec2 at;
    const char* text;
  };
  const Pair pairs[] = {
      {"helpGuiObj", "helpGuiObjShadow", &FPSPlayer::helpGuiObj, &FPSPlayer::helpGuiObjShadow, {0.5f, 0.92f},
       "Tap Use to pick up"},
      {"waveUiObj", "waveUiObjShadow", &FPSPlayer::waveUiObj, &FPSPlayer::waveUiObjShadow, {0.5f, 0.85f}, "Wave"},
      {"warmupUiObj", "warmupUiObjShadow", &FPSPlayer::warmupUiObj, &FPSPlayer::warmupUiObjShadow, {0.5f, 0.8f},
       "Warm-up"},
  };
  for (const Pair& p : pairs) {
    eng::Text& t = label(e, canvas, p.name, p.at, false);
    t.text = p.text;
    eng::Text& s = label(e, canvas, p.shadow, {p.at.x + 0.002f, p.at.y - 0.002f}, false);
    s.text = p.text;
    s.color = eng::Color(0, 0, 0, 0.6f);
    vitals.*(p.field) = &t.gameObject();
    vitals.*(p.shadowField) = &s.gameObject();
  }

  GameObject& cross = widget(e, canvas, "crosshairUiObj", {0.5f, 0.5f});
  auto& crossImage = cross.addComponent<eng::Image>();
  crossImage.color = eng::Color(0, 1, 0, 0.8f);
  vitals.crosshairUiObj = &cross;
  vitals.crosshairUiImage = &crossImage;
  vitals.crosshairUiRect = cross.getComponent<eng::RectTransform>();

  GameObject& marker = widget(e, canvas, "hitmarkerUiObj", {0.5f, 0.5f});
  auto& markerImage = marker.addComponent<eng::Image>();
  vitals.hitmarkerUiObj = &marker;
  vitals.hitmarkerUiImage = &markerImage;
  vitals.hitmarkerUiRect = marker.getComponent<eng::RectTransform>();

  // Full-screen overlays: the pain flash (its colour is the pain colour) and the level fade.
  GameObject& pain = widget(e, canvas, "painFadeObj", {0.5f, 0.5f}, false);
  pain.getComponent<eng::RectTransform>()->anchorMin = {0, 0};
  pain.getComponent<eng::RectTransform>()->anchorMax = {1, 1};
  auto& painImage = pain.addComponent<eng::Image>();
  painImage.color = kPainColor;
  painImage.raycastTarget = false;
  vitals.painFadeObj = &pain;
  vitals.painFadeImage = &painImage;
  vitals.painFadeComponent = &pain.addComponent<PainFade>();

  GameObject& fade = widget(e, canvas, "levelLoadFadeObj", {0.5f, 0.5f});
  fade.getComponent<eng::RectTransform>()->anchorMin = {0, 0};
  fade.getComponent<eng::RectTransform>()->anchorMax = {1, 1};
  auto& fadeImage = fade.addComponent<eng::Image>();
  fadeImage.color = eng::Color::clear();
  fadeImage.raycastTarget = false;
  vitals.levelLoadFadeObj = &fade;
  vitals.levelLoadFadeRef = &fade.addComponent<LevelLoadFade>();

  // Auto fire: the control shown while it is off switches it on, and the other way round.
  struct Toggle {
    const char* name;
    const char* op;
    ObjectRef FPSPlayer::*field;
    eng::Vec2 at;
  };
  const Toggle toggles[] = {
      {"Autofiretrue", "AutoFireBooltrue", &FPSPlayer::Autofiretrue, {0.92f, 0.6f}},
      {"Autofirefalse", "AutoFireBoolfalse", &FPSPlayer::Autofirefalse, {0.92f, 0.6f}},
  };
  for (const Toggle& t : toggles) {
    GameObject& b = widget(e, canvas, t.name, t.at);
    b.addComponent<eng::Image>();
    b.addComponent<eng::Button>().onClick.push_back(eng::UiBinding{&player, t.op, {}});
    vitals.*(t.field) = &b;
  }
}

void setClips(FPSPlayer& p) {
  p.painLittle = eng::AudioClip::make("PainLittle", 0.6f);
  p.painBig = eng::AudioClip::make("PainBig", 0.9f);
  p.painDrown = eng::AudioClip::make("PainDrown", 0.8f);
  p.gasp = eng::AudioClip::make("Gasp", 1.1f);
  p.catchBreath = eng::AudioClip::make("CatchBreath", 1.6f);
  p.die = eng::AudioClip::make("Die", 1.4f);
  p.dieDrown = eng::AudioClip::make("DieDrown", 1.6f);
  p.jumpfx = eng::AudioClip::make("Jump", 0.4f);
  p.enterBulletTimeFx = eng::AudioClip::make("EnterBulletTime", 0.8f);
  p.exitBulletTimeFx = eng::AudioClip::make("ExitBulletTime", 0.8f);
  p.hitMarker = eng::AudioClip::make("HitMarker", 0.2f);
  p.aimingReticle = "AimingReticle";
  p.hitmarkerReticle = "HitmarkerReticle";
  p.pickupReticle = "PickupReticle";
  p.swapReticle = "SwapReticle";
  p.noPickupReticle = "NoPickupReticle";
}

}  // namespace

GameObject& createPlayerRig(eng::Engine& e) {
  GameObject& player = e.createTemplate(player_rig::kRootName);
  buildBody(player);
  auto& input = player.addComponent<InputControl>();
  auto& vitals = player.addComponent<FPSPlayer>();
  auto& walker = player.addComponent<FPSRigidBodyWalker>();
  auto& aim = player.addComponent<Ironsights>();
  player.addComponent<WorldRecenter>();
  setClips(vitals);
  vitals.rayMask = layers::kPlayerClipMask;
  walker.clipMask = layers::kPlayerClipMask;

  GameObject& cameraObj = e.createObject("CameraObj", &player);
  GameObject& weapons = e.createObject("FPS Weapons", &player);
  buildView(e, player, cameraObj, weapons);
  buildWeapons(e, player, cameraObj, weapons);
  buildHud(e, player, vitals);

  vitals.weaponObj = &weapons;
  vitals.weaponCameraObj = &cameraObj.transform().find("Main Camera/weaponCameraObj")->gameObject();
  input.FPSPlayerComponent = &vitals;
  walker.CameraObj = &cameraObj;
  walker.weaponObj = &weapons;
  walker.leanObj = &cameraObj.transform().find("leanObj")->gameObject();
  aim.playerObj = &player;
  aim.weaponObj = &weapons;
  aim.CameraObj = &cameraObj;
  aim.WeapCameraObj = vitals.weaponCameraObj;
  aim.WeaponPivotComponent = weapons.getComponentInChildren<WeaponPivot>(true);
  return player;
}

GameObject* spawnPlayerRig(eng::Engine& e, eng::Vec3 position, eng::Quat rotation) {
  GameObject& rig = createPlayerRig(e);
  GameObject* player = e.instantiate(rig, position, rotation);
  e.destroyNow(&rig);
  if (player) player->setName(player_rig::kRootName);
  return player;
}
