/*
 * Turns the weapon catalogue into game objects: the first-person slots, the templates the object
 * pool copies, the impact effects and the props of a level. buildWeaponSlots walks the catalogue
 * and configures a WeaponBehavior for each row, while buildWeaponWorld registers marks, shells,
 * arrows and grenades under the pool indices those behaviours and WeaponEffects refer to. The two
 * halves meet through these indices, so a slot's index and the template registered under it have
 * to agree. WeaponEffects must already sit on the weapons object when buildWeaponWorld runs, or
 * the effects are built but not wired. The prop makers stand on their own, and placeMissionProps
 * lays out a set of them around a spawn point.
 */
#include "content/weapon_templates.h"

#include <memory>
#include <string>
#include <vector>

#include "content/weapon_models.h"
#include "core/mission_table.h"
#include "weapons/weapon_catalogue.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "weapons/ammo_pickup.h"
#include "weapons/apple_fall.h"
#include "weapons/arrow_object.h"
#include "weapons/breakable_object.h"
#include "weapons/explosive_object.h"
#include "weapons/fade_out_decals.h"
#include "weapons/grenade_object.h"
#include "weapons/hit_layers.h"
#include "weapons/mine_explosion.h"
#include "weapons/object_pool.h"
#include "weapons/player_weapons.h"
#include "weapons/shell_ejection.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"
#include "weapons/weapon_pickup.h"

namespace weapon_content {

namespace {

using eng::GameObject;
using eng::Vec3;
using namespace weapon_catalogue;
namespace hl = hit_layers;

// A null name gives a null clip, so a catalogue row without a sound leaves its field empty instead
// of making a nameless clip.
eng::ClipRef clip(const char* name, float length) { return name ? eng::AudioClip::make(name, length) : nullptr; }

// Adds a further source at every call, so an object can carry several. A spatial blend of 0 plays
// flat in the ears, 1 places the sound in the world at the object.
eng::AudioSource& quietSource(GameObject& o, float spatial = 0) {
  auto& s = o.addComponent<eng::AudioSource>();
  s.playOnAwake = false;
  s.spatialBlend = spatial;
  return s;
}

// The material takes the object's name, so the object has to be named first. Callers that want
// another look change sharedMaterial()->surface on the returned renderer, as the muzzle flash and
// the barrel do.
eng::Renderer& renderer(GameObject& o, eng::MeshKind mesh, Vec3 size, eng::Color color) {
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = mesh;
  r.size = size;
  r.setSharedMaterial(eng::Material::create(o.name(), color));
  return r;
}

// A one-shot burst emitter: particles only when emitted, in world space, so they stay where the
// impact was.
eng::ParticleSystem& burst(GameObject& o, float rate, float speed, float lifetime, int maxParticles) {
  // Size, gravity and looping get common values here and the system is returned by reference;
  // callers override what differs after the call, since a value set earlier would be overwritten.
  auto& ps = o.addComponent<eng::ParticleSystem>();
  ps.playOnAwake = false;
  ps.loop = false;
  ps.emission.rateOverTime = rate;
  ps.startSpeed = speed;
  ps.startLifetime = lifetime;
  ps.startSize = 0.05f;
  ps.maxParticles = maxParticles;
  ps.gravityModifier = 0.5f;
  ps.simulationSpace = eng::ParticleSimulationSpace::World;
  ps.shape.radius = 0.02f;  // from the point itself: sparks leave the hole, smoke the muzzle
  return ps;
}

// Built once, at the first call, and then shared: the animators of all slots point at the same
// const controller, so a change to a move here changes it for every weapon.
std::shared_ptr<const eng::AnimatorController> weaponAnimations() {
  static const auto controller = [] {
    eng::AnimatorControllerBuilder b("Weapon");
    struct Move {
      const char* trigger;
      const char* state;
      float length;
    };
    // Each trigger plays a short state that returns to idle; "Sprinting" holds until reversed.
    const Move moves[] = {
        {"Ready", "Ready", 0.5f},          {"Fire", "Fire", 0.12f},
        {"Reload", "Reload", 1.5f},        {"Neutral", "Neutral", 0.2f},
        {"MeleeSwingLeft", "SwingLeft", 0.4f}, {"MeleeSwingRight", "SwingRight", 0.4f},
        {"Melee", "Melee", 0.35f},         {"Pull", "Pull", 0.4f},
        {"Switch", "Switch", 0.3f},        {"SwitchReverse", "SwitchReverse", 0.3f},
        {"SprintBack", "SprintBack", 0.3f}, {"IdleForward", "IdleForward", 0.2f},
        {"SprintingReverse", "SprintingReverse", 0.25f},
    };
    // Triggers and states are declared before the transitions below, which refer to both by name.
    for (const Move& m : moves) b.trigger(m.trigger);
    b.trigger("Sprinting");
    b.state("Idle", 1).loop();
    b.state("Sprint", 0.8f).loop();
    for (const Move& m : moves) b.state(m.state, m.length);
    for (const Move& m : moves) {
      // Allowing a move to interrupt itself lets a fast weapon restart "Fire" before its 0.12 s
      // are over. Exit time 1 then means the state plays to its end before it falls back to idle.
      b.fromAnyState(m.state).onTrigger(m.trigger).canTransitionToSelf();
      b.transition(m.state, "Idle").exitTime(1);
    }
    // No self-transition here, so a repeated "Sprinting" trigger doesn't restart the loop, and no
    // exit to idle either: another trigger has to end it. "SprintingReverse" does so by playing
    // its 0.25 s and then returning to idle.
    b.fromAnyState("Sprint").onTrigger("Sprinting");
    return b.build();
  }();
  return controller;
}

// With a null parent the object becomes a root, and `local` is then its place in the world.
GameObject& node(eng::Engine& e, const std::string& name, GameObject* parent, Vec3 local = Vec3()) {
  GameObject& o = parent ? e.createObject(name, parent) : e.createObject(name);
  o.transform().setLocalPosition(local);
  return o;
}

// --- weapon slots ---------------------------------------------------------------------------------

// A pick-up shows its weapon lying on its side, not a box.
void pickupLook(eng::Engine& e, GameObject& pickup, const WeaponEntry* entry) {
  // A null entry counts as empty hands, so an unknown weapon still gets a visible box of the
  // collider's size.
  const weapon_models::Shape shape = entry ? weapon_models::shapeOf(*entry) : weapon_models::Shape::None;
  if (shape == weapon_models::Shape::None) {
    renderer(pickup, eng::MeshKind::Box, {0.25f, 0.25f, 0.8f}, eng::Color(0.2f, 0.2f, 0.2f));
    return;
  }
  // The model is a child so that the roll below tilts the look alone and leaves the pick-up's own
  // box collider as it is. The roll is about z, the axis the weapon points along, so the model
  // still lies along the collider's 0.8 m side. The layer is set before buildModel because the
  // parts take over their parent's layer.
  GameObject& model = node(e, "Model", &pickup);
  model.setLayer(pickup.layer());
  model.transform().setLocalRotation(eng::Quat::euler(0, 0, 90));
  weapon_models::buildModel(e, model, shape);
}

// A dropped weapon has a Rigidbody, so it falls and tumbles, unlike the pick-ups of
// makeWeaponPickup, which have none and stay where they are placed. The slot number ties the
// pick-up back to the row it was dropped from.
GameObject& dropTemplate(eng::Engine& e, const WeaponEntry& entry) {
  GameObject& t = e.createTemplate(std::string("Pickup ") + entry.name);
  t.setTag(surface_tags::Usable);
  t.setLayer(hl::kProps);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.mass = 2;
  t.addComponent<eng::BoxCollider>().size = {0.25f, 0.25f, 0.8f};
  pickupLook(e, t, &entry);
  auto& pickup = t.addComponent<WeaponPickup>();
  pickup.weaponNumber = entry.slot;
  pickup.pickupSound = clip("PickupWeapon", 0.4f);
  pickup.fullSound = clip("PickupFull", 0.3f);
  return t;
}

// Called for guns and shotguns alone. The flash hangs at the muzzle in slot space and carries the
// light and the smoke as well, so moving that one node moves all of them. Quad and light both
// start disabled, so nothing shows until a shot turns them on.
void muzzleParts(eng::Engine& e, GameObject& slot, WeaponBehavior& w, const WeaponEntry& entry) {
  GameObject& flash = node(e, "MuzzleFlash", &slot, {0, 0.05f, 0.55f});
  eng::Renderer& glow = renderer(flash, eng::MeshKind::Quad, {0.2f, 0.2f, 0.01f}, eng::Color(1, 0.9f, 0.6f, 0));
  glow.sharedMaterial()->surface = eng::SurfaceLook::Glow;
  glow.setEnabled(false);
  auto& light = flash.addComponent<eng::Light>();
  light.type = eng::LightType::Point;
  light.range = 6;
  light.color = eng::Color(1, 0.8f, 0.5f);
  light.setEnabled(false);
  w.muzzleFlash = &flash;
  w.muzzleLight = &light;
  GameObject& smoke = node(e, "MuzzleSmoke", &flash);
  auto& puff = burst(smoke, 2, 0.3f, 0.8f, 16);
  puff.startColor = eng::Color(0.75f, 0.75f, 0.72f, 0.35f);
  puff.startSize = 0.08f;
  w.muzzleSmokeParticles = &puff;
  // The second, lingering smoke is for guns with large magazines: a clip of 30 gets it, one of 29
  // doesn't, and a shotgun never does whatever its clip. The pointer stays at its default for the
  // others.
  if (entry.kind == Kind::Gun && entry.clip >= 30) {
    GameObject& barrel = node(e, "BarrelSmoke", &flash);
    auto& ps = burst(barrel, 6, 0.2f, 1.2f, 24);
    // burst() switches looping off; this emitter has to keep going, so it is switched on again.
    ps.loop = true;
    ps.startColor = eng::Color(0.7f, 0.7f, 0.68f, 0.25f);
    ps.startSize = 0.06f;
    w.barrelSmokeParticles = &ps;
  }
  // A row without shells gets no eject point and spawns none. Both position fields share one node.
  if (entry.shell != Shell::None) {
    GameObject& eject = node(e, "ShellEject", &slot, {0.06f, 0.06f, 0.15f});
    w.shellEjectPosition = &eject;
    w.shellEjectPositionTP = &eject;
    w.spawnShell = true;
    // Whatever is neither Rifle nor Pistol ends up as a shotgun shell, so a new shell kind needs a
    // branch of its own here and a template in buildWeaponWorld.
    w.shellRBPoolIndex = entry.shell == Shell::Rifle ? pool::RifleShell
                         : entry.shell == Shell::Pistol ? pool::PistolShell
                                                       : pool::ShotgunShell;
  }
}

// Flags are set here but not cleared, so this expects a freshly made WeaponBehavior. Full
// automatic is the state with no flag set; both selectable modes also set semiAuto, so the weapon
// starts in single fire.
void setFireMode(WeaponBehavior& w, Mode mode) {
  switch (mode) {
    case Mode::Auto: break;
    case Mode::Semi: w.semiAuto = true; break;
    case Mode::Burst: w.burstFire = true; break;
    case Mode::SemiOrAuto:
      w.fireModeSelectable = true;
      w.semiAuto = true;
      break;
    case Mode::SemiBurstAuto:
      w.fireModeSelectable = true;
      w.burstAndAuto = true;
      w.semiAuto = true;
      break;
  }
}

// Goes from the general to the special: first the row's numbers and the poses shared by all
// weapons, then the fire mode, the way of reloading and last the kind. The order counts, because a
// kind may override what was set before it. Fields a case doesn't mention keep the component's
// defaults.
void configure(WeaponBehavior& w, const WeaponEntry& entry) {
  w.haveWeapon = entry.owned;
  w.addsToTotalWeaps = entry.counted;
  w.droppable = entry.droppable;
  w.bulletMask = bulletMask();
  w.damage = entry.damage;
  w.fireRate = entry.fireRate;
  w.shotSpread = entry.spread;
  w.range = entry.range;
  w.projectileCount = entry.pellets;
  w.kickUp = entry.kickUp;
  w.kickSide = entry.kickSide;
  w.reloadTime = entry.reloadTime;
  w.PistolSprintAnim = entry.pistolPose;
  w.bulletsPerClip = entry.clip;
  // The clip starts full, apart from the reserve in `ammo`: a row with clip 30 and ammo 90 starts
  // with 120 rounds in all.
  w.bulletsLeft = entry.clip;
  w.ammo = entry.ammo;
  w.maxAmmo = entry.maxAmmo;
  w.zoomFOV = entry.zoomFov;
  w.zoomSensitivity = entry.zoomSensitivity;
  w.fireSnd = clip(entry.fireSound, entry.fireSoundLength);
  // The sound lasts as long as the reload itself. Rows with no reload time get 1 s, so the clip
  // never has a zero length.
  w.reloadSnd = clip(entry.reloadSound, entry.reloadTime > 0 ? entry.reloadTime : 1);
  w.noammoSnd = clip("DryFire", 0.15f);
  w.readySnd = clip("WeaponReady", 0.3f);
  w.meleeSnd = clip("OffhandSwing", 0.3f);
  // The same resting place that buildWeaponSlots gives the slot's transform; change the two
  // together, or the weapon starts away from its pose.
  w.unzoomXPosition = 0.18f;
  w.unzoomYPosition = -0.22f;
  w.unzoomZPosition = 0.45f;
  // Down the sights the weapon comes to the centre and closer; crouched it sits a little lower,
  // running it drops and swings aside.
  w.zoomXPosition = 0;
  w.zoomYPosition = -0.12f;
  w.zoomZPosition = 0.3f;
  w.backstabYPosition = -0.3f;
  w.backstabZPosition = 0.35f;
  w.crouchYPosition = -0.01f;
  w.crouchWalkYPosition = -0.015f;
  w.walkYPosition = -0.005f;
  w.sprintXPosition = 0.05f;
  w.sprintYPosition = -0.04f;
  w.sprintZPosition = 0.4f;
  w.strafeSideUnzoom = 0.2f;
  w.strafeSideZoom = 0.05f;
  w.strafeSideSprint = 0.3f;
  setFireMode(w, entry.mode);
  // The amount loaded per step tells the two ways apart: a magazine of 8 comes back in one step of
  // 8, a tube of 8 in eight steps of 1, closed by the pump sound.
  switch (entry.reload) {
    case Reload::Magazine: w.bulletsToReload = entry.clip; break;
    case Reload::RoundByRound:
      w.bulletsToReload = 1;
      w.reloadLastSnd = clip("PumpRack", 0.5f);
      w.tpUseShotgunAnims = true;
      break;
    case Reload::None: w.bulletsToReload = entry.clip; break;
  }
  switch (entry.kind) {
    case Kind::Unarmed:
      w.unarmed = true;
      w.doReload = false;
      w.nonReloadWeapon = true;
      w.cycleSelect = true;
      w.showAimingCrosshair = false;
      break;
    case Kind::Gun:
    case Kind::Shotgun:
      w.offhandMeleeAttack = true;
      // Just for weapons that are purely automatic; one that can be switched to automatic doesn't
      // get it.
      w.useRecoilIncrease = entry.mode == Mode::Auto;
      // Long bursts walk the view up and a little to the right.
      w.useViewClimb = entry.viewClimb;
      w.viewClimbRight = 0.05f;
      w.initialSilentShots = false;
      break;
    case Kind::Melee:
      w.meleeSwingDelay = entry.swingDelay;
      // The second delay runs 0.1 s behind the first: a swing delay of 0.2 s gives 0.3 s.
      w.tpMeleeSwingDelay = w.meleeSwingDelay + 0.1f;
      w.doReload = true;
      w.nonReloadWeapon = true;
      w.useTracers = false;
      // For a melee weapon the zoom input serves as the block, so both flags follow the same field
      // and a weapon that can't block can't zoom either.
      w.canZoom = entry.blocks;
      w.zoomIsBlock = entry.blocks;
      break;
    case Kind::Grenade:
      w.fireOnRelease = true;
      w.doReload = false;
      w.useTracers = false;
      w.useWeaponKick = false;
      w.pullProjectileForce = true;
      w.projectileForce = 4;  // 0.4 kg: 5 to 15 m/s by how long the pin was held
      // Speed is impulse over mass: 2 / 0.4 gives 5 m/s for the shortest hold and (2 + 4) / 0.4
      // gives 15 m/s for the longest. The mass is the one set in grenadeTemplate, so a heavier
      // body there shortens the throw unless the forces here grow with it.
      w.minimumProjForce = 2;
      w.maxHoldTime = 2;
      w.pullTime = 0.3f;
      w.releaseTime = 0.25f;
      w.readyTime = 0.4f;
      w.projRotUp = 0.5f;
      w.projRotSide = 0.5f;
      w.tpWeaponAnimType = 7;
      w.pullSnd = clip("PinPull", 0.3f);
      // Pool index and fuse come from the grenade table, the same one grenadeTemplate reads, so
      // the held grenade and the thrown one agree. A grenade slot missing from that table keeps
      // the default index and fuse.
      for (const GrenadeEntry& g : kGrenades)
        if (g.slot == entry.slot) {
          w.projectilePoolIndex = g.poolIndex;
          w.fuseTime = g.fuseTime;
        }
      break;
    case Kind::Bow:
      w.fireOnRelease = true;
      w.doReload = false;
      w.useTracers = false;
      w.pullProjectileForce = true;
      w.projectileForce = 2.5f;  // 50 g: 12 to 62 m/s by how long the string was held
      // As with grenades: 0.6 / 0.05 gives 12 m/s and (0.6 + 2.5) / 0.05 gives 62 m/s, with the
      // mass from arrowTemplate.
      w.minimumProjForce = 0.6f;
      w.maxHoldTime = 1.5f;
      w.pullTime = 0.4f;
      w.releaseTime = 0.2f;
      w.tpWeaponAnimType = 6;
      // The catalogue row picks the arrow. It has to be the index under which buildWeaponWorld
      // registers the arrow made from this bow's row, or the damage and the slot refilled belong
      // to another bow.
      w.projectilePoolIndex = entry.projectile;
      w.pullSnd = clip("BowPull", 0.5f);
      break;
  }
}

}  // namespace

// Leaves out the player, so a shot starting inside the shooter's own body isn't stopped there, and
// the spent shells lying about. Water is not taken out here, unlike in blastMask.
uint32_t bulletMask() {
  return eng::kDefaultRaycastLayers & ~(hl::bit(hl::kPlayer) | hl::bit(hl::kShells));
}

// The player's layer stays in, so a blast can reach whoever set it off. Shells and water are left
// out.
uint32_t blastMask() {
  return eng::kDefaultRaycastLayers & ~(hl::bit(hl::kShells) | hl::bit(hl::kWater));
}

void attachWeaponAnimator(GameObject& slot) { slot.addComponent<eng::Animator>().controller = weaponAnimations(); }

// Slots are made and listed in catalogue order, so an index into weaponOrder is also the index of
// the row. Both lists are cleared first, so that a second call doesn't append to the old entries.
void buildWeaponSlots(eng::Engine& e, GameObject& bob, PlayerWeapons& inventory) {
  inventory.weaponOrder.clear();
  inventory.grenadeOrder.clear();
  inventory.changesnd = clip("WeaponSwitch", 0.4f);
  inventory.backupWeapon = kBackupSlot;
  inventory.maxWeapons = kCarryLimit;
  GameObject* grenadeSlot = nullptr;
  for (const WeaponEntry& entry : kWeapons) {
    GameObject& slot = e.createObject("Slot " + std::to_string(entry.slot), &bob);
    // Inactive before the first component is added and still so at the end: building the slots
    // shows no weapon, selecting one is left to the inventory.
    slot.setActive(false);
    slot.transform().setLocalPosition({0.18f, -0.22f, 0.45f});
    auto& w = slot.addComponent<WeaponBehavior>();
    configure(w, entry);
    // The three sources are set up alike, so the order in which they are added is all that tells
    // them apart. Adding another one before them would shift their roles.
    quietSource(slot);  // fire, 2D
    quietSource(slot);  // reload, pull and ready sounds
    quietSource(slot);  // the second output of automatic fire
    attachWeaponAnimator(slot);
    if (entry.kind != Kind::Unarmed) {
      GameObject& mesh = node(e, "Mesh", &slot);
      // The weapon camera's layer: drawn over the view, never cut by a wall the player stands at.
      mesh.setLayer(hl::kPlayer);
      // The layer has to be on the parent by now, since buildModel copies it to the parts.
      weapon_models::buildModel(e, mesh, weapon_models::shapeOf(entry));
      w.meshObj = &mesh;
    }
    if (entry.kind == Kind::Gun || entry.kind == Kind::Shotgun) muzzleParts(e, slot, w, entry);
    // Cone and light both start switched off, so a weapon with a lamp comes up dark.
    if (entry.flashlight) {
      w.useLight = true;
      GameObject& cone = node(e, "LightCone", &slot, {0.05f, 0, 0.5f});
      renderer(cone, eng::MeshKind::Cylinder, {0.05f, 0.3f, 0.05f}, eng::Color(1, 1, 0.9f, 0.2f));
      cone.setActive(false);
      GameObject& spot = node(e, "Flashlight", &slot);
      auto& light = spot.addComponent<eng::Light>();
      light.type = eng::LightType::Spot;
      light.range = 30;
      light.spotAngle = 40;
      light.setEnabled(false);
      w.lightConeMesh = &cone;
      w.spot = &light;
      w.useZoomSwitch = false;
    }
    // Rows that can't be dropped get no template, and their weaponDropObj is left alone.
    if (entry.droppable) w.weaponDropObj = &dropTemplate(e, entry);
    inventory.weaponOrder.push_back(&slot);
    // Grenades stand in both lists, in the same relative order.
    if (entry.kind == Kind::Grenade) inventory.grenadeOrder.push_back(&slot);
    if (entry.slot == kFragGrenadeSlot) grenadeSlot = &slot;
  }
  // Done after the loop, when all the slots exist, since later children would otherwise still be
  // appended. This moves the slot among the children of `bob` alone; weaponOrder keeps the
  // catalogue order, so a child index and a weapon index need not match.
  if (grenadeSlot) grenadeSlot->transform().setSiblingIndex(kGrenadeChildIndex);
}

// --- the pool and the impact effects ----------------------------------------------------------

namespace {

// The root is an empty holder and the visible quad, with its fading component, is a child. Code
// that wants the renderer or the fade has to look below the pooled object, not on it.
GameObject& markTemplate(eng::Engine& e, const char* name, eng::Color color, Vec3 size) {
  GameObject& holder = e.createTemplate(name);
  holder.setActive(false);
  GameObject& mark = e.createObject("Mark", &holder);
  renderer(mark, eng::MeshKind::Quad, size, color).shadowCasting = eng::ShadowCasting::Off;
  mark.addComponent<FadeOutDecals>();
  return holder;
}

GameObject& shellTemplate(eng::Engine& e, const char* name, Vec3 size) {
  GameObject& t = e.createTemplate(name);
  t.setActive(false);
  t.setLayer(hl::kShells);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.mass = 0.02f;
  auto& col = t.addComponent<eng::CapsuleCollider>();
  // The collider is worked out from the drawn size, so the two can't drift apart. The rifle shell
  // of 0.012 by 0.05 m gets a radius of 0.006 and a height of 0.05 along z, which is direction 2.
  col.radius = size.x * 0.5f;
  col.height = size.z;
  col.direction = 2;
  renderer(t, eng::MeshKind::Capsule, size, eng::Color(0.8f, 0.6f, 0.2f));
  auto& shell = t.addComponent<ShellEjection>();
  shell.shellSounds = {clip("ShellClink1", 0.2f), clip("ShellClink2", 0.2f)};
  return t;
}

// An arrow of the bow `bow`: its damage and the slot its pick-up refills.
GameObject& arrowTemplate(eng::Engine& e, const char* name, const WeaponEntry& bow) {
  GameObject& t = e.createTemplate(name);
  t.setActive(false);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.mass = 0.05f;
  auto& box = t.addComponent<eng::BoxCollider>();
  // A trigger doesn't push against what it touches, so the collider can't knock the arrow or its
  // target about. Rays use bulletMask, so an arrow ignores the same layers as a bullet.
  box.isTrigger = true;
  auto& arrow = t.addComponent<ArrowObject>();
  arrow.damage = static_cast<float>(bow.damage);
  arrow.rayMask = bulletMask();
  arrow.scale = Vec3::one();
  arrow.initialColSize = {0.03f, 0.03f, 0.7f};
  // Taken from the arrow's own field so that the collider and the size the arrow remembers start
  // out equal.
  box.size = arrow.initialColSize;
  auto& ammo = t.addComponent<AmmoPickup>();
  ammo.weaponNumber = bow.slot;
  ammo.ammoToAdd = 1;
  ammo.pickupSound = clip("PickupArrow", 0.2f);
  ammo.fullSound = clip("PickupFull", 0.3f);
  // Off in the template, so an arrow in flight can't be collected; the component has to be enabled
  // before the arrow gives its one round back.
  ammo.setEnabled(false);
  GameObject& mesh = e.createObject("Mesh", &t);
  renderer(mesh, eng::MeshKind::Cylinder, {0.02f, 0.7f, 0.02f}, eng::Color(0.5f, 0.35f, 0.2f));
  return t;
}

// The collider's radius of 0.06 is half the drawn 0.12. The explosives layer stays in both
// bulletMask and blastMask, and with a single hit point the grenade has next to no resistance to
// either.
GameObject& grenadeTemplate(eng::Engine& e, const char* name, const GrenadeEntry& g) {
  GameObject& t = e.createTemplate(name);
  t.setActive(false);
  t.setLayer(hl::kExplosives);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.mass = 0.4f;
  t.addComponent<eng::SphereCollider>().radius = 0.06f;
  renderer(t, eng::MeshKind::Sphere, {0.12f, 0.12f, 0.12f}, eng::Color(0.25f, 0.3f, 0.2f));
  auto& audio = quietSource(t, 1);
  audio.clip = clip("Explosion", 1.8f);
  auto& boom = t.addComponent<ExplosiveObject>();
  boom.explosionDamage = g.explosionDamage;
  boom.radius = g.radius;
  boom.blastForce = g.blastForce;
  boom.blastMask = blastMask();
  boom.hitPoints = 1;
  boom.aSource = &audio;
  // Tells the explosion which pool entry this object belongs to, so the table's index must be the
  // one buildWeaponWorld registers this template under.
  boom.objectPoolIndex = g.poolIndex;
  t.addComponent<GrenadeObject>().fuseTimeAmt = g.fuseTime;
  return t;
}

// Sparks or chips flying off the surface in its colour, and a puff of its dust: big enough to
// read on a phone across a room, small enough never to hide who fired.
GameObject& impact(eng::Engine& e, GameObject& root, const char* name, eng::Color color, float speed) {
  GameObject& fx = e.createObject(name, &root);
  GameObject& sparks = e.createObject("Sparks", &fx);
  auto& chips = burst(sparks, 10, speed, 0.4f, 128);
  chips.startColor = color;
  chips.startSize = 0.06f;
  GameObject& dust = e.createObject("Dust", &fx);
  // Dust drifts at 0.3 of the chips' speed, so metal chips at 5 m/s come with dust at 1.5. It
  // takes the chips' colour but a fixed alpha of 0.5, whatever the colour passed in had.
  auto& puff = burst(dust, 4, speed * 0.3f, 0.9f, 64);
  puff.startColor = eng::Color(color.r, color.g, color.b, 0.5f);
  puff.startSize = 0.2f;
  return fx;
}

// A blast: a flash of fire and a cloud of smoke, a few metres across.
GameObject& blast(eng::Engine& e, GameObject& root) {
  GameObject& fx = e.createObject("explosion", &root);
  GameObject& fire = e.createObject("Fire", &fx);
  // Speed times lifetime gives the reach: fire 6 x 0.45 = 2.7 m and smoke 2 x 1.4 = 2.8 m, while
  // the sparks fly out to 12 x 0.5 = 6 m. Negative gravity lets fire and smoke rise; the sparks
  // keep burst()'s positive value and fall.
  auto& flame = burst(fire, 24, 6, 0.45f, 96);
  flame.startColor = eng::Color(1, 0.6f, 0.15f, 0.9f);
  flame.startSize = 0.7f;
  flame.gravityModifier = -0.1f;
  GameObject& sparks = e.createObject("Sparks", &fx);
  auto& hot = burst(sparks, 16, 12, 0.5f, 64);
  hot.startColor = eng::Color(1, 0.85f, 0.4f);
  hot.startSize = 0.08f;
  GameObject& smoke = e.createObject("Smoke", &fx);
  auto& cloud = burst(smoke, 12, 2, 1.4f, 48);
  cloud.startColor = eng::Color(0.25f, 0.24f, 0.22f, 0.55f);
  cloud.startSize = 1.2f;
  cloud.gravityModifier = -0.15f;
  return fx;
}

}  // namespace

// Returns the pool object in every case. `weapons` may be null or lack a WeaponEffects; pool and
// effects are then built all the same, with nobody pointing at the effects.
GameObject& buildWeaponWorld(eng::Engine& e, GameObject* weapons) {
  GameObject& poolObj = e.createObject("Object Pool");
  auto& pool = poolObj.addComponent<PelloObjectPool>();
  // Sized up front because the entries are written by index, not appended. An index without an
  // entry() call below keeps an empty record, so a new pool index needs its line here.
  pool.objRegistry.resize(pool::Count);
  // ignorePlayer is set for arrows and grenades, which leave from the player's own body and would
  // otherwise collide with it at once.
  auto entry = [&](int index, GameObject& t, int copies, bool ignorePlayer = false) {
    MultiDimensionalPool& p = pool.objRegistry[static_cast<std::size_t>(index)];
    p.templateObj = &t;
    p.poolSize = copies;
    p.ignorePlayerCollision = ignorePlayer;
  };
  const eng::Color soot(0.1f, 0.1f, 0.1f), wood(0.3f, 0.2f, 0.1f), glass(0.8f, 0.9f, 1.0f, 0.6f), stone(0.2f, 0.2f, 0.2f);
  // A bullet hole is a square of 8 cm, a blade cut a strip of 3 by 25 cm. The second variants
  // scale the hole so that two marks side by side don't look alike: 1.3 makes it 10.4 cm.
  const Vec3 hole(0.08f, 0.08f, 0.01f), cut(0.03f, 0.25f, 0.01f);
  entry(pool::DirtMark1, markTemplate(e, "DirtMark1", soot, hole), pool::kMarkCopies);
  entry(pool::DirtMark2, markTemplate(e, "DirtMark2", soot, hole * 1.3f), pool::kMarkCopies);
  entry(pool::MetalMark1, markTemplate(e, "MetalMark1", eng::Color(0.3f, 0.3f, 0.35f), hole), pool::kMarkCopies);
  entry(pool::MetalMark2, markTemplate(e, "MetalMark2", eng::Color(0.35f, 0.3f, 0.3f), hole * 0.8f), pool::kMarkCopies);
  entry(pool::WoodMark1, markTemplate(e, "WoodMark1", wood, hole), pool::kMarkCopies);
  entry(pool::WoodMark2, markTemplate(e, "WoodMark2", wood, hole * 1.2f), pool::kMarkCopies);
  entry(pool::GlassMark, markTemplate(e, "GlassMark", glass, hole * 2.0f), pool::kMarkCopies);
  entry(pool::StoneMark1, markTemplate(e, "StoneMark1", stone, hole), pool::kMarkCopies);
  entry(pool::StoneMark2, markTemplate(e, "StoneMark2", stone, hole * 1.4f), pool::kMarkCopies);
  // Blade marks get half the copies of bullet holes; the division is whole-number, so an odd count
  // rounds down.
  entry(pool::DirtBladeMark, markTemplate(e, "DirtBladeMark", soot, cut), pool::kMarkCopies / 2);
  entry(pool::MetalBladeMark, markTemplate(e, "MetalBladeMark", eng::Color(0.4f, 0.4f, 0.45f), cut), pool::kMarkCopies / 2);
  entry(pool::WoodBladeMark, markTemplate(e, "WoodBladeMark", wood, cut), pool::kMarkCopies / 2);
  entry(pool::RifleShell, shellTemplate(e, "RifleShell", {0.012f, 0.012f, 0.05f}), pool::kShellCopies);
  entry(pool::PistolShell, shellTemplate(e, "PistolShell", {0.01f, 0.01f, 0.025f}), pool::kShellCopies);
  entry(pool::ShotgunShell, shellTemplate(e, "ShotgunShell", {0.02f, 0.02f, 0.07f}), pool::kShellCopies / 2);
  // The table is indexed by slot number here, which holds as long as each bow's row stands at the
  // position of its slot.
  entry(pool::Arrow, arrowTemplate(e, "Arrow", kWeapons[kBowSlot]), pool::kArrowCopies, true);
  entry(pool::LongArrow, arrowTemplate(e, "LongArrow", kWeapons[kLongbowSlot]), pool::kArrowCopies, true);
  // The table row must carry the same pool index as the one named here: the template keeps the
  // row's index, and so does the slot that throws it.
  entry(pool::FragGrenade, grenadeTemplate(e, "FragGrenade", kGrenades[0]), pool::kGrenadeCopies, true);
  entry(pool::HeavyGrenade, grenadeTemplate(e, "HeavyGrenade", kGrenades[1]), pool::kGrenadeCopies, true);

  GameObject& effects = e.createObject("Impact Effects");
  WeaponEffects* fx = weapons ? weapons->getComponent<WeaponEffects>() : nullptr;
  GameObject& dirt = impact(e, effects, "dirtImpact", eng::Color(0.5f, 0.4f, 0.3f), 3);
  GameObject& metal = impact(e, effects, "metalImpact", eng::Color(1, 0.8f, 0.4f), 5);
  GameObject& woodFx = impact(e, effects, "woodImpact", eng::Color(0.6f, 0.45f, 0.25f), 3);
  GameObject& water = impact(e, effects, "waterImpact", eng::Color(0.7f, 0.8f, 1), 2);
  GameObject& glassFx = impact(e, effects, "glassImpact", glass, 4);
  GameObject& flesh = impact(e, effects, "fleshImpact", eng::Color(0.6f, 0, 0), 2);
  GameObject& stoneFx = impact(e, effects, "stoneImpact", eng::Color(0.6f, 0.6f, 0.6f), 4);
  GameObject& explosion = blast(e, effects);
  GameObject& tracers = e.createObject("playerTracerParticles", &effects);
  // Tracers start on the line of fire and draw as a warm streak along it.
  auto& tracerPs = burst(tracers, 1, 120, 0.15f, 32);
  // Without gravity and without an emitter shape the streak runs straight along its direction. At
  // 120 m/s for 0.15 s it covers 18 m.
  tracerPs.gravityModifier = 0;
  tracerPs.shape.enabled = false;
  tracerPs.startColor = eng::Color(1, 0.85f, 0.5f, 0.9f);
  tracerPs.startSize = 0.03f;
  GameObject& npcTracers = e.createObject("npcTracerParticles", &effects);
  auto& npcTracerPs = burst(npcTracers, 1, 90, 0.2f, 32);
  // Slower but longer lived than the player's tracers, with the same reach: 90 x 0.2 = 18 m.
  npcTracerPs.gravityModifier = 0;
  npcTracerPs.shape.enabled = false;
  npcTracerPs.startColor = eng::Color(1, 0.75f, 0.4f, 0.9f);
  npcTracerPs.startSize = 0.04f;
  GameObject& bubbles = e.createObject("bubbleParticles", &effects);
  auto& bubblePs = burst(bubbles, 6, 1, 1.5f, 64);
  // Negative gravity makes the bubbles rise.
  bubblePs.gravityModifier = -0.2f;
  // Without the component there is nothing to wire, but the pool is complete and can be used.
  if (!fx) return poolObj;

  fx->dirtImpact = &dirt;
  fx->metalImpact = &metal;
  fx->woodImpact = &woodFx;
  fx->waterImpact = &water;
  fx->glassImpact = &glassFx;
  fx->fleshImpact = &flesh;
  fx->stoneImpact = &stoneFx;
  fx->explosion = &explosion;
  fx->playerTracerParticles = &tracerPs;
  fx->npcTracerParticles = &npcTracerPs;
  fx->bubbleParticles = &bubblePs;
  // These lists hold pool indices, not objects, so each number must have been registered above.
  // Blade marks are given for dirt, metal and wood, not for glass or stone.
  fx->dirtMarksID = {pool::DirtMark1, pool::DirtMark2};
  fx->metalMarksID = {pool::MetalMark1, pool::MetalMark2};
  fx->woodMarksID = {pool::WoodMark1, pool::WoodMark2};
  fx->glassMarksID = {pool::GlassMark};
  fx->stoneMarksID = {pool::StoneMark1, pool::StoneMark2};
  fx->dirtMarksMeleeID = {pool::DirtBladeMark};
  fx->metalMarksMeleeID = {pool::MetalBladeMark};
  fx->woodMarksMeleeID = {pool::WoodBladeMark};
  // Makes a pair of clips of 0.3 s each, so that repeated hits on one surface can vary.
  auto two = [](const char* a, const char* b) { return std::vector<eng::ClipRef>{clip(a, 0.3f), clip(b, 0.3f)}; };
  fx->defaultImpactSounds = two("ImpactDirt1", "ImpactDirt2");
  fx->metalImpactSounds = two("ImpactMetal1", "ImpactMetal2");
  fx->woodImpactSounds = two("ImpactWood1", "ImpactWood2");
  fx->waterImpactSounds = two("ImpactWater1", "ImpactWater2");
  fx->glassImpactSounds = two("ImpactGlass1", "ImpactGlass2");
  fx->fleshImpactSounds = two("ImpactFlesh1", "ImpactFlesh2");
  fx->stoneImpactSounds = two("ImpactStone1", "ImpactStone2");
  fx->defaultImpactSoundsMelee = two("BladeDirt1", "BladeDirt2");
  fx->metalImpactSoundsMelee = two("BladeMetal1", "BladeMetal2");
  fx->woodImpactSoundsMelee = two("BladeWood1", "BladeWood2");
  fx->fleshImpactSoundsMelee = two("BladeFlesh1", "BladeFlesh2");
  fx->stoneImpactSoundsMelee = two("BladeStone1", "BladeStone2");
  return poolObj;
}

// --- props ------------------------------------------------------------------------------------

namespace {
// The position is set in world space even when there is a parent, unlike in node(), so callers
// pass world points and a moved parent doesn't shift the prop at creation.
GameObject& prop(eng::Engine& e, const char* name, Vec3 centre, GameObject* parent, const char* tag, int layer) {
  GameObject& o = parent ? e.createObject(name, parent) : e.createObject(name);
  o.transform().setPosition(centre);
  o.setTag(tag);
  o.setLayer(layer);
  return o;
}
}  // namespace

// `base` is the point on the floor, and the lift of 0.6 is half the height of 1.2, so the barrel
// stands on it. Damage, radius and hit points are left at the component's defaults.
GameObject& makeBarrel(eng::Engine& e, Vec3 base, GameObject* parent) {
  GameObject& b = prop(e, "Barrel", base + Vec3(0, 0.6f, 0), parent, surface_tags::Metal, hl::kExplosives);
  auto& cap = b.addComponent<eng::CapsuleCollider>();
  cap.radius = 0.4f;
  cap.height = 1.2f;
  renderer(b, eng::MeshKind::Cylinder, {0.8f, 1.2f, 0.8f}, eng::Color(0.7f, 0.1f, 0.05f)).sharedMaterial()->surface =
      eng::SurfaceLook::Metal;
  auto& audio = quietSource(b, 1);
  audio.clip = clip("Explosion", 1.8f);
  auto& boom = b.addComponent<ExplosiveObject>();
  boom.blastMask = blastMask();
  boom.aSource = &audio;
  return b;
}

GameObject& makeMine(eng::Engine& e, Vec3 base, GameObject* parent) {
  GameObject& m = prop(e, "Mine", base + Vec3(0, 0.3f, 0), parent, surface_tags::Metal, hl::kProps);
  m.addComponent<eng::BoxCollider>().size = {0.35f, 0.08f, 0.35f};
  renderer(m, eng::MeshKind::Cylinder, {0.35f, 0.08f, 0.35f}, eng::Color(0.2f, 0.25f, 0.15f));
  quietSource(m, 1);
  auto& mine = m.addComponent<MineExplosion>();
  mine.explosionFX = clip("Explosion", 1.8f);
  mine.beepFx = clip("MineBeep", 0.2f);
  mine.blastMask = blastMask();
  mine.initPosMask = hl::bit(hl::kProps);
  GameObject& sphere = e.createObject("Trigger", &m);
  // The sphere stays out of shots and sight lines; bodies still set it off.
  sphere.setLayer(hl::kIgnoreRaycast);
  auto& s = sphere.addComponent<eng::SphereCollider>();
  s.isTrigger = true;
  s.radius = 1.2f;
  // The child carries the same component as the body, and this flag alone marks it as the sensor.
  // It gets no sounds or masks of its own.
  auto& trigger = sphere.addComponent<MineExplosion>();
  trigger.isRadiusCollider = true;
  return m;
}

// A cube of 1 m raised by half its height, so it rests on `base`.
GameObject& makeCrate(eng::Engine& e, Vec3 base, GameObject* parent) {
  GameObject& c = prop(e, "Crate", base + Vec3(0, 0.5f, 0), parent, surface_tags::Wood, hl::kProps);
  c.addComponent<eng::BoxCollider>().size = Vec3::one();
  renderer(c, eng::MeshKind::Box, Vec3::one(), eng::Color(0.55f, 0.4f, 0.2f));
  quietSource(c, 1).clip = clip("CrateBreak", 0.8f);
  GameObject& splinters = e.createObject("Splinters", &c);
  auto& b = c.addComponent<BreakableObject>();
  b.hitPoints = 150;
  b.breakParticles = &burst(splinters, 30, 3, 1.2f, 64);
  return c;
}

// Two metres square and raised by one, so the lower edge meets `base`. It takes 20 points to
// break, against 150 for the crate, and lies on the breakables' layer instead of the props'.
GameObject& makeGlassPane(eng::Engine& e, Vec3 base, GameObject* parent) {
  GameObject& g = prop(e, "Glass Pane", base + Vec3(0, 1, 0), parent, surface_tags::Glass, hl::kBreakables);
  g.addComponent<eng::BoxCollider>().size = {2, 2, 0.05f};
  renderer(g, eng::MeshKind::Box, {2, 2, 0.05f}, eng::Color(0.8f, 0.9f, 1, 0.3f));
  quietSource(g, 1).clip = clip("GlassBreak", 1.0f);
  GameObject& shards = e.createObject("Shards", &g);
  auto& b = g.addComponent<BreakableObject>();
  b.hitPoints = 20;
  b.breakParticles = &burst(shards, 40, 2, 1.0f, 64);
  return g;
}

// `at` is the fruit's centre, not a floor point. With gravity off the body hangs in the air with
// nothing holding it, until gravity is turned on.
GameObject& makeHangingFruit(eng::Engine& e, Vec3 at, GameObject* parent) {
  GameObject& a = prop(e, "Hanging Fruit", at, parent, surface_tags::Untagged, hl::kProps);
  auto& body = a.addComponent<eng::Rigidbody>();
  body.useGravity = false;
  body.mass = 0.2f;
  a.addComponent<eng::SphereCollider>().radius = 0.08f;
  renderer(a, eng::MeshKind::Sphere, {0.16f, 0.16f, 0.16f}, eng::Color(0.8f, 0.1f, 0.1f));
  quietSource(a, 1).clip = clip("FruitSnap", 0.3f);
  a.addComponent<AppleFall>();
  return a;
}

GameObject& makeTargetDummy(eng::Engine& e, Vec3 base, GameObject* parent) {
  GameObject& d = prop(e, "Target Dummy", base + Vec3(0, 1, 0), parent, surface_tags::Wood, hl::kProps);
  d.addComponent<eng::BoxCollider>().size = {1, 2, 0.2f};
  renderer(d, eng::MeshKind::Box, {1, 2, 0.2f}, eng::Color(0.7f, 0.55f, 0.3f));
  // Takes every hit, so the hit marker shows, and never breaks.
  d.addComponent<BreakableObject>().hitPoints = 1e9f;
  return d;
}

// A slot the catalogue doesn't know still gives an object, called "Weapon" and drawn as a box,
// with the number passed on unchanged. The lift of 0.15 against half a box of 0.125 leaves 2.5 cm
// of air, so the collider doesn't cut into the floor.
GameObject& makeWeaponPickup(eng::Engine& e, int slot, Vec3 base, GameObject* parent) {
  const WeaponEntry* entry = find(slot);
  GameObject& p = prop(e, entry ? entry->name : "Weapon", base + Vec3(0, 0.15f, 0), parent, surface_tags::Usable,
                       hl::kProps);
  p.addComponent<eng::BoxCollider>().size = {0.25f, 0.25f, 0.8f};
  pickupLook(e, p, entry);
  auto& pickup = p.addComponent<WeaponPickup>();
  pickup.weaponNumber = slot;
  pickup.pickupSound = clip("PickupWeapon", 0.4f);
  pickup.fullSound = clip("PickupFull", 0.3f);
  return p;
}

// Tags already given are kept, so the special parts go first and the whole last: tag a metal
// stair, then the level as dirt, and the stair stays metal. A second call with another tag doesn't
// change what the first one tagged.
void tagSurfaces(GameObject& root, const char* tag) {
  std::vector<eng::Collider*> cols;
  root.getComponentsInChildren(cols, true);
  for (eng::Collider* c : cols)
    if (c->gameObject().compareTag(surface_tags::Untagged)) c->gameObject().setTag(tag);
}

// The pick-up a mission's row names lies in a slot of the arsenal.
static_assert([] {
  // Checked while compiling, so a bad row stops the build instead of laying down a nameless box.
  // Slots run from 0 to kSlots - 1; a value equal to kSlots fails.
  for (const mission_table::Mission& m : mission_table::kMissions)
    if (m.pickupSlot < 0 || m.pickupSlot >= weapon_catalogue::kSlots) return false;
  return true;
}(), "every mission's pick-up weapon is a slot of the weapon catalogue");

// The offsets are along the world's axes, so "ahead" means +z whichever way the player faces. With
// a spawn at height 1 the floor is at 0 and the dummy's centre ends up at 1. A mission number
// without a row gets all the props but no weapon.
void placeMissionProps(eng::Engine& e, GameObject& level, Vec3 spawn, int mission) {
  // The spawn point is where the body's centre stands; props stand on its floor.
  const Vec3 floor = spawn - Vec3(0, 1, 0);
  // Straight ahead, beyond a few seconds' walk.
  makeTargetDummy(e, floor + Vec3(0, 0, 13), &level);
  // The two barrels' centres are about 1.26 m apart, which with a radius of 0.4 each leaves a gap
  // of nearly half a metre.
  makeBarrel(e, floor + Vec3(-7, 0, 11), &level);
  makeBarrel(e, floor + Vec3(-8.2f, 0, 11.4f), &level);
  makeCrate(e, floor + Vec3(5, 0, 7), &level);
  makeGlassPane(e, floor + Vec3(-3, 0, 13), &level);
  // Three metres to the side, so with a trigger radius of 1.2 the straight line from the spawn to
  // the dummy stays 1.8 m outside the sphere.
  makeMine(e, floor + Vec3(3, 0, 15), &level);
  // The weapon the mission's row names, one the player has yet to own.
  if (const mission_table::Mission* row = mission_table::find(mission))
    makeWeaponPickup(e, row->pickupSlot, floor + Vec3(-2, 0, 3), &level);
}

}  // namespace weapon_content
