#pragma once
// The base of every agent behaviour: a component on the agent's base object that, while it is
// the agent's current behaviour, chooses a destination (`targetVector`) in each decision cycle.
// A behaviour placed on an agent in the scene with a level of Idle or Combat fills that slot.
#include <cstdint>

#include "characters/squad/ai_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class BaseScript;
class GunScript;
class SoundScript;
class RotateToAimGunScript;
class AnimationScript;
class CoverFinderScript;
class NavmeshInterface;

class CustomAIBehaviour : public eng::Behaviour<CustomAIBehaviour> {
 public:
  eng::Ref<BaseScript> baseScript;
  eng::Ref<GunScript> gunScript;
  eng::Ref<SoundScript> soundScript;
  eng::Ref<RotateToAimGunScript> rotateToAimGunScript;
  eng::Ref<AnimationScript> animationScript;
  eng::Ref<CoverFinderScript> coverFinderScript;
  eng::ObjectRef myTransform;
  eng::Ref<NavmeshInterface> navI;
  uint32_t layerMask = 0;
  eng::Vec3 targetVector;
  BehaviourLevel behaveLevel = BehaviourLevel::None;

  static void describe(eng::ClassBuilder<CustomAIBehaviour>& c) { c.order(ai_order::kBehaviours); }

  void start() override { ApplyBehaviour(); }

  virtual void Initiate();
  virtual void AICycle() {}
  virtual void EachFrame() {}
  virtual void OnEndBehaviour() {}
  void KillBehaviour();
  void ApplyBehaviour();

  // Ended with KillBehaviour (the component goes at the end of the frame).
  bool killed() const { return killed_; }
  bool initiated() const { return initiated_; }

 protected:
  BaseScript* core() const { return baseScript.get(); }
  // Position of the agent's current enemy, when it has one.
  bool enemyPosition(eng::Vec3& out) const;
  eng::Vec3 myPos() const;

 private:
  bool killed_ = false;
  bool initiated_ = false;
};

// An empty skeleton for behaviours of the level's own.
class CustomAIBehaviourTemplate : public eng::Behaviour<CustomAIBehaviourTemplate, CustomAIBehaviour> {};

}  // namespace Brisvane
