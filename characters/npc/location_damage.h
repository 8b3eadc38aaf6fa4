#pragma once
// One body part of a simple NPC, on the part's collider: passes hits on to the NPC's hit points,
// the player's multiplied by the part's multiplier. A part with a head-shot clip is the head.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "weapons/damage_receivers.h"

class AI;
namespace eng {
class Rigidbody;
}

class LocationDamage : public eng::Behaviour<LocationDamage>, public NpcPartDamageReceiver {
 public:
  static constexpr float kHeadShotRange = 15;

  eng::Ref<AI> AIComponent;  // the agent of the NPC this part belongs to
  float damageMultiplier = 1;
  float damageForce = 2.75f;
  eng::ClipRef headShot;  // a part that has it is the head
  bool headShotState = false;
  float sloMoKillChance = 0;
  float sloMoTime = 0.9f;
  eng::ObjectRef myTransform;
  eng::Ref<eng::Rigidbody> thisRigidBody;

  void onEnable() override;
  void onCollisionEnter(const eng::Collision& collision) override;

  void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker, bool isPlayer,
                   bool isExplosion) override;
  bool agentEnabled() const override;
};
