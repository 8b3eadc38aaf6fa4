#pragma once
// A countdown that keeps game time exactly. The seconds left are carried in double precision
// and mirrored into the component's own float field after every step: a float alone loses part
// of each frame's delta once it holds large values (near 2000 s a 60 fps mission ended three
// seconds early), while the field stays what the scene, other components and the console read
// and write. Used by the mission timer, the bomb countdown and the match clock.
#include <limits>

class Countdown {
 public:
  // Takes `dt` game seconds off the clock and writes the seconds left into `field`. A value
  // written into `field` since the last step (by the scene, a cheat, a test) is taken as the
  // new time left, so the field keeps its meaning for everyone else.
  void step(float& field, double dt);

  // The seconds left, in full precision (as of the last step).
  double left() const { return left_; }

 private:
  double left_ = 0;
  float written_ = std::numeric_limits<float>::quiet_NaN();  // what step() last wrote
};
