#pragma once
// A soldier's floating health bar, scaled by the health left, which plays the death effect and
// removes itself once the health is gone; and the companion's marker and name tag.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class EnemyHealthbar : public eng::Behaviour<EnemyHealthbar> {
 public:
  static constexpr float kStrongFull = 500, kMatchFull = 20, kFull = 100;

  bool IsStronger = false;
  bool TDM = false;
  eng::ObjectRef Character;
  eng::ObjectRef newDeathPart;
  eng::ObjectRef deathParticles;
  eng::ObjectRef healthBg;
  eng::ObjectRef healthScript;
  float Enemyhealth = 1;

  void update() override;

 private:
  void die(const char* why);
};

class CompanionScript : public eng::Behaviour<CompanionScript> {
 public:
  eng::ObjectRef PlayerName;  // carries the name tag's text
  eng::ObjectRef Companion;
  std::string PlayerName1;  // not used

  void awake() override;
};
