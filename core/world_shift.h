#pragma once
// A floating-origin re-centre moves the whole level by one offset. Components that keep world
// positions of their own (a lift's end points, an agent's memory of where it saw its target)
// implement this next to their class, so the re-centring shifts those too and nothing jumps.
#include "platform/base/math.h"

class WorldShiftReceiver {
 public:
  virtual ~WorldShiftReceiver() = default;
  // Every world position the component keeps moves by `offset`.
  virtual void OnWorldShift(eng::Vec3 offset) = 0;
};
