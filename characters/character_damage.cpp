/*
 * Takes hits for a simple NPC. LocationDamage receives a blow to one body part and passes it to
 * the CharacterDamage on the object of the agent it references, which subtracts it from the hit
 * points and records the blow's direction, origin and explosion flag.
 */
#include "characters/character_damage.h"

#include <cmath>

#include "characters/ai.h"
#include "characters/location_damage.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

void CharacterDamage::onEnable() {
  if (!AIComponent) AIComponent = getComponent<AI>();
  initialHitPoints = hitPoints;
}

bool CharacterDamage::agentEnabled() const {
  const AI* agent = AIComponent ? AIComponent.get() : getComponent<AI>();
  return agent && agent->enabled();
}

void CharacterDamage::ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform*, bool,
                                  bool isExplosion, eng::Rigidbody*, float) {
  // NaN or infinite damage would spoil hitPoints for good, and NaN would also pass the <= 0 test.
  // Once the points are used up, later hits no longer overwrite the recorded blow.
  if (hitPoints <= 0 || !std::isfinite(damage)) return;
  attackDir2 = attackDir;
  attackerPos2 = attackerPos;
  explosionCheck = isExplosion;
  hitPoints -= damage;
}

void LocationDamage::onEnable() {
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
  // Only the player's hits are scaled: with a multiplier of 2, 10 damage costs 20 from the player
  // and 10 from others.
  c->ApplyDamage(isPlayer ? damage * damageMultiplier : damage, attackDir, attackerPos, attacker, isPlayer, isExplosion,
                 thisRigidBody.get(), damageForce);
}
