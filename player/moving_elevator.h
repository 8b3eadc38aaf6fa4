#pragma once
// A lift moving between its start height and a lower point; the player rides it (the walker
// parents the body to it on a contact from above). Declared with what the walker uses; the
// level-volume work fills in its motion under these names.
#include "platform/core/component.h"
#include "platform/base/math.h"

class MovingElevator : public eng::Behaviour<MovingElevator> {
 public:
  eng::Vec3 pointB;  // lower end of the travel, set in the scene
  eng::Vec3 pointA;  // upper end: its own start position
  float speed = 1;   // travel per 1/60 s
  float direction = 1;  // +1 up
};
