#pragma once
// Impacts on the player's weapon object: the particles and sound chosen by the struck surface's
// tag, bullet and blade marks from the object pool, tracer and underwater bubble trails, and the
// explosion effect. Player shots, arrows, NPC shots and blasts all use it.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/types.h"
#include "platform/render/particles.h"

class PlayerWeapons;
class WeaponBehavior;
class WeaponCarrier;

class WeaponEffects : public eng::Behaviour<WeaponEffects> {
 public:
  static constexpr int kParticleBuffer = 256;

  // Links found at start.
  eng::ObjectRef weaponObj;
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // refreshed on each impact
  eng::Ref<WeaponCarrier> FPSWalkerComponent;        // the player's stance (breath held under water)

  // Impact effect objects, each a parent of particle systems; set in the scene.
  eng::ObjectRef dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact;
  eng::ObjectRef explosion;
  eng::ObjectRef explosionObj;  // the one last used
  eng::Ref<eng::ParticleSystem> npcTracerParticles, playerTracerParticles, bubbleParticles;

  // Pool indexes of the mark variants per surface.
  std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
  std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;

  std::vector<eng::ClipRef> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
      glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
  std::vector<eng::ClipRef> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
      fleshImpactSoundsMelee, stoneImpactSoundsMelee;
  eng::ClipRef hitSound;
  float hitVolumeAmt = 1;

  // Working values of the last effect.
  eng::ObjectRef impactObj;
  bool rotateParticle = false;
  eng::Ref<eng::ParticleSystem> partSys;
  eng::Ref<eng::ParticleSystem> tracerParticles;
  std::vector<eng::Particle> activeParticles;  // kParticleBuffer entries, made at start
  int numParticlesAlive = 0;
  float randvel = 0;

  void awake() override;
  void start() override;

  // Particles and sound where something struck `hitcol`. Always true.
  bool ImpactEffects(eng::Collider* hitcol, eng::Vec3 hitPoint, bool NpcAttack, bool meleeAttack, eng::Vec3 rayNormal);
  void EmitRotatedParticle(eng::ParticleSystem* partSysToRotate, eng::Vec3 direction);
  void BulletMarks(const eng::RaycastHit& hit, bool meleeAttack);
  void BulletTracers(eng::Vec3 direction, eng::Vec3 position, float tracerDist, float tracerDistSwim, bool isPlayer);
  void ExplosionEffect(eng::Vec3 position);
  // The flesh effect alone (no sound), for a shot's first few hits on flesh.
  void FleshEffect(eng::Vec3 position);

 private:
  void resolve();
  void emitChildren(eng::GameObject& effect, eng::Vec3 direction, bool rotate);
};
