/*
 * Switches aiming on, first storing the spine's present rotation so lastSpineRotation starts from
 * the current pose.
 */
#include "characters/rotate_to_aim_gun_script.h"

#include "platform/core/game_object.h"

namespace Brisvane {

void RotateToAimGunScript::Activate() {
  if (eng::GameObject* spine = spineBone.get()) lastSpineRotation = spine->transform().rotation();
  isEnabled = true;
}

}  // namespace Brisvane
