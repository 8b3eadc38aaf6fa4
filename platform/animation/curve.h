#pragma once
// Keyframed curves: values authored at times, joined by cubic Hermite segments.
//
//   eng::AnimationCurve bob{{0, 0, 0, 2}, {0.5f, 1}, {1, 0, -2, 0}};
//   float y = bob.evaluate(0.25f);
//
// Between two keys the segment runs from the left key's value with its out-tangent to the
// right key's value with its in-tangent (tangents are value per second). A non-finite tangent
// makes the segment a step: it holds the left key's value until the right key. Outside the keys
// the curve clamps to the first or last value unless a wrap mode repeats it. An empty curve is
// 0 everywhere.
#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

// How a curve continues before its first key and after its last.
enum class CurveWrap : unsigned char {
  Clamp,     // hold the end value
  Loop,      // repeat the key span
  PingPong,  // repeat it back and forth
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time (equal times keep their given order).
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1), clamped outside. Equal times give a constant.
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  // The same value everywhere.
  static AnimationCurve constant(float value);
  // From (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

  float evaluate(float t) const;

  // Inserts a key in time order; returns its index. Non-finite times or values are refused
  // (with a warning) and return -1.
  int addKey(Keyframe key);
  int addKey(float time, float value) { return addKey(Keyframe{time, value, 0, 0}); }
  // Out-of-range indices do nothing.
  void removeKey(int index);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  float firstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  CurveWrap preWrap = CurveWrap::Clamp;
  CurveWrap postWrap = CurveWrap::Clamp;

 private:
  void sortKeys();
  std::vector<Keyframe> keys_;
};

}  // namespace eng
