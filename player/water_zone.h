#pragma once
// A body of water: a trigger volume that sets the walker's water flags while the player's body
// is inside (wading, swimming, eyes under the surface). Only what the walker relies on is here;
// the level-volume work adds the splashes, fog, light and sound under these names.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Collider;
}
class FPSRigidBodyWalker;

class WaterZone : public eng::Behaviour<WaterZone> {
 public:
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // the player's walker, found at start

  void start() override;
  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  // The height of the water's surface: the top of the volume's bounds.
  float surfaceHeight() const;

 private:
  FPSRigidBodyWalker* walkerOf(eng::Collider& other);
  bool swimStarted_ = false;  // swimStartTime stamped during this stay
  bool diveStarted_ = false;  // diveStartTime stamped during this dive
};
