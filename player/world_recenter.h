#pragma once
// Floating-origin re-centring on the player. Declared with what the camera reads; the
// level-volume work fills it in under these names.
#include "platform/core/component.h"

class WorldRecenter : public eng::Behaviour<WorldRecenter> {
 public:
  float threshold = 700;
  float worldRecenterTime = -16;  // when the world was last moved back to the origin
};
