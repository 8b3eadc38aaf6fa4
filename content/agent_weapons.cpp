#include "content/agent_weapons.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "characters/squad/bullet_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "core/layers.h"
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

// Thrown grenades fly on the layer that meets neither bodies nor the player: they bounce off the
// level and roll to the feet of whoever they were thrown at.
constexpr int kGrenadeLayer = layers::kLayer8;
constexpr float kGrenadeRadius = 4.5f;
constexpr float kBulletPush = 0.5f;

// The story enemies' guns, from the first mission on: each row holds from its mission up to the
// next row's. Mission 0 is a new player's first fight: weak, wild shots, few to a volley, long
// pauses and no grenades.
struct MissionRow {
  int firstMission;
  GunTuning gun;
};
// clang-format off
constexpr MissionRow kStoryEnemyGuns[] = {
//  from   dmg  spread  rate burst min max  pause rand  mag  grenade blast
    {0,  {  6,  6.0f,  1.5f,  1,   2,  5,  2.0f, 1.5f,  24,  0.00f,   60}},
    {1,  {  6,  4.5f,  1.5f,  1,   2,  6,  2.0f, 2.0f,  30,  0.03f,   80}},
    {3,  {  8,  3.5f,  1.8f,  1,   2,  8,  1.6f, 1.8f,  30,  0.05f,  100}},
    {6,  { 10,  2.8f,  2.0f,  2,   2, 10,  1.3f, 1.6f,  40,  0.08f,  130}},
    {10, { 12,  2.2f,  2.2f,  2,   4, 12,  1.1f, 1.4f,  45,  0.10f,  160}},
    {14, { 14,  1.6f,  2.5f,  3,   6, 15,  0.9f, 1.2f,  60,  0.12f,  180}},
    {17, { 16,  1.2f,  2.8f,  3,   6, 18,  0.8f, 1.0f,  60,  0.15f,  200}},
};
// clang-format on
// The companion covers the player; the kills a mission needs are the player's to make.
constexpr GunTuning kCompanionGun{1, 6.0f, 1.0f, 1, 1, 4, 2.0f, 2.0f, 40, 0.0f, 120};
// Team-deathmatch bullets do 1 point whatever this says; the bots' fights are decided by rate.
constexpr GunTuning kBotGun{16, 2.5f, 2.5f, 1, 2, 10, 1.0f, 1.5f, 40, 0.05f, 120};

eng::ClipRef clip(const std::string& name, float length) { return eng::AudioClip::make(name, length); }

// A short puff that plays once when copied: a few particles for a tenth of a second.
eng::ParticleSystem& puff(GameObject& o, eng::Color color, int count, float speed) {
  auto& ps = o.addComponent<eng::ParticleSystem>();
  ps.playOnAwake = true;
  ps.loop = false;
  ps.duration = 0.1f;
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
  b.hitEffectDestroyTime = 0.5f;
  b.missEffectDestroyTime = 0.5f;
  return t;
}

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

uint32_t bulletMask() {
  return eng::kDefaultRaycastLayers & ~(layers::bit(layers::kShells) | layers::bit(layers::kWater) |
                                        layers::bit(kGrenadeLayer));
}

uint32_t blastMask() { return layers::bit(layers::kGround) | layers::bit(layers::kBreakables); }

GunTuning storyEnemyTuning(int mission) {
  const int m = std::clamp(mission, 0, kMissions - 1);
  const MissionRow* row = &kStoryEnemyGuns[0];
  for (const MissionRow& r : kStoryEnemyGuns)
    if (r.firstMission <= m) row = &r;
  return row->gun;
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
  puff(t, eng::Color(1, 0.55f, 0.15f), 40, 6).shape.type = eng::ParticleShapeType::Sphere;
  return t;
}

Armoury makeArmoury(eng::Engine& e, const std::string& prefix, const GunTuning& tuning) {
  Armoury a;
  a.tuning = tuning;

  GameObject& flash = e.createTemplate(prefix + " Muzzle Flash");
  flash.setLayer(layers::kIgnoreRaycast);
  look(flash, eng::MeshKind::Quad, {0.25f, 0.25f, 0.25f}, eng::Color(1, 0.8f, 0.3f));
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
  gun.muzzleFlashSpawn = gun.bulletSpawn;
  gun.flashDestroyTime = 0.05f;
  gun.secondaryFireObject = a.grenade;
  gun.grenadeSpawn = &hand;
  gun.oddsToSecondaryFire = t.oddsToSecondaryFire;
  gun.inaccuracy = t.inaccuracy;
  gun.rateOfFire = t.rateOfFire;
  gun.shotsPerBurst = t.shotsPerBurst;
  gun.minRoundsPerVolley = t.minRoundsPerVolley;
  gun.maxRoundsPerVolley = t.maxRoundsPerVolley;
  gun.minPauseTime = t.minPauseTime;
  gun.randomPauseTimeAdd = t.randomPauseTimeAdd;
  gun.bulletsUntilReload = t.bulletsUntilReload;
  gun.reloadTime = 2;
}

GameObject& makeExplosiveBarrel(eng::Engine& e, GameObject* parent, Vec3 base, const eng::ObjectRef& explosion) {
  GameObject& b = e.createObject("Explosive Barrel", parent);
  b.transform().setPosition(base + Vec3(0, 0.6f, 0));
  b.setTag(Brisvane::kBarrelTag);
  b.setLayer(layers::kExplosives);
  auto& cap = b.addComponent<eng::CapsuleCollider>();
  cap.radius = 0.4f;
  cap.height = 1.2f;
  look(b, eng::MeshKind::Cylinder, {0.8f, 1.2f, 0.8f}, eng::Color(0.85f, 0.45f, 0.05f));
  auto& barrel = b.addComponent<Brisvane::ExplosiveBarrelScript>();
  barrel.explosion = explosion;
  return b;
}

}  // namespace agent_weapons
