#include "player/weapon_pivot.h"

#include "platform/animation/animator.h"

namespace {
constexpr int kWeaponJump = eng::Animator::stringToHash("WeaponJump");
constexpr int kWeaponLand = eng::Animator::stringToHash("WeaponLand");
}  // namespace

void WeaponPivot::PlayJumpAnim() {
  if (eng::Animator* a = PivotAnimatorComponent.get()) a->setTrigger(kWeaponJump);
}

void WeaponPivot::PlayLandAnim() {
  if (eng::Animator* a = PivotAnimatorComponent.get()) a->setTrigger(kWeaponLand);
}
