#pragma once
// Animation: animators with state machines (animator.h), legacy clip players (clip_player.h),
// keyframed curves (curve.h), and the engine module that advances them.
//
// The module is created on first use; animators and clip players join it in their creation
// hook and leave it in their destroy hook:
//   auto& animation = engine.ensureModule<eng::AnimationSystem>();
//
// Each frame, in ModulePhase::Animation (after the per-frame hooks, routines, delayed calls,
// movement and tweens; before the late per-frame hooks, so late hooks see this frame's pose),
// every active and enabled animator is evaluated in creation order, then every active and
// enabled clip player advanced. An animator's events are delivered right after its own
// evaluation. Animators created during the phase (by an event) start in the next frame.
#include <cstddef>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/clip_player.h"
#include "platform/animation/curve.h"
#include "platform/core/engine.h"
#include "platform/core/member_list.h"

namespace eng {

class AnimationSystem : public EngineModule {
 public:
  explicit AnimationSystem(Engine& engine);
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  std::size_t animatorCount() const { return animators_.size(); }
  std::size_t clipPlayerCount() const { return players_.size(); }

  void runPhase(ModulePhase phase, float dt) override;

 private:
  friend class Animator;
  friend class AnimationClipPlayer;
  void add(Animator& a) { animators_.add(a); }
  void remove(Animator& a) { animators_.remove(a); }
  void add(AnimationClipPlayer& p) { players_.add(p); }
  void remove(AnimationClipPlayer& p) { players_.remove(p); }

  Engine& engine_;
  // In creation order; destroyed members' holes are squeezed out before each walk.
  MemberList<Animator, AnimationSystem, &Animator::registration_> animators_;
  MemberList<AnimationClipPlayer, AnimationSystem, &AnimationClipPlayer::registration_> players_;
  std::vector<const AnimationEvent*> events_;  // one animator's due events, reused
};

}  // namespace eng
