#pragma once
// The level volumes of the movement test level: a damage zone, an instant-death volume, a lift
// with its crush volume, a moving platform, a ladder, an edge to climb with the trigger that
// re-arms it, a weapon spawn, the pool's underwater look, and loose boxes to carry and throw.
#include "platform/base/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace level_volumes_content {

// Where things stand, for tests and scripts (world positions).
inline constexpr eng::Vec3 kDamageZoneCentre{25, 1, 22};
inline constexpr eng::Vec3 kDeathVolumeCentre{32, 1, 22};
inline constexpr eng::Vec3 kLiftTop{40, 3.25f, 22};  // the lift's deck centre at its top
inline constexpr float kLiftBottomY = 0.25f;
inline constexpr float kLiftSpeed = 0.02f;  // per 1/60 s: 1.2 m/s
inline constexpr eng::Vec3 kPlatformStart{60, 1, 20};
inline constexpr float kPlatformNearZ = 19;
inline constexpr float kPlatformFarZ = 27;
inline constexpr float kPlatformSpeed = 0.01f;
inline constexpr eng::Vec3 kLadderFoot{75, 0, 24};   // the ladder rises from here along +y, wall behind it
inline constexpr float kLadderTop = 6;
inline constexpr eng::Vec3 kEdgeFoot{85, 0, 24};     // the ledge's face is at z = 24, its top at y = 2
inline constexpr float kEdgeHeight = 2;
inline constexpr eng::Vec3 kWeaponSpawnAt{95, 0.5f, 22};
inline constexpr eng::Vec3 kLightBoxAt{28, 0.25f, 28};  // 0.5 kg
inline constexpr eng::Vec3 kHeavyBoxAt{30, 0.25f, 28};  // 2 kg

// Adds every volume under `level`; `pool` is the pool's water object (gets its underwater look).
void addLevelVolumes(eng::Engine& engine, eng::GameObject& level, eng::GameObject* pool);

}  // namespace level_volumes_content
