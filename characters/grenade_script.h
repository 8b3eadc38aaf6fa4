#pragma once
// An agent's thrown grenade: its settings and the launch request; the flight, warning and blast
// are added on top of these names.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class GrenadeScript : public eng::Behaviour<GrenadeScript> {
 public:
  float timeTilExplode = 3;
  eng::ObjectRef explosion;
  eng::Vec3 target;
  float warningRadius = 7;
  float timeUntilWarningCanBeGiven = 1;
  bool hasTarget = false;
  uint32_t layerMask = 0;
  bool warned = false;
  bool canBeWarnedYet = false;
  float runAwayBuffer = 3;

  static void describe(eng::ClassBuilder<GrenadeScript>& c) { c.op("SetTarget", &GrenadeScript::SetTarget); }
  void SetTarget(eng::Vec3 aimPoint);
};

}  // namespace Brisvane
