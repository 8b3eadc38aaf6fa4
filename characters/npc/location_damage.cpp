/*
 * Routes a hit on one body part to the CharacterDamage on the object of the agent in AIComponent.
 * Damage from the player is scaled by the part's multiplier, while other damage is passed on as it
 * came. After a player's hit the hit points are read again to tell whether it killed, which
 * decides the head-shot sound and the bullet time. Collisions between a living part and a dead one
 * are switched off as they happen.
 */
#include "characters/npc/location_damage.h"

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/play_audio_at_pos.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

void LocationDamage::onEnable() {
  myTransform = &gameObject();
  if (!thisRigidBody) thisRigidBody = getComponent<eng::Rigidbody>();
  headShotState = false;
}

bool LocationDamage::agentEnabled() const {
  const AI* agent = AIComponent.get();
  return agent && agent->enabled();
}

void LocationDamage::ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker,
                                 bool isPlayer, bool isExplosion) {
  AI* agent = AIComponent.get();
  CharacterDamage* c = agent ? agent->getComponent<CharacterDamage>() : nullptr;
  if (!c) {
    eng::log::warning(
        "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script component, "
        "please set reference in inspector.");
    return;
  }
  if (!isPlayer) {
    c->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, thisRigidBody.get(), damageForce);
    return;
  }
  // A corpse's head plays no head shot: only the hit that kills does.
  const bool wasAlive = c->hitPoints > 0;
  // With a multiplier of 3, a player's hit of 20 arrives as 60, while the same hit from another
  // NPC arrives as 20.
  c->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, thisRigidBody.get(),
                 damageForce);
  const eng::Vec3 partPos = transform().position();
  if (headShot && !headShotState && wasAlive && c->hitPoints <= 0 &&
      eng::distance(partPos, attackerPos) < kHeadShotRange && !isExplosion) {
    PlayAudioAtPos::PlayClipAt(engine(), headShot, partPos, 0.6f, 0, 1, 1, 500);
    if (engine().random().value() <= sloMoKillChance)
      CharacterDamage::startBulletTime(engine(), agent->playerObj.get(), sloMoTime);
    headShotState = true;
  }
}

void LocationDamage::onCollisionEnter(const eng::Collision& collision) {
  if (!agentEnabled() || !collision.object || !collision.collider) return;
  const LocationDamage* other = collision.object->getComponent<LocationDamage>();
  // Both deaths switch the agent off, so agentEnabled tells a corpse from the living. A part with
  // no agent set counts as dead too.
  if (!other || other->agentEnabled()) return;
  eng::Collider* mine = getComponent<eng::Collider>();
  if (!mine) return;
  // Living NPCs walk through corpses.
  engine().ensureModule<eng::PhysicsWorld>().ignoreCollision(*mine, *collision.collider);
}
