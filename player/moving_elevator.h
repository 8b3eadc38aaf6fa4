#pragma once
// A lift moving straight up and down between its start height (the top) and a lower point,
// first upward; the player rides it (the walker parents the body to it on a contact from
// above). Ejected shells that land on it go back to the object pool.
#include "core/world_shift.h"
#include "platform/base/math.h"
#include "platform/core/component.h"

class MovingElevator : public eng::Behaviour<MovingElevator>, public WorldShiftReceiver {
 public:
  eng::Vec3 pointB;  // lower end of the travel, set in the scene
  eng::Vec3 pointA;  // upper end: its own start position
  float speed = 1;   // travel per 1/60 s
  float direction = 1;  // +1 up

  void update() override;
  void onCollisionEnter(const eng::Collision& collision) override;
  void OnWorldShift(eng::Vec3 offset) override;

 private:
  bool started_ = false;  // pointA taken
};
