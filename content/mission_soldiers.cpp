#include "content/mission_soldiers.h"

#include <string>

#include "characters/controller_script.h"
#include "content/agent_templates.h"
#include "content/kit.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace mission_soldiers {

namespace {

// Sight lines of the squad AI: everything solid but the characters themselves, the player's
// body, shells, water and what ignores ray casts.
constexpr uint32_t kSightMask = ~(layers::bit(layers::kIgnoreRaycast) | layers::bit(layers::kPlayer) |
                                  layers::bit(layers::kShells) | layers::bit(layers::kCharacters) |
                                  layers::bit(layers::kWater));

// Soldiers stand in rows across the storey ahead of the spawn point, eight to a row.
constexpr int kPerRow = 8;
constexpr float kColumnGap = 3;
constexpr float kLineClearance = 2;
constexpr float kFirstRow = 9;
constexpr float kRowGap = 2;

}  // namespace

int enemiesFor(int mission) { return mission + 2; }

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
  agent_templates::buildAgent(m.engine(), companion, agent_templates::AgentKind::Companion,
                              agent_templates::kPlayerTeam);
}

void placeMissionSoldiers(kit::SceneMaker& m, eng::GameObject& level, eng::Vec3 spawn, int mission) {
  const int n = enemiesFor(mission);
  for (int i = 0; i < n; ++i) {
    // Alternately left and right of the line ahead of the spawn point, which stays free.
    const int row = i / kPerRow, col = i % kPerRow;
    const float side = col % 2 == 0 ? -1.0f : 1.0f;
    const float x = side * (kLineClearance + kColumnGap * static_cast<float>(col / 2));
    eng::GameObject& soldier = m.make("Enemy " + std::to_string(i + 1), &level);
    soldier.transform().setPosition(eng::Vec3(spawn.x + x, spawn.y, spawn.z + kFirstRow + kRowGap * row));
    soldier.transform().setRotation(eng::Quat::euler(0, 180, 0));  // facing the player's start
    agent_templates::buildAgent(m.engine(), soldier, agent_templates::AgentKind::StoryEnemy,
                                agent_templates::kEnemyTeam);
  }
}

void makePlayerTarget(eng::GameObject& playerRoot) { agent_templates::makePlayerTarget(playerRoot); }

}  // namespace mission_soldiers
