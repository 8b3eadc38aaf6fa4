#pragma once
// A squad agent's health: a regenerating shield, the reactions to damage (awareness, dodge,
// stagger, voice lines) and, at death, the game's death accounting (kill counters, the mission's
// notices and coins, the match scores and the respawn of bots through their wave managers),
// followed by the agent's shutdown.
#include "characters/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
}

class WaveManager;

namespace Brisvane {

class TargetScript;
class BaseScript;
class SoundScript;
class RotateToAimGunScript;
class GunScript;

class HealthScript : public eng::Behaviour<HealthScript> {
 public:
  float health = 100;
  float shields = 25;
  float maxShields = 0;  // set on creation from `shields`
  bool shieldsBlockDamage = false;
  float timeBeforeShieldRegen = 5;
  float currentTimeBeforeShieldRegen = 0;
  float shieldRegenRate = 10;
  eng::Ref<TargetScript> myTargetScript;
  eng::Ref<BaseScript> myAIBaseScript;
  eng::Ref<SoundScript> soundScript;  // found on creation
  eng::Ref<RotateToAimGunScript> rotateToAimGunScript;
  eng::Ref<eng::Animator> animator;
  eng::Ref<GunScript> gunScript;
  float staggerThreshhold = 1;
  bool canStagger = false;
  float staggerOdds = 0.5f;
  float timeTillNextStagger = 1;
  float timeBetweenNextStaggers = 1;
  bool isCompanion = false;
  bool beenHitYetThisFrame = false;
  bool isfirst = false;  // this agent's death has been accounted
  // Whose delivery hurt the agent last (a shooter's object, see weapons/damage_source.h); none
  // for damage of no one's (a blast).
  eng::ObjectRef lastDamageFrom;

  static void describe(eng::ClassBuilder<HealthScript>& c) {
    c.op(ops::Damage, &HealthScript::Damage);
    c.op(ops::SingleHitBoxDamage, &HealthScript::SingleHitBoxDamage);
  }

  void awake() override;
  void update() override;

  // One damage step.
  void Damage(float damage);
  // Area damage: hurts the agent at most once per frame.
  eng::Routine SingleHitBoxDamage(float damage);
  void ReduceHealthAndShields(float damage);
  void DeathCheck();
  void KillAI();

 private:
  void storyEnemyDeath();
  static void nextWaveOn(eng::Engine& e, const char* managerName);
};

}  // namespace Brisvane
