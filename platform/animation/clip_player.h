#pragma once
// The legacy clip player: named clips played one at a time (or blended by a cross-fade),
// without a state machine.
//
//   auto& anim = obj.addComponent<eng::AnimationClipPlayer>();
//   anim.addClip("Reload", 2.1f);
//   anim.addClip("Idle", 1.0f, eng::WrapMode::Loop);
//   anim.play("Reload");
//   if (!anim.isPlaying("Reload")) ...
//
// Clips advance in ModulePhase::Animation by the scaled frame time × the clip's speed while
// the player is active and enabled. Wrap modes: Once stops at the end (the clip is then not
// playing and its time returns to 0); Loop and PingPong play on, their time counting up while
// the sampled time wraps or bounces; ClampForever holds the last pose and stays playing.
// play() stops every other clip; a clip that is already playing carries on from where it is
// rather than rewinding. crossFade() fades the clip in and every other playing clip out over
// the fade length; a clip faded out to weight 0 stops. Unknown clip names warn and do nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/member_list.h"

namespace eng {

class AnimationSystem;

enum class WrapMode : unsigned char { Once, Loop, PingPong, ClampForever };

// One clip and its playback state.
struct AnimationClipState {
  std::string name;
  float length = 1;  // seconds
  float speed = 1;
  WrapMode wrapMode = WrapMode::Once;

  float time = 0;     // seconds played (× speed), not wrapped; settable
  float weight = 0;   // blend weight, 0..1
  bool enabled = false;  // playing

  float normalizedTime() const { return length > 0 ? time / length : 0; }
  void setNormalizedTime(float t) { time = t * length; }
  // The time within the clip that the pose is taken from.
  float sampleTime() const;

 private:
  friend class AnimationClipPlayer;
  float fadeTarget = 1;
  float fadeRate = 0;  // weight per second; 0: no fade
};

class AnimationClipPlayer : public Behaviour<AnimationClipPlayer> {
 public:
  std::vector<AnimationClipState> clips;
  std::string clip;               // the default clip
  bool playAutomatically = true;  // plays `clip` on every activation while nothing plays

  // Adds a clip, or updates the one of that name (resetting its playback). A length that is
  // not positive and finite is refused with a warning (nullptr).
  AnimationClipState* addClip(std::string name, float length, WrapMode wrap = WrapMode::Once, float speed = 1);
  bool hasClip(std::string_view name) const { return find(name) != nullptr; }
  // Null (with a warning) for an unknown name. Pointers last until clips are added.
  AnimationClipState* state(std::string_view name);
  const AnimationClipState* state(std::string_view name) const;

  // False (with a warning when the name is unknown) when nothing was started.
  bool play();
  bool play(std::string_view name);
  void crossFade(std::string_view name, float fadeLength = 0.3f);
  void stop();
  void stop(std::string_view name);
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  // Seconds; 0 (with a warning) for an unknown name.
  float clipLength(std::string_view name) const;

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  friend class AnimationSystem;

  const AnimationClipState* find(std::string_view name) const;
  AnimationClipState* find(std::string_view name) {
    return const_cast<AnimationClipState*>(static_cast<const AnimationClipPlayer*>(this)->find(name));
  }
  static void halt(AnimationClipState& s);
  void advance(float dt);

  MemberSlot<AnimationSystem> registration_;
};

}  // namespace eng
