#pragma once
// Small target-side helpers of the squad AI: navigation links agents cross with an animation, a
// one-off sound agents hear, and a target whose attractiveness follows how many agents are near.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class TargetScript;

class TacticalNavLink : public eng::Behaviour<TacticalNavLink> {
 public:
  enum LinkType : int { Leap = 1, Vault = 2 };
  LinkType linkType = Vault;
  eng::Vec3 position;  // taken on creation
  eng::Vec3 endPosition;
  const char* animationName = "Vault";

  void awake() override;
};

class SoundMaker : public eng::Behaviour<SoundMaker> {
 public:
  float radius = 40;
  std::vector<int> teamsThatShouldHear;
  void start() override;
};

class AdjustPriorityScript : public eng::Behaviour<AdjustPriorityScript> {
 public:
  float cycleTime = 2;
  float curCycleTime = 0;
  std::vector<int> teamNumbersToLookFor;
  float radiusToIncreasePriority = 5;  // kept squared
  float amountToIncreasePerTargetFound = 2;
  eng::Ref<TargetScript> targetScript;
  float newPriority = -1;

  void awake() override;
  void update() override;
  void UpdatePriority();
  void SetRadiusToIncrease(float x) { radiusToIncreasePriority = x * x; }

 private:
  std::vector<eng::ObjectRef> scratch_;
};

}  // namespace Brisvane
