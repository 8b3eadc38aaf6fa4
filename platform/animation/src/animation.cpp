/*
 * Steps animation once per frame, in the Animation phase alone. Each active animator is evaluated
 * and its collected events are sent to its object before the next one runs; active clip players
 * advance afterwards. The animators share one event buffer, so it is emptied before each
 * evaluation.
 */
#include "platform/animation/animation.h"

#include <memory>

#include "platform/core/game_object.h"

namespace eng {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine), animators_(*this, 64), players_(*this, 16) {
  events_.reserve(32);
}

void AnimationSystem::runPhase(ModulePhase phase, float dt) {
  if (phase != ModulePhase::Animation) return;
  animators_.compact();
  players_.compact();
  const float realDt = engine_.time().unscaledDeltaTime;

  animators_.forEach([&](Animator& a) {
    if (!a.isActiveAndEnabled()) return;
    events_.clear();
    a.evaluate((a.useUnscaledTime ? realDt : dt) * a.speed, events_);
    if (events_.empty()) return;
    // The events point into the controller: keep it alive even if a receiver swaps it.
    const std::shared_ptr<const AnimatorController> keep = a.bound_;
    // A receiver may destroy the animator or its object, so both are checked before each message.
    Ref<Animator> self(&a);
    GameObject& obj = a.gameObject();
    ObjectRef objRef(obj);
    for (const AnimationEvent* e : events_) {
      if (!self || !objRef) break;
      obj.sendMessage(e->operation, e->argument);
    }
  });
  events_.clear();

  players_.forEach([&](AnimationClipPlayer& p) {
    if (p.isActiveAndEnabled()) p.advance(dt);
  });
}

}  // namespace eng
