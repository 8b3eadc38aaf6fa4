#include "weapons/weapon_behavior.h"

#include "core/settings_keys.h"
#include "core/scene_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

eng::Routine WeaponBehavior::Reload() {
  if (engine().settings().getInt(keys::TDM, 0) != 1)
    if (SceneController* controller = sceneController(engine())) controller->ShowLowAmmo();
  co_return;
}
