/*
 * Turns one squad agent's live state into a single line of text for the console. The command looks
 * the object up by name, describeAgent gathers what the agent's components report, and an empty
 * string is its signal that the object is no agent.
 */
#include "app/ai_command.h"

#include <cmath>

#include "app/console.h"
#include "app/text.h"
#include "characters/squad/base_script.h"
#include "characters/squad/custom_ai_behaviour.h"
#include "characters/squad/health_script.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/target_script.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace app {

namespace {

// A reference without an object reads "none". The type name is cut after its last "::", so
// "Brisvane::Foo" prints as "Foo", and a killed behaviour that can still be reached is marked as
// ended.
std::string slot(const eng::Ref<Brisvane::CustomAIBehaviour>& r) {
  Brisvane::CustomAIBehaviour* b = r.get();
  if (!b) return "none";
  std::string n = b->typeName();
  if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
  return b->killed() ? n + " (ended)" : n;
}

}  // namespace

// Only BaseScript is required. The noticed and health parts are left out when their component is
// missing, while the target and navigation parts are always written, with "none" for an absent
// one.
std::string describeAgent(const eng::GameObject& agent) {
  auto* core = agent.getComponent<Brisvane::BaseScript>();
  if (!core) return {};
  std::string s = "current " + slot(core->currentBehaviour) + ", idle " + slot(core->idleBehaviour) + ", combat " +
                  slot(core->combatBehaviour) + ", tactical " + slot(core->tacticalBehaviour);
  s += core->usingOverrideBehaviour && !core->canOverrideBehaviour ? ", override locked" : "";
  s += std::string(", engaging ") + (core->engaging ? "true" : "false");
  eng::GameObject* target = core->targetTransform.get();
  s += ", target " + (target ? quoteWord(target->name()) : std::string("none"));
  if (auto* t = agent.getComponent<Brisvane::TargetScript>())
    s += ", noticed " + std::to_string(t->listOfCurrentlyNoticedTargets.size());
  if (auto* h = agent.getComponent<Brisvane::HealthScript>())
    s += ", health " + fixed(h->health, 1) + ", shields " + fixed(h->shields, 1) + (h->enabled() ? "" : " (dead)");
  eng::NavMeshAgent* nav = core->GetAgent();
  if (!nav) {
    s += ", navigation none";
  } else if (!nav->isActiveAndEnabled()) {
    s += ", navigation off";
  } else {
    // The distance may be infinite or not a number; the isfinite test below then drops that part
    // instead of printing it.
    const float rem = nav->remainingDistance();
    s += std::string(", navigation ") + (nav->isOnNavMesh() ? "on mesh" : "off mesh") +
         (nav->pathPending() ? ", path pending" : nav->hasPath() ? ", path" : ", no path") +
         (std::isfinite(rem) ? ", remaining " + fixed(rem, 1) : std::string()) + ", speed " + fixed(nav->speed, 1);
  }
  // Names and values pair up by position, and the loop's 6 is the length of both arrays: a new
  // flag needs a change in all three places.
  const char* flags[] = {"inCover", "isDodging", "isMeleeing", "isStaggered", "inParkour", "isSprinting"};
  const bool values[] = {core->inCover, core->isDodging, core->isMeleeing, core->isStaggered, core->inParkour,
                         core->isSprinting};
  for (int i = 0; i < 6; ++i)
    if (values[i]) s += std::string(", ") + flags[i];
  return s;
}

void registerAiCommand(Console& console) {
  console.registerCommand("ai", "NAME", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("ai");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return CommandResult::error("no object " + quoteWord(a[0]));
    std::string d = describeAgent(*o);
    // A real report starts with "current ", so empty can only mean that BaseScript was not found.
    if (d.empty()) return CommandResult::error(quoteWord(a[0]) + " is not a squad agent");
    return CommandResult::ok(std::move(d));
  });
}

}  // namespace app
