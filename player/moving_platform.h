#pragma once
// A platform sliding back and forth in a level; the player rides it (the walker parents the
// body to it on a contact from above). Declared with what the walker uses; the level-volume work
// fills in its motion under these names.
#include "platform/core/component.h"
#include "platform/base/math.h"

class MovingPlatform : public eng::Behaviour<MovingPlatform> {
 public:
  eng::Vec3 pointA;  // ends of the travel, set in the scene (their depth coordinates bound it)
  eng::Vec3 pointB;
  float speed = 1;   // travel per 1/60 s
  float direction = 1;
};
