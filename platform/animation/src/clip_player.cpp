/*
 * Plays named clips on a game object by keeping a time, weight and fade for each; it poses nothing
 * itself. Starting or cross-fading sets these values, and advance() then moves them along until a
 * clip ends or has faded out. Several clips can be enabled at once during a fade. A clip at rest
 * is always brought there by halt(), so every later start begins from the same values.
 */
#include "platform/animation/clip_player.h"

#include <cmath>
#include <string>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {

// Maps the running time, which may lie outside the clip, to a point within it. With length 2, a
// time of 5 gives 1 under Loop and 2 under ClampForever.
float AnimationClipState::sampleTime() const {
  switch (wrapMode) {
    case WrapMode::Loop: return repeat(time, length);
    case WrapMode::PingPong: return pingPong(time, length);
    case WrapMode::Once:
    case WrapMode::ClampForever: return clamp(time, 0.0f, length);
  }
  return time;
}

void AnimationClipPlayer::awake() { engine().ensureModule<AnimationSystem>().add(*this); }

void AnimationClipPlayer::onDestroy() {
  if (registration_.owner) registration_.owner->remove(*this);
}

void AnimationClipPlayer::onEnable() {
  if (playAutomatically && !clip.empty() && !isPlaying()) play(clip);
}

AnimationClipState* AnimationClipPlayer::addClip(std::string name, float length, WrapMode wrap, float speed) {
  // Written as !(length > 0) so that NaN is refused too.
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(speed)) {
    log::warning("clip player on '" + gameObject().name() + "': clip '" + name + "' needs a positive length and a finite speed");
    return nullptr;
  }
  AnimationClipState* s = find(name);
  if (!s) {
    clips.emplace_back();
    s = &clips.back();
    s->name = std::move(name);
  }
  s->length = length;
  s->wrapMode = wrap;
  s->speed = speed;
  // Adding a name again updates the existing clip, and this also stops it if it was playing.
  halt(*s);
  return s;
}

const AnimationClipState* AnimationClipPlayer::find(std::string_view name) const {
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

AnimationClipState* AnimationClipPlayer::state(std::string_view name) {
  AnimationClipState* s = find(name);
  if (!s) log::warning("clip player on '" + gameObject().name() + "': no clip '" + std::string(name) + "'");
  return s;
}

const AnimationClipState* AnimationClipPlayer::state(std::string_view name) const {
  const AnimationClipState* s = find(name);
  if (!s) log::warning("clip player on '" + gameObject().name() + "': no clip '" + std::string(name) + "'");
  return s;
}

void AnimationClipPlayer::halt(AnimationClipState& s) {
  s.enabled = false;
  s.time = 0;
  s.weight = 0;
  s.fadeRate = 0;
  s.fadeTarget = 1;
}

bool AnimationClipPlayer::play() {
  if (clip.empty()) {
    log::warning("clip player on '" + gameObject().name() + "': no default clip to play");
    return false;
  }
  return play(clip);
}

bool AnimationClipPlayer::play(std::string_view name) {
  AnimationClipState* target = state(name);
  if (!target) return false;
  for (auto& c : clips)
    if (&c != target) halt(c);
  // A target that is already playing keeps its time, so repeated play() calls do not restart it.
  if (!target->enabled) target->time = 0;
  target->enabled = true;
  target->weight = 1;
  target->fadeRate = 0;
  target->fadeTarget = 1;
  return true;
}

void AnimationClipPlayer::crossFade(std::string_view name, float fadeLength) {
  if (!(fadeLength > 0) || !std::isfinite(fadeLength)) {
    play(name);
    return;
  }
  AnimationClipState* target = state(name);
  if (!target) return;
  // The rate is weight per second: a fade of 0.5 seconds gives 2, so a step of 0.1 seconds moves a
  // weight by 0.2.
  const float rate = 1 / fadeLength;
  for (auto& c : clips) {
    if (&c == target || !c.enabled) continue;
    c.fadeTarget = 0;
    c.fadeRate = rate;
  }
  // A target already under way keeps its time and weight and fades on from there, which avoids a
  // jump.
  if (!target->enabled) {
    target->time = 0;
    target->weight = 0;
    target->enabled = true;
  }
  target->fadeTarget = 1;
  target->fadeRate = rate;
}

void AnimationClipPlayer::stop() {
  for (auto& c : clips) halt(c);
}

void AnimationClipPlayer::stop(std::string_view name) {
  if (AnimationClipState* s = state(name)) halt(*s);
}

bool AnimationClipPlayer::isPlaying() const {
  for (const auto& c : clips)
    if (c.enabled) return true;
  return false;
}

bool AnimationClipPlayer::isPlaying(std::string_view name) const {
  const AnimationClipState* s = find(name);
  return s && s->enabled;
}

float AnimationClipPlayer::clipLength(std::string_view name) const {
  const AnimationClipState* s = state(name);
  return s ? s->length : 0.0f;
}

void AnimationClipPlayer::advance(float dt) {
  for (auto& c : clips) {
    if (!c.enabled) continue;
    c.time += dt * c.speed;
    if (c.fadeRate > 0) {
      // The fade follows the size of dt, not the clip's speed, so slow or reversed clips fade at
      // the same pace.
      c.weight = moveTowards(c.weight, c.fadeTarget, c.fadeRate * std::fabs(dt));
      if (c.weight == c.fadeTarget) c.fadeRate = 0;
      // Testing the target too spares a clip that is fading in from 0.
      if (c.weight <= 0 && c.fadeTarget <= 0) {
        halt(c);
        continue;
      }
    }
    // A Once clip can end at either side, the start being for negative speeds. ClampForever stays
    // enabled and holds its end.
    if (c.wrapMode == WrapMode::Once && (c.time >= c.length || c.time < 0)) halt(c);
  }
}

}  // namespace eng
