#pragma once
// The animated counters of the result screens: each time the counter shows, it counts up to
// the kills, the head shots or its bonus ("+0", "+1", ... or "+0", "+10", ...) with its counting
// sound, then shows its next object a second later. The result screens stand at time scale 0,
// so the counting runs on real time.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class AnimateCount : public eng::Behaviour<AnimateCount> {
 public:
  static constexpr float kStepSeconds = 0.1f;
  static constexpr float kNextObjectSeconds = 1;
  static constexpr int kBonusStep = 10;

  eng::ObjectRef NextObj;  // optional
  eng::Ref<eng::Text> CoinCounter;
  int ItemssToCount = 0;
  bool isBonus = false;
  bool IsKillCount = false;
  bool IsHeadShot = false;

  void onEnable() override;

 private:
  eng::Routine count(int amount, int step);
  eng::RoutineHandle counting_;
};
