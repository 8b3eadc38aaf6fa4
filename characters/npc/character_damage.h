#pragma once
// A simple NPC's hit points, on the object that carries its agent. Takes the damage of weapons,
// arrows, blasts and other NPCs; turns on an attacker once badly hurt, and dies as a ragdoll
// (more than one rigid body) or by swapping itself for a dead-body copy.
#include <functional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "weapons/damage_receivers.h"

class AI;
class RemoveBody;
namespace eng {
class Rigidbody;
}

class CharacterDamage : public eng::Behaviour<CharacterDamage>, public NpcDamageReceiver {
 public:
  static constexpr float kRetaliateBelow = 0.65f;  // of the initial hit points, before the hit
  static constexpr float kBackstabFactor = 32;

  std::vector<std::function<void()>> onDie;
  eng::Ref<AI> AIComponent;  // when unset, the AI on the same object
  eng::Ref<RemoveBody> RemoveBodyComponent;
  float hitPoints = 100;
  float initialHitPoints = 100;
  float attackForce = 2.75f;
  eng::ObjectRef gunObj;
  eng::ObjectRef gunInst;
  std::vector<eng::Ref<eng::Rigidbody>> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  eng::ObjectRef deadReplacement;  // a template
  eng::ObjectRef dead;
  eng::ClipRef dieSound;
  bool notParent = false;
  bool removeBody = false;
  float bodyStayTime = 15;
  float sloMoDeathChance = 0;
  bool sloMoBackstab = true;
  float sloMoDeathTime = 0.9f;
  float sloMoBackstabTime = 0.9f;
  eng::Vec3 attackerPos2;
  eng::Vec3 attackDir2;
  eng::ObjectRef myTransform;
  bool explosionCheck = false;
  uint32_t raymask = 1u << 13;

  static void describe(eng::ClassBuilder<CharacterDamage>& c);
  void onEnable() override;
  void update() override;

  void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker, bool isPlayer,
                   bool isExplosion, eng::Rigidbody* hitBody, float bodyForce) override;
  bool agentEnabled() const override;

  void RagDollDie(eng::Rigidbody* hitBody, float bodyForce);
  void Die();
  static void CopyTransformsRecurse(eng::Transform& src, eng::Transform& dst);
  eng::Routine ApplyForce(eng::Ref<eng::Rigidbody> hitBody);

  // Starts the player's bullet time for `duration` seconds (nothing without a player).
  static void startBulletTime(eng::Engine& engine, eng::GameObject* player, float duration);

 private:
  void unregister(AI* agent);
  void setUpRemover(RemoveBody* remover);
  bool playerBehind(const AI& agent, eng::Vec3 attackerPos) const;
};
