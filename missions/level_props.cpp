/*
 * Gives level props their reactions to touch and time. The pickups answer only colliders tagged
 * "Player" and look up the weapon or health they change at that moment, leaving quietly when it is
 * not there. The launcher keeps itself going through two delayed calls that queue each other, and
 * its rockets fly on the velocity set at launch until a collider tagged "Blast" sets them off.
 */
#include "missions/level_props.h"

#include <algorithm>
#include <cmath>

#include "core/scene_names.h"
#include "missions/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles.h"
#include "player/fps_player.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
bool isPlayer(const eng::Collider& c) { return c.gameObject().compareTag("Player"); }
void hide(eng::ObjectRef& o) {
  if (eng::GameObject* g = o.get()) g->setActive(false);
}
// Scaled by the frame time to keep the speed even: a 0.02 s frame turns the prop by 2 degrees.
void spin(eng::Component& c) { c.transform().rotate(eng::Vec3::forward(), props::kPickupSpin * c.engine().deltaTime()); }
}  // namespace

void GiveGernade::update() { spin(*this); }

void GiveGernade::onTriggerEnter(eng::Collider& other) {
  if (!isPlayer(other)) return;
  eng::GameObject* pivot = engine().find(names::WeaponPivotVBob);
  // Found by position among the pivot's children, so reordering them means changing kGrenadeChild
  // too.
  eng::Transform* slot = pivot ? pivot->transform().child(props::kGrenadeChild) : nullptr;
  if (!slot) return;
  if (WeaponBehavior* w = slot->gameObject().getComponent<WeaponBehavior>()) w->ammo = props::kGrenadeRefill;
  hide(Particles);
}

void pickupgun::onTriggerEnter(eng::Collider& other) {
  if (!isPlayer(other)) return;
  eng::GameObject* holder = engine().find(names::FPSWeapons);
  PlayerWeapons* inv = holder ? holder->getComponent<PlayerWeapons>() : nullptr;
  if (!inv || !inv->weaponAt(PlayerWeapons::kPickupGunSlot)) return;
  inv->SelectWeapon();
  // Used up only when the weapon went to the player.
  if (inv->firstWeapon != PlayerWeapons::kPickupGunSlot) return;
  if (eng::BoxCollider* box = getComponent<eng::BoxCollider>()) box->setEnabled(false);
  hide(weapon);
  hide(Particles);
}

void IncreseHealth::start() { invoke(ops::DestroyParticles, 3.5f); }
void IncreseHealth::update() { spin(*this); }

// Reached from the delayed call and from the pickup; whichever comes second finds the reference
// empty and does nothing.
void IncreseHealth::DestroyParticles() {
  if (eng::GameObject* p = Particles.get()) engine().destroy(p);
}

void IncreseHealth::onTriggerEnter(eng::Collider& other) {
  if (!isPlayer(other)) return;
  FPSPlayer* p = other.gameObject().getComponent<FPSPlayer>();
  if (!p) return;
  // Up to 100, never above the player's maximum, and never lowering a higher value.
  const float restored = std::min(props::kHealthRestore, p->maximumHitPoints);
  // With a maximum of 80, 30 points become 80; with a maximum of 150, 30 become 100 and 120 stay
  // 120.
  if (p->hitPoints < restored) p->hitPoints = restored;
  DestroyParticles();
}

void FireProjectile::start() { invoke(ops::InstaniateRocket, 1); }

// Returns false when no template is set or no copy was made. The copy is activated so that a
// template kept inactive still gives a live rocket.
bool FireProjectile::launch(eng::GameObject& parent) {
  const eng::Rigidbody* tmpl = projectile.get();
  if (!tmpl) return false;
  eng::GameObject* copy =
      engine().instantiate(tmpl->gameObject(), transform().position(), transform().rotation(), &parent.transform());
  if (!copy) return false;
  copy->setActive(true);
  if (eng::Rigidbody* body = copy->getComponent<eng::Rigidbody>()) body->setVelocity(transform().forward() * speed);
  return true;
}

// Fires at 1 s, SpawnAgain fires at 3 s, then this runs again at 5 s. IsOnce is set between the
// two, so an extra call in that gap launches nothing. The next call is queued only after a
// successful launch.
void FireProjectile::InstaniateRocket() {
  eng::GameObject* parent = engine().find(props::kInstanceObjects);
  if (IsOnce || !parent) return;
  if (!launch(*parent)) return;
  if (eng::AudioSource* a = getComponent<eng::AudioSource>(); a && SpawnMissile) a->playOneShot(SpawnMissile);
  invoke(ops::SpawnAgain, 2);
  IsOnce = true;
}

void FireProjectile::SpawnAgain() {
  eng::GameObject* parent = engine().find(props::kInstanceObjects);
  if (!parent) return;
  launch(*parent);
  // Cleared before the next InstaniateRocket, which would otherwise return at its first check.
  IsOnce = false;
  invoke(ops::InstaniateRocket, 2);
}

void rocketscript::onTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().compareTag("Blast")) return;
  if (eng::Transform* first = transform().child(0)) {
    first->gameObject().setActive(true);
    if (eng::ParticleSystem* ps = first->gameObject().getComponent<eng::ParticleSystem>()) ps->play();
  }
  // The explosion is a child and goes with the rocket, so the 1 s delay is its time on screen.
  engine().destroy(&gameObject(), 1);
}
