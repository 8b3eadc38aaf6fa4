/*
 * Assembles the player as one object tree and hands back either a template of it or a live copy.
 * createPlayerRig puts the physics and player components on the root, then has buildView,
 * buildWeapons, buildHud and addPlayerBody hang their subtrees under it, and last connects
 * components that refer to each other across those subtrees. Much of that wiring goes by object
 * name or path, so an object has to exist, under its exact name, before the step that looks it up.
 * spawnPlayerRig wraps this for callers who want a player in the scene, and the weapon lookups at
 * the end walk the same path that buildWeapons lays down.
 */
#include "content/player_rig.h"

#include <memory>
#include <string>
#include <vector>

#include "content/kit.h"
#include "content/player_body.h"
#include "content/weapon_templates.h"
#include "core/layers.h"
#include "core/scene_names.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/hud_marks.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui.h"
#include "player/cam_and_weap_anims.h"
#include "player/camera_control.h"
#include "player/drag_rigidbody.h"
#include "player/footsteps.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/hud_text.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/level_load_fade.h"
#include "player/operation_names.h"
#include "player/pain_fade.h"
#include "player/player_weapon_carrier.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "player/world_recenter.h"
#include "weapons/ammo_text.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"

namespace {

using eng::GameObject;
using eng::ObjectRef;

using player_rig::kCapsuleHeight;
using player_rig::kCapsuleRadius;

// Shared by buildWeapons, which names the object with it, and weaponSlot, which puts it in its
// search path, so the two cannot drift apart.
constexpr const char* kPivotName = "Weapon Pivot";

// The root is the centre of a capsule 2 high, so its top is at 1 and the eye sits 0.1 below it.
// The look object and the weapon object both start at this offset, which lines the weapon up with
// the view.
constexpr eng::Vec3 kEyeOffset{0, 0.9f, 0};
const eng::Color kPainColor{0.8f, 0, 0, 0.5f};
// buildHud sets this on a dark shadow's text, and addMeter then copies it from there into the
// meter that rewrites that text.
const eng::Color kShadowColor{0, 0, 0, 0.6f};

// The camera's moves: a short state per weapon move (reloads, swings, pulls), back to idle.
std::shared_ptr<const eng::AnimatorController> cameraAnimations() {
  // The lambda runs once, on the first call, and later calls return the same controller. Rigs
  // therefore share one object, which is why it is handed out as const.
  static const auto controller = [] {
    eng::AnimatorControllerBuilder b("Player Camera");
    // The jump, landing and switch triggers stay set until the view's own motions take them.
    b.trigger("CamJump").trigger("CamLand").trigger("CamSwitch").trigger("CamIdle");
    // One name serves as the trigger, the state and the transition target of a move, so adding a
    // move to the controller takes a single entry here.
    const char* const moves[] = {"CamReloadPistol", "CamReloadAK47", "CamReloadMP5", "CamReloadSingle",
                                 "CamMeleeSwingLeft", "CamMeleeSwingRight", "CamPull", "CamRelease"};
    for (const char* m : moves) b.trigger(m);
    b.state("Idle", 1).loop();
    for (const char* m : moves) b.state(m, 0.4f);
    for (const char* m : moves) {
      // A move can start from whatever state is playing, itself included, so a second reload
      // trigger during a reload starts the move again instead of being held back until Idle.
      b.fromAnyState(m).onTrigger(m).canTransitionToSelf();
      // No trigger is needed for the way back: exit time 1 is the end of the state, so a move runs
      // its full 0.4 seconds and then returns to Idle.
      b.transition(m, "Idle").exitTime(1);
    }
    return b.build();
  }();
  return controller;
}

// There is one looping state and no transition, so the animator stays in Idle whatever the
// parameters say; they just hold the values given to them. "Idle" is both a parameter, true at the
// start, and the state's name.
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

// Built once and shared like the camera's controller. No transition here consumes the two
// triggers, so a trigger that has been set stays set until other code takes or resets it.
std::shared_ptr<const eng::AnimatorController> pivotAnimations() {
  static const auto controller = eng::AnimatorControllerBuilder("Weapon Pivot")
                                     .trigger("WeaponJump")
                                     .trigger("WeaponLand")
                                     .state("Neutral", 1)
                                     .loop()
                                     .build();
  return controller;
}

// The footstep clips, made by the sound bank from their names: a few variants of a step per
// surface kind, so that a walk does not repeat one sound, and one landing per surface.
struct StepList {
  // A pointer to member rather than a pointer to a list: the table can stay constexpr and be
  // applied to whichever Footsteps component setStepClips is given.
  std::vector<eng::ClipRef> Footsteps::*list;
  const char* name;  // "<name> <n>" for n = 1..variants
  int variants;
  float seconds;
};
// A row's variants count must be at least 1, or setStepClips leaves that surface with an empty
// list. Water steps last twice as long as those on hard ground.
constexpr StepList kStepLists[] = {
    {&Footsteps::defaultSteps, "Footstep Concrete", 3, 0.15f}, {&Footsteps::dirtSteps, "Footstep Dirt", 3, 0.15f},
    {&Footsteps::stoneSteps, "Footstep Stone", 3, 0.15f},      {&Footsteps::grassSteps, "Footstep Grass", 3, 0.15f},
    {&Footsteps::gravelSteps, "Footstep Gravel", 3, 0.15f},    {&Footsteps::sandSteps, "Footstep Sand", 3, 0.15f},
    {&Footsteps::woodSteps, "Footstep Wood", 3, 0.15f},        {&Footsteps::metalSteps, "Footstep Metal", 3, 0.15f},
    {&Footsteps::waterSounds, "Footstep Water", 3, 0.3f},      {&Footsteps::climbSounds, "Footstep Ladder", 2, 0.15f},
    {&Footsteps::proneSteps, "Footstep Crawl", 2, 0.18f},
};
// The single-clip counterpart of StepList: the member it points to is one clip, not a list, so it
// has no variants, and its length is fixed in setStepClips.
struct LandClip {
  eng::ClipRef Footsteps::*clip;
  const char* name;
};
constexpr LandClip kLandClips[] = {
    {&Footsteps::dirtLand, "Land Dirt"},   {&Footsteps::woodLand, "Land Wood"},   {&Footsteps::metalLand, "Land Metal"},
    {&Footsteps::stoneLand, "Land Stone"}, {&Footsteps::waterLand, "Land Water"},
};

// Fills the step lists and landing clips named in the two tables and leaves other Footsteps fields
// as they are.
void setStepClips(Footsteps& f) {
  for (const StepList& l : kStepLists) {
    auto& list = f.*(l.list);
    // Clearing first makes the result the same however often this runs; without it a second call
    // would double each list.
    list.clear();
    // Numbering starts at 1, not 0: the ladder row with 2 variants yields "Footstep Ladder 1" and
    // "Footstep Ladder 2".
    for (int i = 1; i <= l.variants; ++i)
      list.push_back(eng::AudioClip::make(std::string(l.name) + " " + std::to_string(i), l.seconds));
  }
  for (const LandClip& c : kLandClips) f.*(c.clip) = eng::AudioClip::make(c.name, 0.3f);
}

// weaponSlot searches by this name, so it has to equal the name the slot's object was given when
// the slots were built: slot 0 is "Slot 0".
std::string slotName(int slot) { return "Slot " + std::to_string(slot); }

// The source is silent only until something plays on it, as it does not start by itself. A spatial
// blend of 0 makes the sound flat, with no fading by distance, which suits sounds heard by the
// player himself. Each call adds another source, so two calls on one object give it two that can
// play at once.
eng::AudioSource& silentSource(GameObject& o) {
  auto& s = o.addComponent<eng::AudioSource>();
  s.playOnAwake = false;
  s.spatialBlend = 0;
  return s;
}

// One HUD element under the canvas, kept by name for the player's wiring.
GameObject& widget(kit::SceneMaker& m, GameObject& canvas, const std::string& name, eng::Vec2 viewport,
                   bool active = true) {
  // The name has to be unique within the rig's SceneMaker, because kHudWiring and the later find
  // calls reach the widget through it.
  GameObject& o = m.make(name, &canvas, active);
  // Callers fetch this RectTransform again and use it without a check, so it must be added here
  // for every widget.
  o.addComponent<eng::RectTransform>().placeAtViewportPoint(viewport);
  return o;
}

// A label pinned at a viewport point: a left-side label grows rightwards from it, a right-side
// one leftwards, a central one both ways.
eng::Text& label(kit::SceneMaker& m, GameObject& canvas, const std::string& name, eng::Vec2 viewport, bool active) {
  GameObject& o = widget(m, canvas, name, viewport, active);
  // widget has just added the RectTransform, so this pointer is not null.
  auto& rt = *o.getComponent<eng::RectTransform>();
  auto& t = o.addComponent<eng::Text>();
  t.fontSize = 28;
  rt.sizeDelta = {420, 40};
  // The x coordinate alone picks the case: 0.02 is left, 0.98 is right and 0.5 is central. A
  // shadow lies 0.002 further right, at 0.022 or 0.982, and so falls in the same case as its label
  // and gets the same pivot and alignment.
  if (viewport.x < 0.3f) {
    rt.pivot = {0, 0.5f};
    t.alignment = eng::TextAnchor::MiddleLeft;
  } else if (viewport.x > 0.7f) {
    rt.pivot = {1, 0.5f};
    t.alignment = eng::TextAnchor::MiddleRight;
  } else {
    // A central label spreads 360 units to each side of its point, so it gets more width than the
    // 420 used at the edges. The pivot is left as it was.
    rt.sizeDelta = {720, 40};
    t.alignment = eng::TextAnchor::MiddleCenter;
  }
  return t;
}

// Chooses the component buildHud adds to a label. With None no component is added, and the label
// keeps the fixed text of its row.
enum class Meter { None, Health, Ammo, Hunger, Thirst };

// A HUD label and its drop shadow "<name>Shadow", in drawing order.
struct HudLabel {
  // This is also the key in kHudWiring, both as it stands and with "Shadow" added, so a rename
  // must be made in both tables.
  const char* name;
  eng::Vec2 at;
  eng::Vec2 shadowAt;
  bool active;      // the meters start hidden; the player shows the ones switched on
  Meter meter;      // the component that writes the label and its shadow
  bool darkShadow;  // the shadow is drawn in kShadowColor, and its meter writes in it
  const char* text = nullptr;
};

// Viewport y grows upwards, so the shadow falls to the right and down. On a 1920 by 1080 screen
// the shift is about 4 pixels across and 2 down.
constexpr eng::Vec2 shadowOf(eng::Vec2 at) { return {at.x + 0.002f, at.y - 0.002f}; }

// Rows with a meter leave out the last field, which is then null, and buildHud sets no text for
// them. The position is written twice because shadowOf needs it as an argument within the same
// row.
constexpr HudLabel kLabels[] = {
    // The meters at the bottom corners, the notices in the upper middle.
    {"healthUiObj", {0.02f, 0.045f}, shadowOf({0.02f, 0.045f}), true, Meter::Health, true},
    {"ammoUiObj", {0.98f, 0.045f}, shadowOf({0.98f, 0.045f}), true, Meter::Ammo, true},
    {"hungerUiObj", {0.02f, 0.62f}, shadowOf({0.02f, 0.62f}), false, Meter::Hunger, false},
    {"thirstUiObj", {0.02f, 0.57f}, shadowOf({0.02f, 0.57f}), false, Meter::Thirst, false},
    {"helpGuiObj", {0.5f, 0.66f}, shadowOf({0.5f, 0.66f}), false, Meter::None, true, "Tap Use to pick up"},
    {"waveUiObj", {0.5f, 0.72f}, shadowOf({0.5f, 0.72f}), false, Meter::None, true, "Wave"},
    {"warmupUiObj", {0.5f, 0.78f}, shadowOf({0.5f, 0.78f}), false, Meter::None, true, "Warm-up"},
};

// T needs a guiTextComponent pointer and a textColor. The meter sits on the same object as the
// text it writes, so the two live and are copied together.
template <class T>
void addMeter(eng::Text& text, bool darkShadow) {
  auto& m = text.gameObject().addComponent<T>();
  m.guiTextComponent = &text;
  // Copies the colour the text has now, so the shadow must be coloured before this call. Without
  // the copy the meter would write in its own default colour. Pass false to keep that default.
  if (darkShadow) m.textColor = text.color;
}

// The player's HUD fields, by the names of the widgets behind them.
constexpr kit::Wire<FPSPlayer> kHudWiring[] = {
    kit::field<&FPSPlayer::healthUiObj>("healthUiObj"),
    kit::field<&FPSPlayer::healthUiObjShadow>("healthUiObjShadow"),
    kit::field<&FPSPlayer::HealthText>("healthUiObj"),
    kit::field<&FPSPlayer::HealthText2>("healthUiObjShadow"),
    kit::field<&FPSPlayer::healthUiText>("healthUiObj"),
    kit::field<&FPSPlayer::ammoUiObj>("ammoUiObj"),
    kit::field<&FPSPlayer::ammoUiObjShadow>("ammoUiObjShadow"),
    kit::field<&FPSPlayer::hungerUiObj>("hungerUiObj"),
    kit::field<&FPSPlayer::hungerUiObjShadow>("hungerUiObjShadow"),
    kit::field<&FPSPlayer::HungerText>("hungerUiObj"),
    kit::field<&FPSPlayer::HungerText2>("hungerUiObjShadow"),
    kit::field<&FPSPlayer::HungerUIText>("hungerUiObj"),
    kit::field<&FPSPlayer::thirstUiObj>("thirstUiObj"),
    kit::field<&FPSPlayer::thirstUiObjShadow>("thirstUiObjShadow"),
    kit::field<&FPSPlayer::ThirstText>("thirstUiObj"),
    kit::field<&FPSPlayer::ThirstText2>("thirstUiObjShadow"),
    kit::field<&FPSPlayer::ThirstUIText>("thirstUiObj"),
    kit::field<&FPSPlayer::helpGuiObj>("helpGuiObj"),
    kit::field<&FPSPlayer::helpGuiObjShadow>("helpGuiObjShadow"),
    kit::field<&FPSPlayer::waveUiObj>("waveUiObj"),
    kit::field<&FPSPlayer::waveUiObjShadow>("waveUiObjShadow"),
    kit::field<&FPSPlayer::warmupUiObj>("warmupUiObj"),
    kit::field<&FPSPlayer::warmupUiObjShadow>("warmupUiObjShadow"),
    kit::field<&FPSPlayer::crosshairUiObj>("crosshairUiObj"),
    kit::field<&FPSPlayer::crosshairUiImage>("crosshairUiObj"),
    kit::field<&FPSPlayer::crosshairUiRect>("crosshairUiObj"),
    kit::field<&FPSPlayer::hitmarkerUiObj>("hitmarkerUiObj"),
    kit::field<&FPSPlayer::hitmarkerUiImage>("hitmarkerUiObj"),
    kit::field<&FPSPlayer::hitmarkerUiRect>("hitmarkerUiObj"),
    kit::field<&FPSPlayer::painFadeObj>("painFadeObj"),
    kit::field<&FPSPlayer::painFadeImage>("painFadeObj"),
    kit::field<&FPSPlayer::painFadeComponent>("painFadeObj"),
    kit::field<&FPSPlayer::damageMark>("DamageMark"),
    kit::field<&FPSPlayer::levelLoadFadeObj>("levelLoadFadeObj"),
    kit::field<&FPSPlayer::levelLoadFadeRef>("levelLoadFadeObj"),
    kit::field<&FPSPlayer::Autofiretrue>("Autofiretrue"),
    kit::field<&FPSPlayer::Autofirefalse>("Autofirefalse"),
};

// Puts the physical parts on the rig's root. The root's position is the capsule's centre, half the
// capsule's height above the floor.
void buildBody(GameObject& player) {
  player.setTag("Player");
  player.setLayer(layers::kPlayer);
  auto& body = player.addComponent<eng::Rigidbody>();
  // Keeps contacts and pushes from tipping the capsule over; turning is left to code rather than
  // to physics.
  body.freezeRotation = true;
  body.interpolation = eng::RigidbodyInterpolation::Interpolate;  // the view follows it smoothly
  auto& cap = player.addComponent<eng::CapsuleCollider>();
  cap.radius = kCapsuleRadius;
  cap.height = kCapsuleHeight;
  cap.material = std::make_shared<eng::PhysicMaterial>(
      eng::PhysicMaterial{1, 1, 0, eng::CombineMode::Maximum, eng::CombineMode::Average});
  // Its radius is below the capsule's 0.5 and neither collider is given a centre here, so the
  // sphere lies within the capsule.
  player.addComponent<eng::SphereCollider>().radius = 0.4f;
  // The two sources have identical settings, so order is all that tells them apart: the first is
  // for the voice and bullet-time sounds, the second for the hit marker. Swapping them or adding a
  // source before them changes which one is which.
  silentSource(player);  // pain, death and bullet-time sounds
  silentSource(player);  // the hit marker
}

// Builds the chain look object, "Main Camera", "weaponCameraObj", plus "leanObj" beside the main
// camera. createPlayerRig finds the weapon camera and the lean volume again by these names and
// needs both to exist. The weapon object is still empty at this point; only its address is used.
void buildView(eng::Engine& e, GameObject& player, GameObject& cameraObj, GameObject& weapons) {
  cameraObj.setLayer(layers::kPlayer);
  cameraObj.transform().setLocalPosition(kEyeOffset);
  cameraObj.addComponent<SmoothMouseLook>();
  cameraObj.addComponent<CamAndWeapAnims>();
  setStepClips(cameraObj.addComponent<Footsteps>());
  // This animator sits on the look object and the one with the camera's moves on its child, so a
  // move plays relative to wherever the look object is.
  cameraObj.addComponent<eng::Animator>().controller = bobAnimations();

  GameObject& mainCam = e.createObject("Main Camera", &cameraObj);
  mainCam.setTag("MainCamera");
  auto& cam = mainCam.addComponent<eng::Camera>();
  cam.fieldOfView = 75;
  // The main camera draws every layer except the player's, and the weapon camera below draws that
  // one alone. Between them a layer is drawn once, and the weapon never shows up twice.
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
  // A higher depth draws later, which puts the weapon on top of the world. A camera of its own
  // also gives the weapon its own field of view, 55 degrees against the main camera's 75.
  wc.depth = 1;
  wc.fieldOfView = 55;
  wc.cullingMask = layers::bit(layers::kPlayer);  // only the weapon, drawn over the main view

  // Marks where a leaning head is; it never pushes the body.
  GameObject& lean = e.createObject("leanObj", &cameraObj);
  lean.setLayer(layers::kPlayer);
  auto& leanCap = lean.addComponent<eng::CapsuleCollider>();
  leanCap.isTrigger = true;
  // Comes to 0.45, a little slimmer than the body's 0.5.
  leanCap.radius = kCapsuleRadius * 0.9f;
  leanCap.height = 1.5f;
  // Starts switched off, so it takes part in no overlap until some code enables it.
  leanCap.setEnabled(false);
}

// Builds the branch weapon object, pivot, bob object, slots. It is a sibling of the look object,
// not its child, so the weapon does not inherit the view's motion through the hierarchy.
void buildWeapons(eng::Engine& e, GameObject& player, GameObject& cameraObj, GameObject& weapons) {
  weapons.setLayer(layers::kPlayer);
  weapons.transform().setLocalPosition(kEyeOffset);
  auto& inventory = weapons.addComponent<PlayerWeapons>();
  inventory.playerObj = &player;
  inventory.cameraObj = &cameraObj;
  weapons.addComponent<GunSway>();
  weapons.addComponent<WeaponEffects>();
  // Two alike sources, told apart by their order alone, as on the body.
  silentSource(weapons);
  silentSource(weapons);

  GameObject& pivotObj = e.createObject(kPivotName, &weapons);
  auto& pivot = pivotObj.addComponent<WeaponPivot>();
  auto& pivotAnim = pivotObj.addComponent<eng::Animator>();
  pivotAnim.controller = pivotAnimations();
  pivot.PivotAnimatorComponent = &pivotAnim;
  // The pivot's first child holds the weapons; the turning point comes after it.
  GameObject& bob = e.createObject(names::WeaponPivotVBob, &pivotObj);
  weapon_content::buildWeaponSlots(e, bob, inventory);
  // createPlayerRig looks this object up by the name "pivot" to give Ironsights the same turning
  // point that WeaponPivot gets here.
  GameObject& turnPoint = e.createObject("pivot", &pivotObj);
  turnPoint.transform().setLocalPosition({0, -0.1f, 0.3f});
  pivot.pivot = &turnPoint;
}

// Makes the widgets first and wires them last, since the wiring finds them by name. Labels,
// crosshair and hit marker come before the full-screen overlays, so later siblings are painted
// over them.
void buildHud(eng::Engine& e, GameObject& player, FPSPlayer& vitals) {
  kit::SceneMaker m(e);
  GameObject& canvas = m.make("canvasObj", &player);
  canvas.addComponent<eng::Canvas>().sortingOrder = 2;
  vitals.canvasObj = &canvas;

  for (const HudLabel& l : kLabels) {
    eng::Text& t = label(m, canvas, l.name, l.at, l.active);
    // The wiring table expects exactly this derived name: "healthUiObj" gives "healthUiObjShadow".
    eng::Text& shadow = label(m, canvas, std::string(l.name) + "Shadow", l.shadowAt, l.active);
    if (l.text) t.text = shadow.text = l.text;
    // Must stay ahead of the switch, because addMeter reads the colour from the text.
    if (l.darkShadow) shadow.color = kShadowColor;
    // A meter is added twice, once for the label and once for its shadow, and each copy writes its
    // own text. The label's copy always gets false and so keeps the meter's default colour.
    switch (l.meter) {
      case Meter::None: break;
      case Meter::Health:
        addMeter<HealthText>(t, false);
        addMeter<HealthText>(shadow, l.darkShadow);
        break;
      case Meter::Ammo:
        addMeter<AmmoText>(t, false);
        addMeter<AmmoText>(shadow, l.darkShadow);
        break;
      case Meter::Hunger:
        addMeter<HungerText>(t, false);
        addMeter<HungerText>(shadow, l.darkShadow);
        break;
      case Meter::Thirst:
        addMeter<ThirstText>(t, false);
        addMeter<ThirstText>(shadow, l.darkShadow);
        break;
    }
  }

  GameObject& crosshair = widget(m, canvas, "crosshairUiObj", {0.5f, 0.5f});
  // Sized for a thumb-held phone: the reticle's ticks and the hit marker's strokes read at a glance.
  crosshair.getComponent<eng::RectTransform>()->sizeDelta = player_rig::kReticleSize;
  crosshair.addComponent<eng::Image>().color = eng::Color(0, 1, 0, 0.8f);
  GameObject& hitmarker = widget(m, canvas, "hitmarkerUiObj", {0.5f, 0.5f});
  hitmarker.getComponent<eng::RectTransform>()->sizeDelta = player_rig::kHitmarkerSize;
  // No sprite is set here for the hit marker or the crosshair; setClips puts the reticle sprites
  // into fields of FPSPlayer instead.
  hitmarker.addComponent<eng::Image>();

  // Full-screen overlays: the pain flash (its colour is the pain colour) and the level fade.
  struct Overlay {
    // The pain overlay already has its colour and is hidden by being inactive. The level fade is
    // active from the start but fully clear, so its component is present in an active object while
    // nothing is drawn.
    const char* name;
    bool active;
    eng::Color color;
  };
  const Overlay overlays[] = {{"painFadeObj", false, kPainColor}, {"levelLoadFadeObj", true, eng::Color::clear()}};
  for (const Overlay& o : overlays) {
    GameObject& g = widget(m, canvas, o.name, {0.5f, 0.5f}, o.active);
    // Anchors from corner to corner replace the single centre point that widget set, so the
    // overlay follows the canvas at any screen size.
    g.getComponent<eng::RectTransform>()->anchorMin = {0, 0};
    g.getComponent<eng::RectTransform>()->anchorMax = {1, 1};
    auto& image = g.addComponent<eng::Image>();
    image.color = o.color;
    // An image over the whole screen would otherwise take the taps meant for the controls
    // underneath.
    image.raycastTarget = false;
  }
  // The pain flash lines the screen's edges and leaves the middle of the view clear.
  m.find("painFadeObj")->getComponent<eng::Image>()->sprite = eng::sprites::kScreenEdges;
  m.find("painFadeObj")->addComponent<PainFade>();
  // The mark toward where a hit came from, drawn over the whole screen's edge.
  GameObject& mark = widget(m, canvas, "DamageMark", {0.5f, 0.5f});
  mark.getComponent<eng::RectTransform>()->anchorMin = {0, 0};
  mark.getComponent<eng::RectTransform>()->anchorMax = {1, 1};
  mark.addComponent<eng::DamageMark>();
  m.find("levelLoadFadeObj")->addComponent<LevelLoadFade>();

  // Auto fire: the control shown while it is off switches it on, and the other way round.
  struct Toggle {
    const char* name;
    const char* op;
  };
  // Both controls stand at the same point, one in place of the other. Both are made active here,
  // and the wired fields Autofiretrue and Autofirefalse give the player what it needs to show one
  // at a time.
  for (const Toggle& t : {Toggle{"Autofiretrue", ops::AutoFireBooltrue}, Toggle{"Autofirefalse", ops::AutoFireBoolfalse}}) {
    GameObject& b = widget(m, canvas, t.name, {0.73f, 0.49f});
    b.getComponent<eng::RectTransform>()->sizeDelta = {90, 90};
    b.addComponent<eng::Image>();
    // The click goes to the rig's root, which carries the player components, and not to the button
    // itself; the operation takes no argument.
    b.addComponent<eng::Button>().onClick.push_back(eng::UiBinding{&player, t.op, {}});
  }

  // Has to come after the last widget is made. One name may serve several fields: "healthUiObj"
  // fills healthUiObj, HealthText and healthUiText.
  kit::wire(m, vitals, kHudWiring, "player rig");
}

// Gives FPSPlayer its sounds, each made from a name and a length in seconds, and the reticle
// sprites it can show.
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
  p.aimingReticle = eng::sprites::kAimingReticle;
  p.hitmarkerReticle = eng::sprites::kHitmarkerReticle;
  p.pickupReticle = eng::sprites::kPickupReticle;
  p.swapReticle = eng::sprites::kSwapReticle;
  p.noPickupReticle = eng::sprites::kNoPickupReticle;
}

}  // namespace

// The references to components taken here are used to the end of the function, so adding further
// components must not move the earlier ones. The root is a template, so nothing in it runs until
// it is copied.
GameObject& createPlayerRig(eng::Engine& e) {
  GameObject& player = e.createTemplate(player_rig::kRootName);
  buildBody(player);
  auto& input = player.addComponent<InputControl>();
  auto& vitals = player.addComponent<FPSPlayer>();
  auto& walker = player.addComponent<FPSRigidBodyWalker>();
  auto& aim = player.addComponent<Ironsights>();
  player.addComponent<WorldRecenter>();
  player.addComponent<PlayerWeaponCarrier>();
  // Dragging, the player's rays, the walker and the camera share one mask, so they agree on what
  // counts as solid. Change it for one and the others no longer match.
  player.addComponent<DragRigidbody>().layersToDrag = layers::kPlayerClipMask;
  setClips(vitals);
  vitals.rayMask = layers::kPlayerClipMask;
  walker.clipMask = layers::kPlayerClipMask;

  // Both objects are made before either is filled, because buildView needs the weapon object's
  // address and buildWeapons needs the look object's.
  GameObject& cameraObj = e.createObject("CameraObj", &player);
  GameObject& weapons = e.createObject(names::FPSWeapons, &player);
  buildView(e, player, cameraObj, weapons);
  buildWeapons(e, player, cameraObj, weapons);
  buildHud(e, player, vitals);
  // The body model gets as many third-person slots as there are weapon slots.
  addPlayerBody(e, player, player_rig::kWeaponSlots);

  vitals.weaponObj = &weapons;
  // The path repeats the names given in buildView, and the result is used without a check, so this
  // has to follow buildView and change with it.
  vitals.weaponCameraObj = &cameraObj.transform().find("Main Camera/weaponCameraObj")->gameObject();
  input.FPSPlayerComponent = &vitals;
  walker.CameraObj = &cameraObj;
  walker.weaponObj = &weapons;
  walker.leanObj = &cameraObj.transform().find("leanObj")->gameObject();
  aim.playerObj = &player;
  aim.weaponObj = &weapons;
  aim.CameraObj = &cameraObj;
  aim.WeapCameraObj = vitals.weaponCameraObj;
  aim.sightsUpSnd = eng::AudioClip::make("SightsUp", 0.2f);
  aim.sightsDownSnd = eng::AudioClip::make("SightsDown", 0.2f);
  // The pivot component sits on a child of the weapon object, so buildWeapons must have run; the
  // next line relies on this result.
  aim.WeaponPivotComponent = weapons.getComponentInChildren<WeaponPivot>(true);
  aim.pivot = &aim.WeaponPivotComponent->transform().find("pivot")->gameObject();
  return player;
}

// Builds a fresh template for each call, copies it and drops it, so no template is left in the
// engine between calls.
GameObject* spawnPlayerRig(eng::Engine& e, eng::Vec3 position, eng::Quat rotation) {
  GameObject& rig = createPlayerRig(e);
  GameObject* player = e.instantiate(rig, position, rotation);
  // Runs before the copy is checked, so the template is removed even when copying failed. The copy
  // must therefore not depend on it.
  e.destroyNow(&rig);
  // Gives the copy the plain root name, whatever name instantiate left it with.
  if (player) player->setName(player_rig::kRootName);
  return player;
}

// Searches under the given rig, so it stops finding the weapon object once a started player has
// detached it; null then means "not under this rig".
GameObject* player_rig::weaponObject(GameObject& rig) {
  eng::Transform* t = rig.transform().find(names::FPSWeapons);
  return t ? &t->gameObject() : nullptr;
}

GameObject* player_rig::weaponSlot(GameObject& rig, int slot) {
  // Valid slots run from 0 to kWeaponSlots - 1; kWeaponSlots itself is already out of range.
  if (slot < 0 || slot >= kWeaponSlots) return nullptr;
  GameObject* weapons = weaponObject(rig);
  if (!weapons) return nullptr;
  // For slot 3 the path ends in "/Slot 3", below the pivot and the bob object. It mirrors the
  // nesting in buildWeapons, and a level added there must be added here as well.
  eng::Transform* t = weapons->transform().find(std::string(kPivotName) + "/" + names::WeaponPivotVBob + "/" + slotName(slot));
  return t ? &t->gameObject() : nullptr;
}
