#include "weapons/weapon_behavior.h"

#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/settings_store.h"

eng::Routine WeaponBehavior::Reload() {
  if (engine().settings().getInt(keys::TDM, 0) != 1)
    if (eng::GameObject* gc = engine().find("GameController"))
      if (auto* controller = gc->getComponent<GameController>()) controller->ShowLowAmmo();
  co_return;
}
