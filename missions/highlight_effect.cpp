#include "missions/highlight_effect.h"

#include "platform/core/game_object.h"

void CustomHighLighteffect::describe(eng::ClassBuilder<CustomHighLighteffect>& c) {
  c.op("SetTrue", &CustomHighLighteffect::SetTrue);
  c.op("SetFalse", &CustomHighLighteffect::SetFalse);
}

void CustomHighLighteffect::awake() { renderer_ = getComponent<eng::Renderer>(); }

void CustomHighLighteffect::update() {
  eng::Renderer* r = renderer_.get();
  if (!r) return;
  if (!ShowEffect) {
    r->material().color = eng::Color::white();
    return;
  }
  // One pending phase change at a time: the same blink as asking every frame, without a delayed
  // call per frame.
  if (!changeColor) {
    r->material().color = eng::Color::red();
    if (!isInvoking("SetTrue")) invoke("SetTrue", kPhaseSeconds);
  } else {
    r->material().color = eng::Color::white();
    if (!isInvoking("SetFalse")) invoke("SetFalse", kPhaseSeconds);
  }
}

void CustomHighLighteffect::SetTrue() { changeColor = true; }
void CustomHighLighteffect::SetFalse() { changeColor = false; }
