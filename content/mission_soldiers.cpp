/*
 * Fills a mission's level with its soldiers and sets up what they work with: the AI controller,
 * the navigation settings, the player's partner and the player as a target. Layout positions are
 * offsets from the mission's spawn point, so adding that point gives the place in the world.
 * Soldiers are built first, sharing one armoury and one set of fire turns; if there are enough of
 * them, a command post then joins the finished soldiers into a squad.
 */
#include "content/mission_soldiers.h"

#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/fire_turns.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/squad.h"
#include "characters/squad/target_script.h"
#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "content/kit.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace mission_soldiers {

namespace {

// Starts with every layer and takes five out. A ray cast with this mask passes through those and
// stops at whatever else it meets, so walls block sight but the characters' own bodies do not.
constexpr uint32_t kSightMask = ~(layers::bit(layers::kIgnoreRaycast) | layers::bit(layers::kPlayer) |
                                  layers::bit(layers::kShells) | layers::bit(layers::kCharacters) |
                                  layers::bit(layers::kWater));

using eng::GameObject;
using eng::Vec3;

// The command post stands among the soldiers' walls: every soldier of the floor is within its
// reach when it calls for a captain.
constexpr Vec3 kPostAt{0, 0, 20};

// `at` is a position in the world, not relative to `parent`, so callers add the floor point
// themselves.
GameObject& place(kit::SceneMaker& m, GameObject& parent, const std::string& name, Vec3 at) {
  GameObject& o = m.make(name, &parent);
  o.transform().setPosition(at);
  return o;
}

Brisvane::FlankingRoute& route(kit::SceneMaker& m, GameObject& post, const char* name, Vec3 floor,
                               std::span<const Vec3> points) {
  GameObject& r = m.make(name, &post);
  auto& fr = r.addComponent<Brisvane::FlankingRoute>();
  // Points keep the order of the row and are numbered from 1: points[0] of the left route becomes
  // "Left Flank 1".
  for (std::size_t i = 0; i < points.size(); ++i)
    fr.route.emplace_back(&place(m, r, std::string(name) + " " + std::to_string(i + 1), floor + points[i]));
  return fr;
}

// Needs at least one soldier, already built as an agent, since the first becomes captain and the
// script of each is looked up here.
void buildCommandPost(kit::SceneMaker& m, GameObject& level, Vec3 floor, const mission_table::CommandPost& row,
                      std::span<GameObject* const> soldiers) {
  using namespace Brisvane;
  GameObject& post = m.make("Command Post", &level);
  post.transform().setPosition(floor + kPostAt);
  auto& cc = post.addComponent<CommandCenter>();
  cc.attackingStartingPos = &post;
  cc.defendingStartingPos = &place(m, post, "Target Area", floor + row.area);
  cc.targetTeams = {agent_templates::kPlayerTeam};
  cc.commandTeams = {agent_templates::kEnemyTeam};
  cc.targetAreaRadius = row.radius;
  cc.flankingRoutes.emplace_back(&route(m, post, "Left Flank", floor, row.left));
  cc.flankingRoutes.emplace_back(&route(m, post, "Right Flank", floor, row.right));
  for (std::size_t i = 0; i < std::size(row.suppressing); ++i)
    cc.suppressingPositions.emplace_back(
        &place(m, post, "Suppressing Position " + std::to_string(i + 1), floor + row.suppressing[i]));

  auto& captain = soldiers.front()->addComponent<CaptainScript>();
  auto& setter = post.addComponent<SquadMemberSetter>();
  setter.captain = &captain;
  // The loop includes the first soldier, so the captain is also a member of his own squad.
  for (GameObject* s : soldiers) {
    auto& follower = s->addComponent<FormationFollower>();
    follower.baseScript = s->getComponent<BaseScript>();
    setter.squadMembers.emplace_back(&follower);
  }
  captain.baseScript = soldiers.front()->getComponent<BaseScript>();
}

}  // namespace

int enemiesFor(int mission) {
  const mission_table::Mission* row = mission_table::find(mission);
  return row ? row->enemies : 0;
}

uint32_t sightMask() { return kSightMask; }

// An index outside the layout gives a zero offset, which is the player's own start, so a mission
// must not have more enemies than its layout has spots.
Vec3 soldierOffset(const mission_table::Layout& layout, int index) {
  if (index < 0 || index >= layout.spotCount) return Vec3();
  return layout.spots[index].at;
}

void buildSquadWorld(kit::SceneMaker& m) {
  eng::GameObject& ai = m.make("AI Controller");
  auto& controller = ai.addComponent<Brisvane::ControllerScript>();
  controller.layerMask = kSightMask;
  auto& bake = ai.addComponent<eng::NavMeshBakeSettings>();
  // Only the ground layer is baked. The radius keeps paths 0.4 away from edges, so a passage
  // narrower than about 0.8 is closed to the agents.
  bake.settings.layerMask = layers::bit(layers::kGround);
  bake.settings.agentRadius = 0.4f;
  bake.settings.cellSize = 0.3f;
}

void buildCompanion(kit::SceneMaker& m) {
  // Made inactive, under the name by which the mission controller's wiring finds it.
  eng::GameObject& companion = m.make("CompanionAi", nullptr, false);
  companion.setTag("Player1");
  const agent_weapons::Armoury arms =
      agent_weapons::makeArmoury(m.engine(), "Companion", agent_weapons::companionTuning());
  agent_templates::buildAgent(m.engine(), companion, agent_templates::AgentKind::Companion,
                              agent_templates::kPlayerTeam, &arms);
}

void placeMissionSoldiers(kit::SceneMaker& m, GameObject& level, int mission) {
  using agent_templates::AgentKind;
  const mission_table::Mission* row = mission_table::find(mission);
  // A mission outside the table leaves the level untouched.
  if (!row) return;
  const Vec3 spawn = row->spawn;
  const int n = row->enemies;
  const agent_weapons::Armoury arms =
      agent_weapons::makeArmoury(m.engine(), "Mission " + std::to_string(mission) + " Enemy",
                                 agent_templates::gunTuningFor(AgentKind::StoryEnemy, mission));
  // One object for the whole mission: every gun below points to it, so the limit on firing at once
  // holds across all the soldiers, not for each one.
  auto& turns = m.make("Fire Turns", &level).addComponent<Brisvane::FireTurns>();
  turns.turns = row->difficulty.firingAtOnce;
  turns.turnLength = 2;
  std::vector<GameObject*> soldiers;
  for (int i = 0; i < n; ++i) {
    GameObject& soldier = m.make("Enemy " + std::to_string(i + 1), &level);
    soldier.transform().setPosition(spawn + soldierOffset(*row->layout, i));
    soldier.transform().setRotation(eng::Quat::euler(0, 180, 0));  // facing the player's start
    agent_templates::buildAgent(m.engine(), soldier, AgentKind::StoryEnemy, agent_templates::kEnemyTeam, &arms);
    if (auto* gun = soldier.getComponent<Brisvane::GunScript>()) gun->fireTurns = &turns;
    // The order matters, because the command post makes the first of this list its captain.
    soldiers.push_back(&soldier);
  }
  // Comes after the loop because the post needs finished soldiers. If the layout asks for 6, a
  // mission with 5 gets no post and one with 6 does; the threshold must be at least 1, as an empty
  // list has no captain.
  if (n >= row->layout->post.fromSoldiers) buildCommandPost(m, level, spawn, row->layout->post, soldiers);
}

void makePlayerTarget(eng::GameObject& playerRoot) { agent_templates::makePlayerTarget(playerRoot); }

void makeStoryPlayerTarget(eng::GameObject& playerRoot) {
  agent_templates::makePlayerTarget(playerRoot);
  // Set after the shared set-up, so that the story's priority is the one that stays.
  if (auto* t = playerRoot.getComponent<Brisvane::TargetScript>()) t->targetPriority = kStoryPlayerPriority;
}

}  // namespace mission_soldiers
