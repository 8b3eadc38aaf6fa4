#pragma once
// A squad agent's health and its death accounting. Only the kill counting and the mission
// controller's notices are in place; awareness, dodging, staggering, voices, wave respawns and
// the agent shutdown are filled in by the squad-AI work under these names.
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace Brisvane {

class HealthScript : public eng::Behaviour<HealthScript> {
 public:
  float health = 100;
  float shields = 25;
  float maxShields = 0;  // set on creation from `shields`
  bool shieldsBlockDamage = false;
  float timeBeforeShieldRegen = 5;
  float currentTimeBeforeShieldRegen = 0;
  float shieldRegenRate = 10;
  float staggerThreshhold = 1;
  bool canStagger = false;
  float staggerOdds = 0.5f;
  float timeTillNextStagger = 1;
  float timeBetweenNextStaggers = 1;
  bool isCompanion = false;
  bool beenHitYetThisFrame = false;
  bool isfirst = false;  // this agent's death has been accounted

  static void describe(eng::ClassBuilder<HealthScript>& c) {
    c.op("Damage", &HealthScript::Damage);
    c.op("SingleHitBoxDamage", &HealthScript::SingleHitBoxDamage);
  }

  void awake() override;

  // One damage step.
  void Damage(float damage);
  // Area damage: hurts the agent at most once per frame.
  eng::Routine SingleHitBoxDamage(float damage);
  void ReduceHealthAndShields(float damage);
  void DeathCheck();
  void KillAI();
};

}  // namespace Brisvane
