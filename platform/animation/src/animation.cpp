#include "platform/animation/animation.h"

#include <memory>

#include "platform/core/game_object.h"

namespace eng {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  animators_.reserve(64);
  players_.reserve(16);
  events_.reserve(32);
}

void AnimationSystem::add(Animator& a) {
  if (a.registration_.system) return;
  a.registration_.system = this;
  a.registration_.index = animators_.size();
  animators_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
  if (a.registration_.system != this) return;
  const std::size_t i = a.registration_.index;
  if (i < animators_.size() && animators_[i] == &a) {
    animators_[i] = nullptr;
    ++holes_;
  }
  a.registration_.system = nullptr;
}

void AnimationSystem::add(AnimationClipPlayer& p) {
  if (p.registration_.system) return;
  p.registration_.system = this;
  p.registration_.index = players_.size();
  players_.push_back(&p);
}

void AnimationSystem::remove(AnimationClipPlayer& p) {
  if (p.registration_.system != this) return;
  const std::size_t i = p.registration_.index;
  if (i < players_.size() && players_[i] == &p) {
    players_[i] = nullptr;
    ++playerHoles_;
  }
  p.registration_.system = nullptr;
}

void AnimationSystem::compact() {
  if (holes_) {
    std::size_t n = 0;
    for (Animator* a : animators_) {
      if (!a) continue;
      a->registration_.index = n;
      animators_[n++] = a;
    }
    animators_.resize(n);
    holes_ = 0;
  }
  if (playerHoles_) {
    std::size_t n = 0;
    for (AnimationClipPlayer* p : players_) {
      if (!p) continue;
      p->registration_.index = n;
      players_[n++] = p;
    }
    players_.resize(n);
    playerHoles_ = 0;
  }
}

void AnimationSystem::runPhase(ModulePhase phase, float dt) {
  if (phase != ModulePhase::Animation) return;
  compact();
  const float realDt = engine_.time().unscaledDeltaTime;

  const std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    events_.clear();
    a->evaluate((a->useUnscaledTime ? realDt : dt) * a->speed, events_);
    if (events_.empty()) continue;
    // The events point into the controller: keep it alive even if a receiver swaps it.
    const std::shared_ptr<const AnimatorController> keep = a->bound_;
    Ref<Animator> self(a);
    GameObject& obj = a->gameObject();
    ObjectRef objRef(obj);
    for (const AnimationEvent* e : events_) {
      if (!self || !objRef) break;
      obj.sendMessage(e->operation, e->argument);
    }
  }
  events_.clear();

  const std::size_t players = players_.size();
  for (std::size_t i = 0; i < players; ++i) {
    AnimationClipPlayer* p = players_[i];
    if (p && p->isActiveAndEnabled()) p->advance(dt);
  }
}

}  // namespace eng
