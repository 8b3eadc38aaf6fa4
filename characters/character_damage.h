#pragma once
// A simple NPC's hit points, on the object that carries its agent. Takes the damage of weapons,
// arrows, blasts and other NPCs; the retaliation, the ragdoll or dead-body death and the corpse
// removal are the simple NPC work's, under these names.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "weapons/damage_receivers.h"

class AI;

class CharacterDamage : public eng::Behaviour<CharacterDamage>, public NpcDamageReceiver {
 public:
  eng::Ref<AI> AIComponent;  // when unset, the AI on the same object
  float hitPoints = 100;
  float initialHitPoints = 100;
  float attackForce = 2.75f;
  eng::Vec3 attackerPos2;
  eng::Vec3 attackDir2;
  bool explosionCheck = false;

  void onEnable() override;

  void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker, bool isPlayer,
                   bool isExplosion, eng::Rigidbody* hitBody, float bodyForce) override;
  bool agentEnabled() const override;
};
