/*
 * Runs a timed fade as a coroutine that rewrites one image's colour each frame, and reloads the
 * scene once a fade out has written its last colour.
 */
#include "player/level_load_fade.h"

#include <cmath>

#include "platform/core/engine.h"

void LevelLoadFade::awake() {
  if (!fadeImage) fadeImage = getComponent<eng::Image>();
}

eng::Routine LevelLoadFade::FadeAndLoadLevel(eng::Color color, float fadeLength, bool fadeIn) {
  // A zero, negative or non-finite length makes t 1 on the first pass, so the end colour is set
  // without waiting a frame.
  const bool timed = fadeLength > 0 && std::isfinite(fadeLength);
  const float fullAlpha = eng::clamp01(color.a);
  float clock = 0;
  for (;;) {
    const float t = timed ? eng::clamp01(clock / fadeLength) : 1.0f;
    eng::Color c = color;
    c.a = fullAlpha * (fadeIn ? 1 - t : t);
    if (eng::Image* img = fadeImage.get()) img->color = c;
    if (t >= 1) break;
    co_await eng::nextFrame();
    clock += engine().time().deltaTime;
  }
  if (!fadeIn) engine().reloadScene();
}
