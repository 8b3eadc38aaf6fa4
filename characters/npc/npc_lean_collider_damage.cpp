/*
 * Passes a hit on this collider to the damage receiver on the player's object, looked up by tag
 * when unset.
 */
#include "characters/npc/npc_lean_collider_damage.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "weapons/damage_receivers.h"

void LeanColliderDamage::ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) {
  if (!std::isfinite(damage)) return;
  if (!playerObj) playerObj = engine().findWithTag("Player");
  eng::GameObject* player = playerObj.get();
  // A collider on the player's own object is skipped: NPCAttack has already damaged the receiver
  // there, and the hit would count twice.
  if (!player || player == &gameObject()) return;
  if (PlayerDamageReceiver* p = player->getComponent<PlayerDamageReceiver>()) p->ApplyDamage(damage, attacker, isMeleeAttack);
}
