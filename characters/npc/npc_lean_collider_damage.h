#pragma once
// On the player's lean collider: a shot that strikes the leaning head goes to the player's own
// damage path, as a hit on the body would.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class LeanColliderDamage : public eng::Behaviour<LeanColliderDamage> {
 public:
  eng::ObjectRef playerObj;  // the player's root, carrying its vitals; the tagged "Player" when unset

  void ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack);
};
