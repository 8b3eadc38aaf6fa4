// Every frame the player's parts run in one order: the input snapshot, the vitals, the body,
// the look, the camera, then the weapons, which read the view and stance of this frame.
#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/ironsights.h"
#include "player/weapon_pivot.h"
#include "player/input_control.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

template <class T>
int orderOf() {
  return eng::TypeInfo::of<T>().order;
}

TEST(PlayerExecutionOrder, InputPlayerWalkerLookCameraSwayPivotWeaponsThenAimView) {
  struct Step {
    const char* name;
    int order;
  };
  const Step chain[] = {
      {"InputControl", orderOf<InputControl>()},
      {"FPSPlayer", orderOf<FPSPlayer>()},
      {"FPSRigidBodyWalker", orderOf<FPSRigidBodyWalker>()},
      {"SmoothMouseLook", orderOf<SmoothMouseLook>()},
      {"CameraControl", orderOf<CameraControl>()},
      {"GunSway", orderOf<GunSway>()},
      {"WeaponPivot", orderOf<WeaponPivot>()},
      {"PlayerWeapons", orderOf<PlayerWeapons>()},
      {"Ironsights", orderOf<Ironsights>()},
  };
  for (std::size_t i = 1; i < std::size(chain); ++i)
    EXPECT_LT(chain[i - 1].order, chain[i].order) << chain[i - 1].name << " before " << chain[i].name;
  // The slots run with their inventory.
  EXPECT_EQ(orderOf<WeaponBehavior>(), orderOf<PlayerWeapons>());
  // Both are after every player part, not merely after the default order.
  EXPECT_LT(orderOf<PlayerWeapons>(), 0);
}

}  // namespace
