#pragma once
// The match scenes: the arena "TDM_Building_v2" with its controller, HUD, result panels and the
// two teams' spawner groups. Each bot of a team has its own group (a wave manager with one
// spawner) that copies the bot's template at the start and again after each of its deaths; the
// templates come from a maker: the squad soldiers in the game, plain placeholder bodies where a
// test wants bots that stand still.
#include <functional>

#include "platform/base/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace arena {

// One bot of the match.
struct BotEntry {
  const char* tag;       // "Player1".."Player3" (the player's team), "Enemy1".."Enemy4"
  const char* spawners;  // the name of its spawner group
  bool playerTeam;
  eng::Vec3 spawn;       // where its spawner stands
};

inline constexpr int kBots = 7;
extern const BotEntry kBotTable[kBots];

// The player's start and return point (the body's centre).
inline constexpr eng::Vec3 kPlayerSpawn{0, 1, -30};

// Makes the template (Engine::createTemplate) a bot's spawner group copies.
using BotTemplateMaker = std::function<eng::GameObject&(eng::Engine&, const BotEntry&)>;

// A team-deathmatch squad soldier of the row's team, tagged with its tag, with a name tag.
eng::GameObject& soldierBot(eng::Engine& engine, const BotEntry& entry);
// A plain body tagged `entry.tag` with a name tag over it; it stands and does nothing.
eng::GameObject& placeholderBot(eng::Engine& engine, const BotEntry& entry);

void registerArena(eng::Engine& engine, BotTemplateMaker makeBot = soldierBot);

// The lobby "EnviromentSelection" and the arena cutscene "TDMCutScene_Building_v2".
void registerLobby(eng::Engine& engine);

}  // namespace arena
