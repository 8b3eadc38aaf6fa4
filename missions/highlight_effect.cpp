#include "missions/highlight_effect.h"

#include "missions/operation_names.h"
#include "platform/core/game_object.h"

void CustomHighLighteffect::describe(eng::ClassBuilder<CustomHighLighteffect>& c) {
  c.op(ops::SetTrue, &CustomHighLighteffect::SetTrue);
  c.op(ops::SetFalse, &CustomHighLighteffect::SetFalse);
  c.sends(ops::SetFalse);
  c.sends(ops::SetTrue);
}

void CustomHighLighteffect::awake() {
  renderer_ = getComponent<eng::Renderer>();
  phaseQueued_ = false;  // a copy does not carry its source's delayed calls
}

void CustomHighLighteffect::update() {
  eng::Renderer* r = renderer_.get();
  if (!r) return;
  if (!ShowEffect) {
    r->material().color = eng::Color::white();
    return;
  }
  // One pending phase change at a time: the same blink as asking every frame, without a delayed
  // call per frame.
  r->material().color = changeColor ? eng::Color::white() : eng::Color::red();
  if (!phaseQueued_) {
    invoke(changeColor ? ops::SetFalse : ops::SetTrue, kPhaseSeconds);
    phaseQueued_ = true;
  }
}

void CustomHighLighteffect::SetTrue() {
  changeColor = true;
  phaseQueued_ = false;
}

void CustomHighLighteffect::SetFalse() {
  changeColor = false;
  phaseQueued_ = false;
}
