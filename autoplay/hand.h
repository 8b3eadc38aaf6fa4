#pragma once
// The autoplayer's hand: how long it takes to react to what it sees, how fast it can turn the
// view, and how far off its aim is while it tracks a target.
#include "platform/base/math.h"

namespace eng {
class Random;
}

namespace autoplay {

// View angles in degrees: yaw positive turning right (from +z toward +x), pitch positive up.
struct Angles {
  float yaw = 0;
  float pitch = 0;
};
Angles anglesOf(eng::Vec3 direction);

// The turn from `now` toward `want` for one frame: the shorter way round, at most
// `maxDegreesPerSecond * dt` in all (both axes scaled together, so the view moves straight).
Angles boundedTurn(Angles now, Angles want, float maxDegreesPerSecond, float dt);

// A delay between first seeing something and acting on it.
struct Reaction {
  float delay = 0.3f;
  float waited = 0;
  bool running = false;
  void start(float seconds) {
    delay = seconds;
    waited = 0;
    running = true;
  }
  void stop() { running = false; }
  // Advances by dt; true once the delay has passed (and from then on while running).
  bool step(float dt) {
    if (!running) return false;
    waited += dt;
    return waited >= delay;
  }
};

// The offset of the aim from a tracked target: large on a new target, shrinking while the hand
// stays on it, never quite zero.
struct AimError {
  float startDegrees = 6;     // the first offset's size
  float floorDegrees = 0.4f;  // what a steady hand keeps
  float halfLife = 0.35f;     // seconds for the offset to halve while tracking
  Angles offset;
  float size = 0;
  // A new target: an offset of `startDegrees` in a random direction.
  void retarget(eng::Random& random);
  void track(float dt);
};

}  // namespace autoplay
