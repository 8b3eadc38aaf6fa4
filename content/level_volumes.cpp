/*
 * Fills a level with trigger volumes, kinematic decks, loose crates and a weapon spawner, all
 * placed at the world positions given as constants in the header. Small helpers make the bare
 * object of each kind and return it, and addLevelVolumes then adds the gameplay component and its
 * settings. Objects that point at one another are made in order, so the target exists when its
 * pointer is stored: the edge volume before its re-arm trigger, the rifle template before its
 * spawner. The underwater look is the one optional part and comes last.
 */
#include "content/level_volumes.h"

#include <memory>
#include <string>

#include "content/kit.h"
#include "core/layers.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/level_volumes.h"
#include "player/moving_elevator.h"
#include "player/moving_platform.h"
#include "player/water_zone.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_pickup.h"

namespace level_volumes_content {

namespace {

using eng::GameObject;
using eng::Vec3;

// Being a trigger, the box reports overlaps without blocking a body. It gets no renderer, so a
// volume that should be seen needs one from the caller, as the damage zone does. The size is the
// full extent, not half of it.
GameObject& volume(eng::Engine& e, GameObject& parent, const std::string& name, Vec3 centre, Vec3 size) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setPosition(centre);
  o.setLayer(layers::kIgnoreRaycast);
  auto& box = o.addComponent<eng::BoxCollider>();
  box.size = size;
  box.isTrigger = true;
  return o;
}

// A moving deck: a kinematic body the walker rides.
GameObject& deck(eng::Engine& e, GameObject& parent, const std::string& name, Vec3 centre, Vec3 size,
                 const std::shared_ptr<eng::Material>& look) {
  GameObject& o = kit::solidBox(e, &parent, name, centre, size, look);
  auto& body = o.addComponent<eng::Rigidbody>();
  // Kinematic and without gravity, the deck is not pushed by contacts or by a rider's weight; its
  // motion comes from the component the caller adds.
  body.isKinematic = true;
  body.useGravity = false;
  return o;
}

// Collider and renderer share the half-unit size, so what is seen is what is hit. The header's y
// of 0.25 is half that height, which rests a crate on a floor at y = 0.
GameObject& looseBox(eng::Engine& e, GameObject& parent, const std::string& name, Vec3 at, float mass) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setPosition(at);
  o.setTag("Usable");
  o.addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  o.addComponent<eng::Rigidbody>().mass = mass;
  auto& r = o.addComponent<eng::Renderer>();
  r.size = {0.5f, 0.5f, 0.5f};
  r.setSharedMaterial(eng::Material::create("Crate", eng::Color(0.6f, 0.45f, 0.25f), eng::SurfaceLook::Wood));
  return o;
}

// Does nothing to a pool without a WaterZone. A pool that has one must also have a collider,
// because its bounds give the height of the surface.
void underwaterLook(eng::Engine& e, GameObject& pool, GameObject& level) {
  auto* water = pool.getComponent<WaterZone>();
  if (!water) return;
  water->underwaterSound = eng::AudioClip::make("Underwater", 4);
  water->waterSplashSound = eng::AudioClip::make("WaterSplash", 0.8f);
  water->underwaterFogEnabled = true;
  water->underwaterFogMode = eng::FogMode::Exponential;
  water->underwaterFogColor = eng::Color(0.1f, 0.3f, 0.4f, 1);
  water->underwaterFogDensity = 0.12f;
  water->underwaterLightEnabled = true;
  water->underwaterLightColor = eng::Color(0.1f, 0.25f, 0.3f, 1);
  water->changeSunlightColor = true;
  water->underwaterSunightColor = eng::Color(0.2f, 0.35f, 0.45f, 1);
  // The surface is the top of the collider's world bounds, not the pool's own position, so the
  // planes follow the depth of the pool.
  const float surface = pool.getComponent<eng::Collider>()->bounds().max().y;
  const Vec3 centre = pool.transform().position();
  // Each name serves three times: for the object, for its material and to choose which WaterZone
  // field receives the plane. Both planes lie at the same height over the pool's centre.
  for (const char* name : {"waterPlane", "waterPlaneTop"}) {
    GameObject& plane = e.createObject(name, &level);
    plane.transform().setPosition({centre.x, surface, centre.z});
    auto& r = plane.addComponent<eng::Renderer>();
    r.mesh = eng::MeshKind::Plane;
    r.setSharedMaterial(eng::Material::create(name, eng::Color(0.2f, 0.4f, 0.8f, 0.5f), eng::SurfaceLook::Water));
    (std::string(name) == "waterPlane" ? water->waterPlane : water->waterPlaneTop) = &plane;
  }
}

}  // namespace

void addLevelVolumes(eng::Engine& e, GameObject& level, GameObject* pool) {
  const auto steel = eng::Material::create("Steel", eng::Color(0.45f, 0.5f, 0.55f), eng::SurfaceLook::Metal);
  const auto danger = eng::Material::create("Danger", eng::Color(0.8f, 0.1f, 0.1f, 0.4f));

  // Two units high around y = 1, both hazard volumes reach from y = 0 to 2. In x they span 23.5 to
  // 26.5 and 30.5 to 33.5, which leaves four units to walk between them.
  GameObject& hurt = volume(e, level, "Damage Zone", kDamageZoneCentre, {3, 2, 3});
  hurt.addComponent<DamageZone>();
  hurt.addComponent<eng::Renderer>().setSharedMaterial(danger);
  volume(e, level, "Instant Death", kDeathVolumeCentre, {3, 2, 3}).addComponent<InstantDeathCollider>();

  // The lift starts at its top and runs down to the floor and back; under its deck a volume
  // crushes whoever it comes down on.
  GameObject& lift = deck(e, level, "Lift", kLiftTop, {3, 0.5f, 3}, steel);
  auto& elevator = lift.addComponent<MovingElevator>();
  // Only y differs from the start, so the lift runs straight up and down. From 3.25 to 0.25 is 3
  // units, 150 steps at 0.02, and at the bottom the underside of the half-unit deck is at y = 0.
  elevator.pointB = {kLiftTop.x, kLiftBottomY, kLiftTop.z};
  elevator.speed = kLiftSpeed;
  GameObject& crush = e.createObject("Crush Volume", &lift);
  // As a child of the lift the volume travels with it. It spans -0.9 to -0.3 in local y, just
  // below the deck's underside at -0.25, so riders on top stay out of it.
  crush.transform().setLocalPosition({0, -0.6f, 0});
  crush.setLayer(layers::kIgnoreRaycast);
  auto& crushBox = crush.addComponent<eng::BoxCollider>();
  // Narrower than the deck by 0.2 on each side, so standing right beside the lift does not count
  // as being under it.
  crushBox.size = {2.6f, 0.6f, 2.6f};
  crushBox.isTrigger = true;
  crush.addComponent<ElevatorCrushCollider>().squishSnd = eng::AudioClip::make("Squish", 0.6f);

  GameObject& slide = deck(e, level, "Moving Platform", kPlatformStart, {3, 0.5f, 3}, steel);
  auto& platform = slide.addComponent<MovingPlatform>();
  // Both ends share the start's x and y, so the deck slides along z only. It starts at z = 20,
  // inside the run from 19 to 27 and not at an end.
  platform.pointA = {kPlatformStart.x, kPlatformStart.y, kPlatformNearZ};
  platform.pointB = {kPlatformStart.x, kPlatformStart.y, kPlatformFarZ};
  platform.speed = kPlatformSpeed;

  // The ladder: a wall with the climbing volume in front of it, and a landing on top.
  kit::solidBox(e, &level, "Ladder Wall", kLadderFoot + Vec3(0, kLadderTop / 2, 1.25f), {3, kLadderTop, 1.5f}, steel);
  // The volume reaches from the floor to y = 7, one unit above the landing at 6, so a climber is
  // still inside it when stepping over the top. In z it ends at 24.5, exactly at the wall's face.
  volume(e, level, "Ladder", kLadderFoot + Vec3(0, kLadderTop / 2 + 0.5f, 0.1f), {2, kLadderTop + 1, 0.8f})
      .addComponent<LadderVolume>();

  // The edge: a ledge with the climbing volume along its top front, and the trigger that re-arms
  // the volume a few steps before it.
  kit::solidBox(e, &level, "Climb Ledge", kEdgeFoot + Vec3(0, kEdgeHeight / 2, 2), {4, kEdgeHeight, 4}, steel);
  // Spans y 1.2 to 2.4, across the ledge's top at 2, and z 23.3 to 24.1, just past the ledge's
  // face at 24.
  GameObject& edge = volume(e, level, "Edge Climb", kEdgeFoot + Vec3(0, kEdgeHeight - 0.2f, -0.3f), {3, 1.2f, 0.8f});
  edge.addComponent<EdgeClimbTrigger>();
  volume(e, level, "Edge Climb Rearm", kEdgeFoot + Vec3(0, 1, -4), {4, 2, 1})
      .addComponent<EdgeClimbTriggerActivate>()
      .triggerToActivate = edge.getComponent<eng::BoxCollider>();

  // A rifle that comes back half a minute after it was taken.
  GameObject& rifle = e.createTemplate("Spawned Rifle");
  rifle.setTag("Usable");
  rifle.addComponent<eng::BoxCollider>().size = {0.25f, 0.25f, 0.8f};
  rifle.addComponent<eng::Rigidbody>().mass = 2;
  rifle.addComponent<WeaponPickup>().weaponNumber = weapon_catalogue::kFirstRunSlot;
  GameObject& spawner = e.createObject("Weapon Spawn", &level);
  spawner.transform().setPosition(kWeaponSpawnAt);
  // No delay is set here, so the time until the rifle returns is WeaponSpawn's own default.
  spawner.addComponent<WeaponSpawn>().gunPrefab = &rifle;

  // The two crates differ in mass and position alone, so a difference in how they carry or fly
  // comes from the mass.
  looseBox(e, level, "Light Crate", kLightBoxAt, 0.5f);
  looseBox(e, level, "Heavy Crate", kHeavyBoxAt, 2);

  if (pool) underwaterLook(e, *pool, level);
}

}  // namespace level_volumes_content
