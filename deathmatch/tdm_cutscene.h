#pragma once
// The arena cutscene "TDMCutScene_Building_v2": a tap-to-start prompt after 5 s; a tap, or at
// the latest 16 s in, loads the arena.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class TDMCutScene : public eng::Behaviour<TDMCutScene> {
 public:
  static constexpr float kPromptSeconds = 5;
  static constexpr float kLoadSeconds = 16;

  eng::ObjectRef Loaading;
  eng::ObjectRef tapToStart;

  static void describe(eng::ClassBuilder<TDMCutScene>& c);

  void start() override;
  void ShowtaptoStart();
  void Gotogameplay();

 private:
  bool leaving_ = false;
};
