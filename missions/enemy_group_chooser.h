#pragma once
// For the cutscene demo scenes: a moment after the scene starts, shows the second enemy group
// for any mission but the first (the first group for mission 0), then the gameplay; and loads
// either demo scene.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class dummyscript : public eng::Behaviour<dummyscript> {
 public:
  static constexpr float kDelay = 0.1f;

  std::vector<eng::ObjectRef> EnemyAi;  // the first two are used
  eng::ObjectRef Gameplay;

  static void describe(eng::ClassBuilder<dummyscript>& c);

  void awake() override;

  void ShowEnemyGroup();
  void LoadEnv1();
  void LoadEnv2();
};
