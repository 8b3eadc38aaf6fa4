#pragma once
// Floating-origin re-centring on the player, for large levels: once the player is farther than
// `threshold` from the world origin, the whole level (every root object but those on the
// layer that stays put) moves back by the player's position, with every live particle and the
// world positions that components keep (WorldShiftReceiver).
#include <vector>

#include "platform/core/component.h"

namespace eng {
class GameObject;
}
class WorldShiftReceiver;

class WorldRecenter : public eng::Behaviour<WorldRecenter> {
 public:
  // Objects on this layer are never moved (a sky, a distant backdrop).
  static constexpr int kFixedLayer = 14;

  float threshold = 700;
  bool refreshTerrain = true;
  float worldRecenterTime = -16;  // when the world was last moved back to the origin

  void lateUpdate() override;

 private:
  std::vector<eng::GameObject*> objects_;  // kept between re-centres, so a re-centre reuses them
  std::vector<WorldShiftReceiver*> receivers_;
};
