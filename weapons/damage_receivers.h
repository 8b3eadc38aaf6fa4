#pragma once
// What weapons and blasts hurt, as the receivers above this folder implement it: the player's
// vitals, a squad agent's body part and the simple NPCs' hit points and body parts. Components
// implement one of these next to their own class, so a hit finds them on the struck object
// (GameObject::getComponent<Receiver>()) without knowing the class.
#include "platform/base/math.h"

namespace eng {
class Transform;
class Rigidbody;
}  // namespace eng

// The player's vitals (FPSPlayer).
class PlayerDamageReceiver {
 public:
  virtual ~PlayerDamageReceiver() = default;
  // `attacker` may be null.
  virtual void ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) = 0;
  // Where the next ApplyDamage comes from when it has no attacker (a bullet's or a blast's
  // origin); read by the HUD's direction mark only.
  virtual void NoteHitFrom(eng::Vec3 /*source*/) {}
};

// A body part of a squad agent (Brisvane::HitBox).
class AgentHitReceiver {
 public:
  virtual ~AgentHitReceiver() = default;
  // One hit, multiplied by the part's multiplier; a head hit counts.
  virtual void Damage(float damage) = 0;
  // Area damage: hurts the agent once however many of its parts are reached, unmultiplied.
  virtual void SingleHitBoxDamage(float damage) = 0;
};

// A simple NPC's hit points (CharacterDamage).
class NpcDamageReceiver {
 public:
  virtual ~NpcDamageReceiver() = default;
  virtual void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker,
                           bool isPlayer, bool isExplosion, eng::Rigidbody* hitBody, float bodyForce) = 0;
  // The NPC's agent is enabled (a dead or dormant NPC takes no weapon damage).
  virtual bool agentEnabled() const = 0;
};

// One body part of a simple NPC (LocationDamage).
class NpcPartDamageReceiver {
 public:
  virtual ~NpcPartDamageReceiver() = default;
  virtual void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Transform* attacker,
                           bool isPlayer, bool isExplosion) = 0;
  virtual bool agentEnabled() const = 0;
};
