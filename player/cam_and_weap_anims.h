#pragma once
// Animated bob values on the look object, written only by animation data.
#include "platform/core/component.h"
#include "platform/base/math.h"

class CamAndWeapAnims : public eng::Behaviour<CamAndWeapAnims> {
 public:
  eng::Vec3 camPosAnim;
  eng::Vec3 camAngleAnim;
  eng::Vec3 weapPosAnim;
  eng::Vec3 weapAngleAnim;
};
