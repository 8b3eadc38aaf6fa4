#pragma once
// Shared vocabulary of the squad agents: the enumerations stored as integers, and the physics
// and navigation helpers every agent component uses for its line checks.
#include <cmath>
#include <cstdint>

#include "platform/base/math.h"

namespace eng {
class Engine;
class PhysicsWorld;
}  // namespace eng

namespace Brisvane {

// The tag of the agents' explosive barrels: agents' projectiles damage them as they do hit boxes.
inline constexpr const char* kBarrelTag = "ExplosiveBarrel";

enum class AIType : int { Berserker = 0, Tactical = 1, Custom = 2, Skirmish = 3 };
enum class IdleBehaviour : int { Search = 1, Patrol = 2, Wander = 3, MoveToTransform = 4, Custom = 5 };
enum class AIBehaviour : int {
  GoToMoveTarget = 0,
  Cover = 1,
  Search = 2,
  Dodging = 3,
  Patrolling = 4,
  Wander = 5,
  UseDynamicObject = 6,
  InvestigateSound = 7,
  Custom = 8,
  MoveToTransform = 9,
  RunFromGrenade = 10,
  Skirmish = 11,
  Parkour = 12,
  Stagger = 13,
  ThrowGrenade = 14,
};
enum class BehaviourLevel : int { None = 0, Idle = 1, Combat = 2 };

const char* behaviourName(AIBehaviour kind);

// Execution order of the squad-AI classes: the registry is created before anything registers
// with it; per frame the navigation adapter measures, then the core decides, then the body
// follows.
namespace ai_order {
inline constexpr int kController = -500;
inline constexpr int kNavmeshInterface = 100;
inline constexpr int kBaseScript = 110;
inline constexpr int kBehaviours = 115;
inline constexpr int kAnimation = 120;
inline constexpr int kGun = 130;
}  // namespace ai_order

// True when something on `mask` lies on the segment a→b.
bool lineBlocked(eng::Engine& e, eng::Vec3 a, eng::Vec3 b, uint32_t mask);
// As above, with the first hit point.
bool lineBlocked(eng::Engine& e, eng::Vec3 a, eng::Vec3 b, uint32_t mask, eng::Vec3& hitPoint);

inline bool finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace Brisvane
