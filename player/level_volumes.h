#pragma once
// The small volumes placed in a level that act on the player or on what enters them: a zone
// that hurts, a volume that kills, the crush volume under a lift, the ladder and the climbable
// edge (what they write into the walker is the walker's rule), the trigger that re-arms an edge,
// and a weapon pick-up that comes back after it was taken. Each reacts to the player by the tag
// "Player" of the entering collider.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class BoxCollider;
class Collider;
}  // namespace eng
class FPSPlayer;
class FPSRigidBodyWalker;

namespace level_volumes {
// The player behind a collider tagged "Player" (its vitals), or null.
FPSPlayer* playerOf(eng::Collider& other);
// The walker whose body capsule this collider is, or null (the body's other colliders would
// report the same body twice).
FPSRigidBodyWalker* walkerOf(eng::Collider& other);
}  // namespace level_volumes

// ------------------------------------------------------------------------------------------
// Hurts the player, or a simple NPC on the NPC layer, every `delay` seconds while inside. The
// player and the NPCs share the one timer.
class DamageZone : public eng::Behaviour<DamageZone> {
 public:
  float damage = 1;
  float delay = 1.75f;
  float damageTime = 0;  // the next allowed hit

  void onTriggerStay(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// Kills the player on entry (an invulnerable one too with `killInvulnerable`), and a squad agent
// or a simple NPC through its own death, so the death is counted as any other. Loose physics
// objects that fall in are switched off.
class InstantDeathCollider : public eng::Behaviour<InstantDeathCollider> {
 public:
  bool killInvulnerable = true;

  // Damage that no character survives.
  static constexpr float kLethalDamage = 1e6f;

  void onTriggerEnter(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// Under a lift: kills the player caught beneath it, once per stay.
class ElevatorCrushCollider : public eng::Behaviour<ElevatorCrushCollider> {
 public:
  eng::ClipRef squishSnd;
  bool fxPlayed = false;
  float crushTime = 0;

  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// A ladder: the body climbs while inside.
class LadderVolume : public eng::Behaviour<LadderVolume> {
 public:
  bool playClimbingAudio = true;

  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// A climbable edge: pulls the body up and over while inside; it works once, until an
// EdgeClimbTriggerActivate re-arms it.
class EdgeClimbTrigger : public eng::Behaviour<EdgeClimbTrigger> {
 public:
  float upwardPullForce = 0.3f;

  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// Re-arms an edge volume (its box collider) whenever anything enters.
class EdgeClimbTriggerActivate : public eng::Behaviour<EdgeClimbTriggerActivate> {
 public:
  eng::Ref<eng::BoxCollider> triggerToActivate;

  void onTriggerEnter(eng::Collider& other) override;
};

// ------------------------------------------------------------------------------------------
// Spawns a weapon pick-up at once and again `spawnTime` seconds after each one was taken.
class WeaponSpawn : public eng::Behaviour<WeaponSpawn> {
 public:
  eng::ObjectRef gunPrefab;
  float spawnTime = 30;
  eng::ObjectRef gunInstance;  // the pick-up out there, if any
  float countdown = 0;

  void update() override;
};
