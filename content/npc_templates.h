#pragma once
// The simple NPCs of the story missions: their bodies, dead-body copies, "NPC Manager", and
// where they stand in the mission scene (a patrol on a storey, a dormant group woken by a
// trigger with a hostage beside it, a follower and a guide on the player's side), plus the
// pickups and a rocket launcher.
#include <string>

#include "content/weapon_models.h"
#include "platform/base/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace npc_content {

struct NpcKind {
  std::string name = "Simple NPC";
  int faction = 2;
  bool ragdoll = false;   // dies as a ragdoll (NPCs the player must protect)
  bool followOnUse = false;
  float hitPoints = 100;
  float aimSpread = 0.6f;  // metres a shot strays round its aim point, each way
  weapon_models::Shape weapon = weapon_models::Shape::Pistol;  // what it is seen holding
};

// An NPC at `base` (its feet), facing `yaw` degrees; hostile kinds die by a dead-body copy made
// from a template built once per scene and kind.
eng::GameObject& makeSimpleNpc(eng::Engine& engine, const NpcKind& kind, eng::Vec3 base, float yaw,
                               eng::GameObject* parent = nullptr);
// "NPC Manager" with the registry, and the navigation mesh the NPCs walk on.
void buildNpcManager(eng::Engine& engine);
// The NPCs and pickups of one mission's level container.
void placeMissionNpcs(eng::Engine& engine, eng::GameObject& level, eng::Vec3 spawn, int mission);

inline constexpr int kPatrolMission = 6;   // a patrol on the first storey
inline constexpr int kDormantMission = 9;  // a group woken by a trigger, and a hostage
inline constexpr int kFollowerMission = 4;  // a follower, and a guide who leads the way
inline constexpr int kPropsMission = 8;    // pickups and a rocket launcher

}  // namespace npc_content
