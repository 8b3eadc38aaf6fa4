#pragma once
// The squad agents as the scenes place them: a base object (core, health, voice, target, weapon,
// cover finder, animation, audio and navigation agent) and a body (animator, spine, eye, muzzle
// and hit boxes, the head at ten times the damage), tuned for each kind of soldier.
#include <memory>
#include <string>
#include <vector>

#include "content/agent_weapons.h"
#include "platform/render/figure.h"

namespace eng {
class Engine;
class GameObject;
struct AnimatorController;
}  // namespace eng

namespace agent_templates {

enum class AgentKind {
  StoryEnemy,  // the story missions' enemy soldier
  Companion,   // the player's companion in a story mission
  TdmBot,      // a team-deathmatch bot, of either team
};

// Teams of the squad AI.
inline constexpr int kPlayerTeam = 1;
inline constexpr int kEnemyTeam = 2;

// How each side is drawn: the enemies in charcoal with crimson vests and helmets, the player's
// side (the companion, friendly bots and NPCs) in blue with cyan ones; both unlike any prop.
eng::FigureColors figureColors(bool playerSide);

// The agents' state machine with every parameter the body animation drives, and one without the
// optional ones (the dodges, stagger, grenade, link crossings, sprint and world-object use).
std::shared_ptr<const eng::AnimatorController> agentAnimator();
std::shared_ptr<const eng::AnimatorController> agentAnimatorWithoutOptional();

// Builds an agent on `root` (a scene object or a template root). `team` is the agent's team; its
// enemies are the other team. Its gun copies the templates of `armoury` (made for the kind's
// tuning, see gunTuningFor); every scene passes one. Without one the gun has nothing to fire:
// an agent for fixtures that watch its moves, not its shots.
void buildAgent(eng::Engine& engine, eng::GameObject& root, AgentKind kind, int team,
                const agent_weapons::Armoury* armoury = nullptr);
// The gun tuning of a kind (a story enemy's as in `mission`).
agent_weapons::GunTuning gunTuningFor(AgentKind kind, int mission = 0);
// A template of that agent, armed with templates of its own tuned for its kind.
eng::GameObject& makeAgentTemplate(eng::Engine& engine, const std::string& name, AgentKind kind, int team);

// Makes `object` (the player's root) a target of the squad AI on the player's team. Call it
// before the object wakes: the target registers with its team then.
void makePlayerTarget(eng::GameObject& object);

}  // namespace agent_templates
