#pragma once
// Pickups and the rocket launcher placed in the mission levels: a grenade refill, the weapon on
// display, a health pack, and a launcher that fires a rocket every 2 s into "Instaniateobjects".
#include "missions/operation_names.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Rigidbody;
}

namespace props {
inline constexpr const char* kInstanceObjects = "Instaniateobjects";  // the level's spawned-object parent
inline constexpr int kGrenadeChild = 12;  // the grenade among the weapon pivot's children
inline constexpr int kGrenadeRefill = 3;
inline constexpr float kPickupSpin = 100;  // degrees a second about z
inline constexpr float kHealthRestore = 100;
}  // namespace props

class GiveGernade : public eng::Behaviour<GiveGernade> {
 public:
  eng::ObjectRef Particles;
  eng::ObjectRef gernade;  // not used

  void update() override;
  void onTriggerEnter(eng::Collider& other) override;
};

class pickupgun : public eng::Behaviour<pickupgun> {
 public:
  eng::ObjectRef Particles;
  eng::ObjectRef weapon;

  void onTriggerEnter(eng::Collider& other) override;
};

class IncreseHealth : public eng::Behaviour<IncreseHealth> {
 public:
  eng::ObjectRef Particles;
  int PlayerHealth = 0;  // not used

  static void describe(eng::ClassBuilder<IncreseHealth>& c) {
    c.op(ops::DestroyParticles, &IncreseHealth::DestroyParticles);
    c.sends(ops::DestroyParticles);
  }
  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;
  void DestroyParticles();
};

class FireProjectile : public eng::Behaviour<FireProjectile> {
 public:
  eng::Ref<eng::Rigidbody> projectile;  // the rocket's template
  eng::ClipRef SpawnMissile;
  float speed = 4;
  bool IsOnce = false;

  static void describe(eng::ClassBuilder<FireProjectile>& c) {
    c.op(ops::InstaniateRocket, &FireProjectile::InstaniateRocket);
    c.op(ops::SpawnAgain, &FireProjectile::SpawnAgain);
    c.sends(ops::InstaniateRocket);
    c.sends(ops::SpawnAgain);
  }
  void start() override;
  void InstaniateRocket();
  void SpawnAgain();

 private:
  bool launch(eng::GameObject& parent);
};

class rocketscript : public eng::Behaviour<rocketscript> {
 public:
  eng::ObjectRef Explosion;  // not used: the explosion is the rocket's first child

  void onTriggerEnter(eng::Collider& other) override;
};
