/*
 * Turns the wave and countdown values held in public fields into HUD strings: onEnable looks up
 * the Text component, and each update compares against the values last handled, so an unchanged
 * frame builds no string.
 */
#include "characters/waves/wave_text.h"

#include <cmath>

#include "platform/core/game_object.h"

std::string WaveText::label(int wave, int remaining) {
  return "Wave " + std::to_string(wave) + " - Remaining : " + std::to_string(remaining);
}

void WaveText::onEnable() { uiTextComponent = getComponent<eng::Text>(); }

void WaveText::update() {
  if (waveGui == oldWave && waveGui2 == oldWave2) return;
  oldWave = waveGui;
  oldWave2 = waveGui2;
  if (eng::Text* t = uiTextComponent.get()) {
    t->text = label(waveGui, waveGui2);
    t->color = textColor;
  }
}

std::string WarmupText::label(float seconds, bool waveBegins, bool waveComplete) {
  if (waveComplete) return "WAVE COMPLETE";
  if (waveBegins) return "INCOMING WAVE";
  // nearbyint rounds half to even in the default rounding mode; out-of-range values are held
  // to what a long long takes.
  double r = std::isfinite(seconds) ? std::nearbyint(static_cast<double>(seconds)) : 0.0;
  // 9.0e18 lies below the long long limit of about 9.22e18, so the cast stays defined; 2.5 reads
  // "2" and 3.5 reads "4".
  r = std::fmax(-9.0e18, std::fmin(9.0e18, r));
  return "Warmup Time : " + std::to_string(static_cast<long long>(r));
}

void WarmupText::onEnable() {
  // Makes the first update after each enable rewrite the label, unless the countdown itself is
  // -512.
  oldWarmup = -512;
  uiTextComponent = getComponent<eng::Text>();
}

void WarmupText::update() {
  if (warmupGui == oldWarmup) return;
  if (eng::Text* t = uiTextComponent.get()) {
    t->text = label(warmupGui, waveBegins, waveComplete);
    t->color = textColor;
  }
  oldWarmup = warmupGui;
}
