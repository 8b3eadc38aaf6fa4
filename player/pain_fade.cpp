/*
 * Takes the overlay image at awake when none is set, then a routine rewrites its colour frame by
 * frame with a falling alpha.
 */
#include "player/pain_fade.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

void PainFade::awake() {
  if (!painImage) painImage = getComponent<eng::Image>();
}

eng::Routine PainFade::FadeIn(eng::Color color, float fadeLength) {
  // A length that is not positive would divide by zero: show nothing instead.
  if (!(fadeLength > 0) || !std::isfinite(fadeLength)) co_return;
  const float startAlpha = eng::clamp01(color.a);
  float clock = 0;
  while (clock < 3 * fadeLength) {
    clock += engine().time().deltaTime * 1.15f;
    eng::Color c = color;
    // Alpha 0.8 over length 2 gives 0.4 at clock 1.
    c.a = std::max(0.0f, startAlpha * (1 - clock / fadeLength));
    if (eng::Image* img = painImage.get()) img->color = c;
    co_await eng::nextFrame();
  }
}
