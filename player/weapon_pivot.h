#pragma once
// The weapon pivot under "FPS Weapons": returns the weapon to the centre of the view and runs
// deadzone aiming. Declared with what the vitals and movement use; the weapon-view behaviour
// fills it in under these names.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {
class Animator;
}

class WeaponPivot : public eng::Behaviour<WeaponPivot> {
 public:
  eng::Ref<eng::Animator> PivotAnimatorComponent;
  eng::ObjectRef pivot;  // the point the weapon turns about

  bool noDeadzoneAiming = false;
  bool deadzoneLooking = false;
  bool deadzoneZooming = false;
  bool swayLeadingMode = false;
  bool swayLeadingFollowCrosshair = true;
  float horizontalSpeed = 1;
  float verticalSpeed = 1;
  float swayAmount = 1;
  float neutralSpeed = 0.2f;
  float maxFreeAimFOV = 15;
  eng::Vec3 animOffsetTarg;

  static void describe(eng::ClassBuilder<WeaponPivot>& c) {
    c.op("PlayJumpAnim", &WeaponPivot::PlayJumpAnim);
    c.op("PlayLandAnim", &WeaponPivot::PlayLandAnim);
  }

  // The weapon's jump and landing motions (the walker calls these).
  void PlayJumpAnim();
  void PlayLandAnim();
};
