#include "player/gun_sway.h"

#include "platform/core/game_object.h"
#include "weapons/player_weapons.h"

void GunSway::update() {
  const PlayerWeapons* weapons = getComponent<PlayerWeapons>();
  const eng::GameObject* cam = weapons ? weapons->mainCamTransform.get() : nullptr;
  if (!cam) return;
  const eng::Transform& view = cam->transform();
  transform().setPositionAndRotation(view.position(), view.rotation());
}
