#pragma once
// A platform sliding back and forth diagonally (x falling as z rises) between the depths of its
// two end points; the player rides it (the walker parents the body to it on a contact from
// above). Ejected shells that land on it go back to the object pool.
#include "core/world_shift.h"
#include "platform/base/math.h"
#include "platform/core/component.h"

class MovingPlatform : public eng::Behaviour<MovingPlatform>, public WorldShiftReceiver {
 public:
  eng::Vec3 pointA;  // ends of the travel, set in the scene (their depth coordinates bound it)
  eng::Vec3 pointB;
  float speed = 1;   // travel per 1/60 s
  float direction = 1;

  void update() override;
  void onCollisionEnter(const eng::Collision& collision) override;
  void OnWorldShift(eng::Vec3 offset) override;
};
