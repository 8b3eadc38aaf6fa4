#pragma once
// A red and white blink in half-second phases on the first material of the object's renderer,
// while ShowEffect is on (the team-deathmatch player's spawn protection); white otherwise.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/render.h"

class CustomHighLighteffect : public eng::Behaviour<CustomHighLighteffect> {
 public:
  static constexpr float kPhaseSeconds = 0.5f;

  bool ShowEffect = false;
  bool changeColor = false;  // the current phase: false red, true white

  static void describe(eng::ClassBuilder<CustomHighLighteffect>& c);

  void awake() override;
  void update() override;

  void SetTrue();
  void SetFalse();

 private:
  eng::Ref<eng::Renderer> renderer_;
  bool phaseQueued_ = false;  // a SetTrue or SetFalse is on its way
};
