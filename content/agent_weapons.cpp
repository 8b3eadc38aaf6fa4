/*
 * Turns a GunTuning into the templates a soldier fires and into the settings of his gun script.
 * The tuning comes first, from a mission's row or from the companion and bot constants.
 * makeArmoury then builds the effects, bullet, blast and grenade, where later templates hold
 * references to earlier ones, and armGun copies the result onto a gun. The explosive barrel stands
 * apart: it needs only a blast template from its caller.
 */
#include "content/agent_weapons.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "characters/squad/bullet_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"

namespace agent_weapons {

namespace {

using eng::GameObject;
using eng::Vec3;
using weapon_models::Shape;

// Thrown grenades fly on the layer that meets neither bodies nor the player: they bounce off the
// level and roll to the feet of whoever they were thrown at.
constexpr int kGrenadeLayer = layers::kLayer8;
// Sets both the blast and the grenade's warning distance, which adds 2 to it: 4.5 + 2 = 6.5.
constexpr float kGrenadeRadius = 4.5f;
constexpr float kBulletPush = 0.5f;

// The story enemies' guns, one per kind that a mission's row names, weakest first: their rhythm.
// The damage, spread and grenade odds come from the mission's row (its difficulty).
struct StoryEnemyGun {
  mission_table::EnemyGun kind;
  GunTuning gun;
};
// storyEnemyTuning picks a row by position and fills in damage, spread, grenade odds and reaction
// time, which is why they are absent here. For the first row a volley is 2 to 4 rounds, as the
// upper bound of 5 is never drawn, and the pause after it lasts 2.0 to 3.5 seconds.
constexpr StoryEnemyGun kStoryEnemyGuns[] = {
    {.kind = mission_table::EnemyGun::Recruit,
     .gun = {.model = Shape::Smg, .rateOfFire = 1.5f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 5,
             .minPauseTime = 2.0f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 24, .grenadeDamage = 10}},
    {.kind = mission_table::EnemyGun::Trained,
     .gun = {.model = Shape::Rifle, .rateOfFire = 1.5f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 5,
             .minPauseTime = 2.0f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 30, .grenadeDamage = 11}},
    {.kind = mission_table::EnemyGun::Regular,
     .gun = {.model = Shape::Rifle, .rateOfFire = 1.5f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 5,
             .minPauseTime = 1.9f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 30, .grenadeDamage = 12}},
    {.kind = mission_table::EnemyGun::Seasoned,
     .gun = {.model = Shape::Shotgun, .rateOfFire = 1.5f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 6,
             .minPauseTime = 1.9f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 40, .grenadeDamage = 13}},
    {.kind = mission_table::EnemyGun::Veteran,
     .gun = {.model = Shape::Lmg, .rateOfFire = 1.6f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 6,
             .minPauseTime = 1.9f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 45, .grenadeDamage = 14}},
    {.kind = mission_table::EnemyGun::Elite,
     .gun = {.model = Shape::Rifle, .rateOfFire = 1.6f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 6,
             .minPauseTime = 1.8f, .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 60, .grenadeDamage = 15}},
    {.kind = mission_table::EnemyGun::Commando,
     .gun = {.model = Shape::Sniper, .rateOfFire = 1.6f, .shotsPerBurst = 1, .minRoundsPerVolley = 2, .maxRoundsPerVolley = 6,
             .minPauseTime = 1.8f, .randomPauseTimeAdd = 1.4f, .bulletsUntilReload = 60, .grenadeDamage = 16}},
};
static_assert(std::size(kStoryEnemyGuns) == mission_table::kEnemyGunCount, "one gun for every kind of story enemy");
// Compares each row's kind with its index at compile time: swapping two rows stops the build
// instead of handing soldiers the wrong gun. The check above does the same for a wrong number of
// rows.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kStoryEnemyGuns); ++i)
    if (static_cast<std::size_t>(kStoryEnemyGuns[i].kind) != i) return false;
  return true;
}(), "the story enemies' guns stand in the order of their kinds");

// The companion covers the player: its hits wound and now and then kill, but it fires seldom and
// wide, so the kills a mission needs are mostly the player's to make.
constexpr GunTuning kCompanionGun{.model = Shape::Rifle, .damage = 12, .inaccuracy = 5.0f, .rateOfFire = 1.2f, .shotsPerBurst = 1,
                                  .minRoundsPerVolley = 1, .maxRoundsPerVolley = 4, .minPauseTime = 2.0f,
                                  .randomPauseTimeAdd = 2.0f, .bulletsUntilReload = 40, .oddsToSecondaryFire = 0.0f,
                                  .grenadeDamage = 120};
// Team-deathmatch bullets do 1 point whatever this says; the bots' fights are decided by rate.
constexpr GunTuning kBotGun{.model = Shape::Smg, .damage = 16, .inaccuracy = 2.5f, .rateOfFire = 2.5f, .shotsPerBurst = 1,
                            .minRoundsPerVolley = 2, .maxRoundsPerVolley = 10, .minPauseTime = 1.0f,
                            .randomPauseTimeAdd = 1.5f, .bulletsUntilReload = 40, .oddsToSecondaryFire = 0.05f,
                            .grenadeDamage = 120};

eng::ClipRef clip(const std::string& name, float length) { return eng::AudioClip::make(name, length); }

// A short puff that plays once when copied: a few particles for a tenth of a second.
eng::ParticleSystem& puff(GameObject& o, eng::Color color, int count, float speed) {
  auto& ps = o.addComponent<eng::ParticleSystem>();
  ps.playOnAwake = true;
  ps.loop = false;
  ps.duration = 0.1f;
  // Emission lasts 0.1 seconds, so ten times count per second yields count particles: 8 becomes 80
  // a second for a tenth of a second. A different duration needs a different factor.
  ps.emission.rateOverTime = static_cast<float>(count) * 10;
  ps.maxParticles = count;
  ps.startSpeed = speed;
  ps.startLifetime = 0.4f;
  ps.startSize = 0.06f;
  ps.startColor = color;
  ps.gravityModifier = 0.3f;
  ps.shape.angle = 30;
  ps.shape.radius = 0.02f;
  ps.simulationSpace = eng::ParticleSimulationSpace::World;
  return ps;
}

// Creates a material named after the object and returns the renderer, so the caller can go on to
// adjust it; makeArmoury does so to give the flash its glow.
eng::Renderer& look(GameObject& o, eng::MeshKind mesh, Vec3 size, eng::Color color) {
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = mesh;
  r.size = size;
  r.shadowCasting = eng::ShadowCasting::Off;
  r.setSharedMaterial(eng::Material::create(o.name(), color));
  return r;
}

GameObject& bulletTemplate(eng::Engine& e, const std::string& name, const Armoury& a) {
  GameObject& t = e.createTemplate(name);
  t.setLayer(layers::kIgnoreRaycast);  // nothing casts against a flying bullet
  look(t, eng::MeshKind::Capsule, {0.02f, 0.02f, 0.3f}, eng::Color(1, 0.85f, 0.4f));
  auto& b = t.addComponent<Brisvane::BulletScript>();
  b.layerMask = bulletMask();
  b.damage = a.tuning.damage;
  // A nudge, not a shove: the player's body is a light rigid body the walker drives.
  b.bulletForce = kBulletPush;
  b.hitEffect = a.hitEffect;
  b.missEffect = a.missEffect;
  // Matches the puff: 0.1 seconds of emission plus a particle lifetime of 0.4, so the last
  // particle ends as the copy goes.
  b.hitEffectDestroyTime = 0.5f;
  b.missEffectDestroyTime = 0.5f;
  return t;
}

// The grenade itself holds no damage figure: that sits in the explosion template, which must
// therefore be made first.
GameObject& grenadeTemplate(eng::Engine& e, const std::string& name, const eng::ObjectRef& explosion) {
  GameObject& t = e.createTemplate(name);
  t.setLayer(kGrenadeLayer);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.mass = 0.4f;
  body.angularDrag = 0.5f;
  t.addComponent<eng::SphereCollider>().radius = 0.07f;
  look(t, eng::MeshKind::Sphere, {0.14f, 0.14f, 0.14f}, eng::Color(0.25f, 0.3f, 0.2f));
  auto& g = t.addComponent<Brisvane::GrenadeScript>();
  g.explosion = explosion;
  g.layerMask = blastMask();
  g.warningRadius = kGrenadeRadius + 2;
  return t;
}

}  // namespace

// Starts from the default ray-cast layers and clears three bits. Without the last of them a
// grenade in flight could stop a bullet.
uint32_t bulletMask() {
  return eng::kDefaultRaycastLayers & ~(layers::bit(layers::kShells) | layers::bit(layers::kWater) |
                                        layers::bit(kGrenadeLayer));
}

uint32_t blastMask() { return layers::bit(layers::kGround) | layers::bit(layers::kBreakables); }

GunTuning storyEnemyTuning(int mission) {
  // An index outside the table is held to its ends: -1 reads mission 0 and kCount reads the last
  // mission.
  const int m = std::clamp(mission, 0, mission_table::kCount - 1);
  const mission_table::Mission& row = mission_table::kMissions[static_cast<std::size_t>(m)];
  // Takes a copy of the row's gun, so the four assignments below leave the table as it is. The
  // rhythm and grenadeDamage stay as the gun's kind sets them.
  GunTuning gun = kStoryEnemyGuns[static_cast<std::size_t>(row.enemyGun)].gun;
  gun.damage = row.difficulty.damage;
  gun.inaccuracy = row.difficulty.inaccuracy;
  gun.oddsToSecondaryFire = row.difficulty.grenadeOdds;
  gun.reactionTime = row.difficulty.reactionTime;
  return gun;
}

GunTuning companionTuning() { return kCompanionGun; }
GunTuning botTuning() { return kBotGun; }

GameObject& makeExplosionTemplate(eng::Engine& e, const std::string& name, float damage, float radius) {
  GameObject& t = e.createTemplate(name);
  t.setLayer(layers::kIgnoreRaycast);
  auto& blast = t.addComponent<Brisvane::ExplosionScript>();
  blast.damage = damage;
  blast.explosionRadius = radius;
  blast.layerMask = blastMask();
  blast.explosionTime = 2;
  auto& sound = t.addComponent<eng::AudioSource>();
  sound.clip = clip("AgentExplosion", 1.8f);
  sound.playOnAwake = true;
  sound.spatialBlend = 1;
  // The blast alone switches the shape to a sphere, so its forty particles leave in all
  // directions; the hit and miss puffs keep the shape that puff gives them.
  puff(t, eng::Color(1, 0.55f, 0.15f), 40, 6).shape.type = eng::ParticleShapeType::Sphere;
  return t;
}

// The order of steps matters. The tuning goes in first because the bullet reads its damage, the
// two effects come before the bullet that refers to them, and the explosion before the grenade.
// Moving the bullet up would leave it with empty effects, and without the tuning its damage would
// be 0.
Armoury makeArmoury(eng::Engine& e, const std::string& prefix, const GunTuning& tuning) {
  Armoury a;
  a.tuning = tuning;

  GameObject& flash = e.createTemplate(prefix + " Muzzle Flash");
  flash.setLayer(layers::kIgnoreRaycast);
  look(flash, eng::MeshKind::Quad, {0.25f, 0.25f, 0.25f}, eng::Color(1, 0.8f, 0.3f)).sharedMaterial()->surface =
      eng::SurfaceLook::Glow;
  a.muzzleFlash = &flash;

  GameObject& hit = e.createTemplate(prefix + " Hit Effect");
  hit.setLayer(layers::kIgnoreRaycast);
  puff(hit, eng::Color(0.6f, 0.05f, 0.05f), 8, 2);
  a.hitEffect = &hit;

  GameObject& miss = e.createTemplate(prefix + " Miss Effect");
  miss.setLayer(layers::kIgnoreRaycast);
  puff(miss, eng::Color(0.55f, 0.5f, 0.45f), 6, 1.5f);
  a.missEffect = &miss;

  a.bullet = &bulletTemplate(e, prefix + " Bullet", a);
  a.explosion = &makeExplosionTemplate(e, prefix + " Grenade Explosion", tuning.grenadeDamage, kGrenadeRadius);
  a.grenade = &grenadeTemplate(e, prefix + " Grenade", a.explosion);
  return a;
}

void armGun(Brisvane::GunScript& gun, const Armoury& a, GameObject& hand) {
  const GunTuning& t = a.tuning;
  gun.bulletObject = a.bullet;
  gun.bulletSound = clip("AgentRifleShot", 0.4f);
  gun.bulletSoundVolume = 0.8f;
  gun.reloadSound = clip("AgentRifleReload", 1.2f);
  gun.muzzleFlash = a.muzzleFlash;
  // Takes whatever bulletSpawn holds at this moment; changing bulletSpawn afterwards would leave
  // the flash at the old place.
  gun.muzzleFlashSpawn = gun.bulletSpawn;
  gun.flashDestroyTime = 0.05f;
  gun.secondaryFireObject = a.grenade;
  gun.grenadeSpawn = &hand;
  gun.oddsToSecondaryFire = t.oddsToSecondaryFire;
  gun.inaccuracy = t.inaccuracy;
  // Counts bursts, not rounds: the bot's 2.5 with one shot per burst is a bullet every 0.4 seconds
  // while a volley lasts.
  gun.rateOfFire = t.rateOfFire;
  gun.shotsPerBurst = t.shotsPerBurst;
  gun.minRoundsPerVolley = t.minRoundsPerVolley;
  gun.maxRoundsPerVolley = t.maxRoundsPerVolley;
  gun.minPauseTime = t.minPauseTime;
  gun.randomPauseTimeAdd = t.randomPauseTimeAdd;
  gun.bulletsUntilReload = t.bulletsUntilReload;
  // The same for every gun, as GunTuning has no field for it; the reload clip above fills 1.2 of
  // these two seconds.
  gun.reloadTime = 2;
  gun.reactionTime = t.reactionTime;
}

GameObject& makeExplosiveBarrel(eng::Engine& e, GameObject* parent, Vec3 base, const eng::ObjectRef& explosion) {
  GameObject& b = e.createObject("Explosive Barrel", parent);
  // The base is a world position even when there is a parent. The origin is the middle of the
  // barrel, so half its height of 1.2 is added to stand it on the given point.
  b.transform().setPosition(base + Vec3(0, 0.6f, 0));
  b.setTag(Brisvane::kBarrelTag);
  b.setLayer(layers::kExplosives);
  auto& cap = b.addComponent<eng::CapsuleCollider>();
  // Twice this radius is the drawn width of 0.8, so collider and mesh agree; change them together.
  cap.radius = 0.4f;
  cap.height = 1.2f;
  look(b, eng::MeshKind::Cylinder, {0.8f, 1.2f, 0.8f}, eng::Color(0.85f, 0.45f, 0.05f));
  auto& barrel = b.addComponent<Brisvane::ExplosiveBarrelScript>();
  // The caller makes this template and so chooses the damage and radius; barrels given the same
  // reference share one blast template.
  barrel.explosion = explosion;
  return b;
}

}  // namespace agent_weapons
