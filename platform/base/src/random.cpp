#include "platform/base/random.h"

#include <utility>

namespace eng {

void Random::setSeed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  nextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  nextU32();
}

uint32_t Random::nextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() { return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::range(float a, float b) {
  if (a > b) std::swap(a, b);
  const float u = static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f);  // [0, 1]
  const float r = a + (b - a) * u;
  return r > b ? b : r;
}

int Random::range(int a, int b) {
  if (a == b) return a;
  const bool flipped = a > b;
  // Span of the half-open range, computed wide so extreme bounds cannot overflow.
  const int64_t lo = flipped ? int64_t(b) + 1 : a;
  const uint64_t span = flipped ? uint64_t(int64_t(a) - b) : uint64_t(int64_t(b) - a);
  // Lemire's nearly-divisionless reduction would be faster; a 64-bit modulo of two draws is
  // unbiased enough for gameplay and keeps the sequence simple.
  const uint64_t r = (uint64_t(nextU32()) << 32 | nextU32()) % span;
  return static_cast<int>(lo + int64_t(r));
}

}  // namespace eng
