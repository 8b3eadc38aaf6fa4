#pragma once
// The wave HUD labels: WaveText shows the wave number and what is left of it, WarmupText the
// warm-up countdown and the wave notices. Each sits on a label and on its drop-shadow copy and
// rewrites its text only when the shown value changes.
#include <string>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class WaveText : public eng::Behaviour<WaveText> {
 public:
  int waveGui = 0;   // the wave number shown
  int waveGui2 = 0;  // the remaining count shown
  int oldWave = -512;
  int oldWave2 = -512;
  eng::Color textColor = eng::Color::white();
  eng::Ref<eng::Text> uiTextComponent;

  // "Wave 3 - Remaining : 4".
  static std::string label(int wave, int remaining);

  void onEnable() override;
  void update() override;
};

class WarmupText : public eng::Behaviour<WarmupText> {
 public:
  float warmupGui = 0;  // the countdown shown
  float oldWarmup = -512;
  eng::Color textColor = eng::Color::white();
  bool waveBegins = false;
  bool waveComplete = false;
  eng::Ref<eng::Text> uiTextComponent;

  // "WAVE COMPLETE", "INCOMING WAVE" or "Warmup Time : " and the seconds rounded half to even
  // (a value that rounds to -0 reads "0").
  static std::string label(float seconds, bool waveBegins, bool waveComplete);

  void onEnable() override;
  void update() override;
};
