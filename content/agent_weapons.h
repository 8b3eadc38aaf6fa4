#pragma once
// The squad agents' weapons as the scenes arm them: the bullet, the muzzle flash, the hit and
// miss puffs, the thrown grenade and its blast, the explosive barrel, and the tuning of each
// kind of soldier's gun (the story enemies' by mission, harder the further the player gets).
#include <cstdint>
#include <string>

#include "content/weapon_models.h"
#include "platform/base/math.h"
#include "platform/core/handle.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
namespace Brisvane {
class GunScript;
}

namespace agent_weapons {

// What an agent's bullet hits: the level, breakables, the player's body, the agents' hit boxes
// and the explosive props; not what ignores ray casts, shells or water.
uint32_t bulletMask();
// What shields a collider from a blast: the level and breakables (bodies do not shield each
// other).
uint32_t blastMask();

// One kind of soldier's gun.
struct GunTuning {
  weapon_models::Shape model = weapon_models::Shape::Rifle;  // what the soldier is seen holding
  float damage = 0;        // per bullet
  float inaccuracy = 0;    // spread, degrees around two axes
  float rateOfFire;        // bursts per second
  int shotsPerBurst;
  int minRoundsPerVolley;
  int maxRoundsPerVolley;  // the draw excludes its upper bound
  float minPauseTime;      // pause after a volley: min + random x add
  float randomPauseTimeAdd;
  int bulletsUntilReload;
  float oddsToSecondaryFire = 0;  // grenade chance per firing cycle
  float grenadeDamage;        // the blast's damage at its centre
  float reactionTime = 0.65f; // mean seconds before the first shot at a new target (see GunScript)
};

// A story enemy's gun in mission `mission` (clamped to the missions there are): the rhythm of the
// kind its row of the mission table names, with the row's difficulty (reaction, spread, damage,
// grenade odds). Mission 0's two soldiers react slowly, miss a fair amount and pause between
// volleys; later ones react faster, hit harder, more often, more accurately and throw grenades.
GunTuning storyEnemyTuning(int mission);
GunTuning companionTuning();
GunTuning botTuning();

// One set of templates an armed agent copies, made for one tuning. They are templates of the
// scene being built and go with it.
struct Armoury {
  eng::ObjectRef bullet, muzzleFlash, hitEffect, missEffect, grenade, explosion;
  GunTuning tuning{};
};
// `prefix` names the templates ("<prefix> Bullet", ...).
Armoury makeArmoury(eng::Engine& engine, const std::string& prefix, const GunTuning& tuning);

// Arms `gun` from the armoury: the bullet and its sound, the flash at the muzzle, the grenade
// thrown from `hand`, and the tuning. The muzzle is the gun's bulletSpawn, set beforehand.
void armGun(Brisvane::GunScript& gun, const Armoury& armoury, eng::GameObject& hand);

// A blast template: `damage` at the centre, falling off to nothing at `radius`.
eng::GameObject& makeExplosionTemplate(eng::Engine& engine, const std::string& name, float damage, float radius);
// An explosive barrel standing on `base`, tagged "ExplosiveBarrel", on the explosives layer:
// shot or blasted below zero health it goes off as `explosion`.
eng::GameObject& makeExplosiveBarrel(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 base,
                                     const eng::ObjectRef& explosion);

}  // namespace agent_weapons
