#include "content/mission_soldiers.h"

#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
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

constexpr uint32_t kSightMask = ~(layers::bit(layers::kIgnoreRaycast) | layers::bit(layers::kPlayer) |
                                  layers::bit(layers::kShells) | layers::bit(layers::kCharacters) |
                                  layers::bit(layers::kWater));

// Soldiers stand in rows across the storey ahead of the spawn point, eight to a row.
constexpr int kPerRow = 8;
constexpr float kColumnGap = 3;
constexpr float kLineClearance = 2;
constexpr float kFirstRow = 9;
constexpr float kRowGap = 2;

using eng::GameObject;
using eng::Vec3;

// The command post's places, relative to the spawn point's floor: the flanking routes run wide
// round the walls towards the player's start, the suppressing positions sit behind the inner
// walls.
constexpr Vec3 kCommandArea{0, 0, 11};
constexpr Vec3 kLeftRoute[] = {{-12, 0, 9}, {-12, 0, 3}, {-6, 0, -1}};
constexpr Vec3 kRightRoute[] = {{12, 0, 9}, {12, 0, 3}, {6, 0, -1}};
constexpr Vec3 kSuppressing[] = {{-4, 0, 7.4f}, {3.2f, 0, 7.1f}};

GameObject& place(kit::SceneMaker& m, GameObject& parent, const std::string& name, Vec3 at) {
  GameObject& o = m.make(name, &parent);
  o.transform().setPosition(at);
  return o;
}

Brisvane::FlankingRoute& route(kit::SceneMaker& m, GameObject& post, const char* name, Vec3 floor,
                               std::span<const Vec3> points) {
  GameObject& r = m.make(name, &post);
  auto& fr = r.addComponent<Brisvane::FlankingRoute>();
  for (std::size_t i = 0; i < points.size(); ++i)
    fr.route.emplace_back(&place(m, r, std::string(name) + " " + std::to_string(i + 1), floor + points[i]));
  return fr;
}

void buildCommandPost(kit::SceneMaker& m, GameObject& level, Vec3 floor, std::span<GameObject* const> soldiers) {
  using namespace Brisvane;
  GameObject& post = m.make("Command Post", &level);
  post.transform().setPosition(floor + kCommandArea);
  auto& cc = post.addComponent<CommandCenter>();
  cc.attackingStartingPos = &post;
  cc.defendingStartingPos = &place(m, post, "Target Area", floor);
  cc.targetTeams = {agent_templates::kPlayerTeam};
  cc.commandTeams = {agent_templates::kEnemyTeam};
  cc.targetAreaRadius = 20;
  cc.flankingRoutes.emplace_back(&route(m, post, "Left Flank", floor, kLeftRoute));
  cc.flankingRoutes.emplace_back(&route(m, post, "Right Flank", floor, kRightRoute));
  for (std::size_t i = 0; i < std::size(kSuppressing); ++i)
    cc.suppressingPositions.emplace_back(
        &place(m, post, "Suppressing Position " + std::to_string(i + 1), floor + kSuppressing[i]));

  auto& captain = soldiers.front()->addComponent<CaptainScript>();
  auto& setter = post.addComponent<SquadMemberSetter>();
  setter.captain = &captain;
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

Vec3 soldierOffset(mission_table::SoldierLayout layout, int index) {
  switch (layout) {
    case mission_table::SoldierLayout::Rows: {
      // Alternately left and right of the line ahead of the spawn point, which stays free.
      const int row = index / kPerRow, col = index % kPerRow;
      const float side = col % 2 == 0 ? -1.0f : 1.0f;
      const float x = side * (kLineClearance + kColumnGap * static_cast<float>(col / 2));
      return Vec3(x, 0, kFirstRow + kRowGap * static_cast<float>(row));
    }
  }
  return Vec3();
}

void buildSquadWorld(kit::SceneMaker& m) {
  eng::GameObject& ai = m.make("AI Controller");
  auto& controller = ai.addComponent<Brisvane::ControllerScript>();
  controller.layerMask = kSightMask;
  auto& bake = ai.addComponent<eng::NavMeshBakeSettings>();
  bake.settings.layerMask = layers::bit(layers::kGround);
  bake.settings.agentRadius = 0.4f;
  bake.settings.cellSize = 0.3f;
}

void buildCompanion(kit::SceneMaker& m) {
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
  if (!row) return;
  const Vec3 spawn = row->spawn;
  const int n = row->enemies;
  const agent_weapons::Armoury arms =
      agent_weapons::makeArmoury(m.engine(), "Mission " + std::to_string(mission) + " Enemy",
                                 agent_templates::gunTuningFor(AgentKind::StoryEnemy, mission));
  std::vector<GameObject*> soldiers;
  for (int i = 0; i < n; ++i) {
    GameObject& soldier = m.make("Enemy " + std::to_string(i + 1), &level);
    soldier.transform().setPosition(spawn + soldierOffset(row->soldiers, i));
    soldier.transform().setRotation(eng::Quat::euler(0, 180, 0));  // facing the player's start
    agent_templates::buildAgent(m.engine(), soldier, AgentKind::StoryEnemy, agent_templates::kEnemyTeam, &arms);
    soldiers.push_back(&soldier);
  }
  switch (row->soldiers) {
    case mission_table::SoldierLayout::Rows:
      if (n >= kSquadPostSoldiers) buildCommandPost(m, level, spawn, soldiers);
      break;
  }
}

void makePlayerTarget(eng::GameObject& playerRoot) { agent_templates::makePlayerTarget(playerRoot); }

void makeStoryPlayerTarget(eng::GameObject& playerRoot) {
  agent_templates::makePlayerTarget(playerRoot);
  if (auto* t = playerRoot.getComponent<Brisvane::TargetScript>()) t->targetPriority = kStoryPlayerPriority;
}

}  // namespace mission_soldiers
