/*
 * Evaluates a curve through timed keys by cubic Hermite interpolation. The constructor, sortKeys()
 * and addKey() keep the keys finite and in time order, which the binary searches rely on.
 * evaluate() first wraps a time outside the keys, then finds the segment around it and blends its
 * values and tangents.
 */
#include "platform/animation/curve.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Tangents are not checked, because evaluate() gives non-finite ones a meaning.
  const auto bad = std::remove_if(keys_.begin(), keys_.end(), [](const Keyframe& k) {
    return !std::isfinite(k.time) || !std::isfinite(k.value);
  });
  if (bad != keys_.end()) {
    log::warning("animation curve: dropped keys with a non-finite time or value");
    keys_.erase(bad, keys_.end());
  }
  sortKeys();
}

void AnimationCurve::sortKeys() {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return constant(v1);
  // Using the slope for both inner tangents makes the cubic a straight line. For (0, 0) to (2, 4)
  // the slope is 2, and evaluate(1) gives 0.5 + 2 - 0.5 = 2.
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve{{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}

AnimationCurve AnimationCurve::constant(float value) { return AnimationCurve{{0, value, 0, 0}}; }

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return constant(v1);
  return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

int AnimationCurve::addKey(Keyframe key) {
  if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
    log::warning("animation curve: refused a key with a non-finite time or value");
    return -1;
  }
  // After any keys of the same time, so a later key wins at its own time.
  const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                   [](float t, const Keyframe& k) { return t < k.time; });
  const auto placed = keys_.insert(at, key);
  return static_cast<int>(placed - keys_.begin());
}

void AnimationCurve::removeKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1 || !std::isfinite(t)) return keys_.front().value;
  const float first = keys_.front().time, last = keys_.back().time;
  const float span = last - first;
  // A zero span is excluded since there is no range to wrap into. With keys from 1 to 3, looping
  // takes 4 to 1 + repeat(3, 2) = 2. Other wrap modes fall through to the end values below.
  if (span > 0 && (t < first || t > last)) {
    const CurveWrap wrap = t < first ? preWrap : postWrap;
    if (wrap == CurveWrap::Loop) t = first + repeat(t - first, span);
    else if (wrap == CurveWrap::PingPong) t = first + pingPong(t - first, span);
  }
  if (t <= first) return keys_.front().value;
  if (t >= last) return keys_.back().value;

  // The first key after t; the segment is [hi - 1, hi].
  const auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  // The two returns above leave t strictly between the end keys, so both hi - 1 and hi exist.
  const Keyframe& a = *(hi - 1);
  const Keyframe& b = *hi;
  const float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  // A non-finite tangent on either side makes a step: the value holds until the next key.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per unit of time while s runs 0..1, hence the factor dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace eng
