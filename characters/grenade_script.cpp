/*
 * Stores the aim point and flags that one was given.
 */
#include "characters/grenade_script.h"

namespace Brisvane {

void GrenadeScript::SetTarget(eng::Vec3 aimPoint) {
  target = aimPoint;
  hasTarget = true;
}

}  // namespace Brisvane
