#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/countdown.h"

namespace {

// 2000 s at 30, 60 and 120 frames per second come out at 2000 s of frame deltas, however small
// each delta is next to the time left.
TEST(Countdown, LosesNoTimeAtAnyFrameRate) {
  for (const int fps : {30, 60, 120}) {
    const float dt = 1.0f / static_cast<float>(fps);
    float timer = 2000;
    Countdown clock;
    double counted = 0;
    long frames = 0;
    while (timer > 0) {
      clock.step(timer, dt);
      counted += dt;
      ++frames;
    }
    EXPECT_NEAR(counted, 2000.0, dt) << fps << " fps";
    EXPECT_NEAR(clock.left(), 2000.0 - counted, 1e-9) << fps << " fps";
    EXPECT_EQ(frames, std::lround(2000.0 * fps) + (counted < 2000 ? 1 : 0)) << fps << " fps";
  }
}

// The field is the countdown's public face: whatever is written into it is the time left from
// then on, also a value that only differs in the last bit.
TEST(Countdown, AValueWrittenIntoTheFieldIsTakenOver) {
  float timer = 200;
  Countdown clock;
  clock.step(timer, 0.5);
  EXPECT_EQ(timer, 199.5f);
  timer = 5;
  clock.step(timer, 1);
  EXPECT_EQ(timer, 4.0f);
  EXPECT_DOUBLE_EQ(clock.left(), 4.0);
  timer = std::nextafter(4.0f, 5.0f);
  clock.step(timer, 0);
  EXPECT_DOUBLE_EQ(clock.left(), static_cast<double>(std::nextafter(4.0f, 5.0f)));
  // A delta that is not a number takes nothing off.
  clock.step(timer, NAN);
  EXPECT_EQ(timer, std::nextafter(4.0f, 5.0f));
}

}  // namespace
