#include "content/mission_cover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "characters/squad/cover_node_script.h"
#include "characters/squad/dynamic_object_script.h"
#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "content/kit.h"
#include "content/mission_soldiers.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace mission_cover {

namespace {

using eng::GameObject;
using eng::Vec3;

// A soldier's node faces the player's start (-z): the wall is ahead of it.
const eng::Quat kFacingStart = eng::Quat::euler(0, 180, 0);
// Soldiers rise over their walls to fire; the player's side kneels behind its own.
constexpr float kSoldierPeekInset = 0.5f, kSoldierPeekHeight = 1.1f;
constexpr float kPlayerPeekInset = 0.5f, kPlayerPeekHeight = 0.6f;
// How far behind a wall the hiding spot is, and how high: low enough that the wall hides it
// from a standing player.
constexpr float kBehind = 0.65f;
constexpr float kHideHeight = 0.4f;
constexpr float kBarrelDamage = 150;
constexpr float kBarrelRadius = 5;

// A node at `hide` (world) whose firing spot lies `fire` (world offset) away, facing the start
// (facing -1) or away from it (+1). The node's own axes carry the offset: x along forward, y
// along up, z along right; facing -z its forward is -z and its right -x.
Brisvane::CoverNodeScript& node(kit::SceneMaker& m, GameObject& parent, const std::string& name, Vec3 hide, Vec3 fire,
                                float facing = -1) {
  GameObject& o = m.make(name, &parent);
  o.setTag("Cover");
  o.transform().setPosition(hide);
  o.transform().setRotation(facing < 0 ? kFacingStart : eng::Quat::identity());
  auto& n = o.addComponent<Brisvane::CoverNodeScript>();
  n.layerMask = mission_soldiers::sightMask();
  n.SightNodeOffSet = Vec3(facing * fire.z, fire.y, facing * fire.x);
  return n;
}

// Over the wall's middle, and round its end nearer the spawn line.
void wallNodes(kit::SceneMaker& m, GameObject& parent, Vec3 floor, int mission, const CoverWall& w) {
  const std::string prefix = "Cover " + std::to_string(mission) + " " + w.name;
  const float half = w.length / 2;
  const float z = floor.z + w.centre.z - w.facing * (kWallThickness / 2 + kBehind);
  const float y = floor.y + kHideHeight;
  node(m, parent, prefix + " Over", Vec3(floor.x + w.centre.x, y, z), Vec3(0, 1.1f, 0), w.facing);
  node(m, parent, prefix + " Side", Vec3(floor.x + w.centre.x + w.peekSide * (half - w.peekInset), y, z),
       Vec3(w.peekSide * 1.1f, w.peekHeight, 0), w.facing);
}

void table(kit::SceneMaker& m, GameObject& level, Vec3 floor, int mission) {
  const Vec3 size(1.6f, 0.9f, 0.8f);
  GameObject& t = m.make("Table", &level);
  t.transform().setPosition(floor + kTable + Vec3(0, size.y / 2, 0));
  t.transform().setRotation(kFacingStart);
  auto& body = t.addComponent<eng::Rigidbody>();
  body.isKinematic = true;  // stands until a soldier pushes it
  body.mass = 25;
  t.addComponent<eng::BoxCollider>().size = size;
  auto& look = t.addComponent<eng::Renderer>();
  look.size = size;
  look.setSharedMaterial(eng::Material::create("Table Wood", eng::Color(0.45f, 0.3f, 0.15f), eng::SurfaceLook::Wood));

  // The spot behind the table a soldier walks to; the push goes along its forward, toward the
  // player's start.
  GameObject& spot = m.make("Table Spot", &t);
  spot.transform().setLocalPosition({0, -size.y / 2, -0.9f});
  auto& push = spot.addComponent<Brisvane::DynamicObjectAddForceScript>();
  push.rigidBodyToAddForceTo = &body;
  push.forceToAdd = 30;
  push.shouldResetKinematic = true;
  push.timeUntilIsKinematicAgain = 2;

  auto& use = t.addComponent<Brisvane::DynamicObjectScript>();
  use.teamsToAlert = {agent_templates::kEnemyTeam};
  use.dynamicObjectTransform = &spot;
  use.lookForTeamsRadius = 12;
  use.oddsToLookEachCycle = 0.2f;

  // The hiding place the pushed table makes: off until the table has been used.
  auto& behind = node(m, level, "Cover " + std::to_string(mission) + " Table",
                      floor + kTable + Vec3(0, kHideHeight, 0.4f + kBehind), Vec3(0, 1.1f, 0));
  behind.isActive = false;
  push.coverNodeToActivate = &behind;
}

}  // namespace

std::vector<CoverWall> wallsOf(int mission) {
  std::vector<CoverWall> out;
  const mission_table::Mission* row = mission_table::find(mission);
  if (!row || !row->layout) return out;
  const mission_table::Layout& layout = *row->layout;
  const int n = std::min(row->enemies, layout.spotCount);
  for (int i = 0; i < n; ++i) {
    const mission_table::SoldierSpot& spot = layout.spots[i];
    out.push_back({.name = "S" + std::to_string(i + 1),
                   .centre = spot.at - Vec3(0, 0, mission_table::kSpotWallAhead),
                   .length = mission_table::kSpotWallLength,
                   .peekSide = spot.peekSide,
                   .peekInset = kSoldierPeekInset,
                   .peekHeight = kSoldierPeekHeight,
                   .facing = -1});
  }
  out.push_back({.name = "P",
                 .centre = layout.playerWall,
                 .length = mission_table::kSpotWallLength,
                 .peekSide = +1,  // away from the start's line: the wall's long side toward the soldiers
                 .peekInset = kPlayerPeekInset,
                 .peekHeight = kPlayerPeekHeight,
                 .facing = +1});
  return out;
}

bool wallFits(std::span<const mission_table::Mission> missions, int mission, const CoverWall& wall) {
  if (mission < 0 || static_cast<std::size_t>(mission) >= missions.size()) return false;
  const Vec3 centre = missions[static_cast<std::size_t>(mission)].spawn + wall.centre;
  constexpr float kRoom = 0.8f;  // a body's radius and a step
  const float hx = wall.length / 2 + kRoom, hz = kWallThickness / 2 + kRoom;
  auto blocks = [&](Vec3 p) {
    return std::abs(p.y - centre.y) < 1.5f && std::abs(p.x - centre.x) < hx && std::abs(p.z - centre.z) < hz;
  };
  for (const mission_table::Mission& other : missions) {
    if (blocks(other.spawn)) return false;
    for (int k = 0; k < other.enemies; ++k)
      if (blocks(other.spawn + mission_soldiers::soldierOffset(*other.layout, k))) return false;
  }
  return true;
}

void buildCoverWalls(kit::SceneMaker& m, GameObject& geometry, std::span<const mission_table::Mission> missions,
                     int mission) {
  if (mission < 0 || static_cast<std::size_t>(mission) >= missions.size()) return;
  const Vec3 floor = missions[static_cast<std::size_t>(mission)].spawn;
  const auto concrete = eng::Material::create("Cover Concrete", eng::Color(0.55f, 0.55f, 0.5f), eng::SurfaceLook::Concrete);
  for (const CoverWall& w : wallsOf(mission))
    if (wallFits(missions, mission, w))
      kit::solidBox(m.engine(), &geometry, "Cover Wall " + std::to_string(mission) + " " + w.name,
                  floor + w.centre + Vec3(0, kWallHeight / 2, 0), {w.length, kWallHeight, kWallThickness}, concrete);
}

void placeMissionCover(kit::SceneMaker& m, GameObject& level, std::span<const mission_table::Mission> missions,
                       int mission) {
  if (mission < 0 || static_cast<std::size_t>(mission) >= missions.size()) return;
  const mission_table::Mission& row = missions[static_cast<std::size_t>(mission)];
  const Vec3 floor = row.spawn;
  GameObject& nodes = m.make("Cover Nodes", &level);
  for (const CoverWall& w : wallsOf(mission))
    if (wallFits(missions, mission, w)) wallNodes(m, nodes, floor, mission, w);
  if (!row.layout || !row.layout->props) return;  // the soldiers hide behind the walls and nothing else
  table(m, level, floor, mission);
  const eng::ObjectRef blast(&agent_weapons::makeExplosionTemplate(
      m.engine(), "Mission " + std::to_string(mission) + " Barrel Explosion", kBarrelDamage, kBarrelRadius));
  for (const Vec3& b : kBarrels) agent_weapons::makeExplosiveBarrel(m.engine(), &level, floor + b, blast);
}

}  // namespace mission_cover
