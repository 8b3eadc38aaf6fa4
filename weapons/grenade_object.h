#pragma once
// A grenade's fuse: counts from the moment the grenade is switched on (taken from the pool) and
// then sets off the grenade's explosive.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class ExplosiveObject;

class GrenadeObject : public eng::Behaviour<GrenadeObject> {
 public:
  // Runs right after the weapons, which set it up this frame.
  static constexpr int kExecutionOrder = -90;
  static void describe(eng::ClassBuilder<GrenadeObject>& c) { c.order(kExecutionOrder); }

  float fuseTimeAmt = 2;  // set by the throw
  float startTime = 0;
  eng::Ref<ExplosiveObject> ExplosiveObjectComponent;  // on the same object

  void onEnable() override;
  void update() override;
};
