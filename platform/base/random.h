#pragma once
// The engine's seeded random numbers (a small PCG generator: same seed, same sequence on every
// machine).
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t nextU32();
  // [0, 1)
  float value();
  // [a, b] inclusive; bounds given high-to-low are swapped.
  float range(float a, float b);
  // [a, b) with b excluded. Equal bounds give a; bounds given high-to-low (a > b) give a value
  // in (b, a], keeping the second bound the excluded one.
  int range(int a, int b);
  // [0, n) for n > 0, else 0.
  int index(int n) { return n > 0 ? range(0, n) : 0; }
  bool coinFlip() { return (nextU32() >> 31) != 0; }

 private:
  uint64_t state_ = 0, inc_ = 0, seed_ = 0;
};

}  // namespace eng
