/*
 * Wakes dormant NPCs and walks a guide from goal to goal ahead of the player. A MoveTrigger works
 * in two halves: onTriggerStay sends the guide off and sets moved, then update waits for the
 * arrival, turns the guide to the player and switches the trigger off. The guide's followed flag
 * is shared by the whole chain and lets one order run at a time.
 */
#include "characters/npc/npc_triggers.h"

#include "characters/npc/ai.h"
#include "characters/npc/npc_waypoints.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"

namespace {
void setAll(std::vector<eng::ObjectRef>& objs, bool active) {
  for (auto& o : objs)
    if (eng::GameObject* g = o.get()) g->setActive(active);
}
}  // namespace

// Clearing first makes repeated calls harmless: awake and start both rebuild, and the route is not
// doubled.
void WaypointGroup::Rebuild() {
  wayPoints.clear();
  for (eng::Transform* c : transform().children()) wayPoints.emplace_back(&c->gameObject());
}

int WaypointGroup::indexOf(const eng::GameObject* point) const {
  if (!point) return -1;
  for (std::size_t i = 0; i < wayPoints.size(); ++i)
    if (wayPoints[i].get() == point) return static_cast<int>(i);
  return -1;
}

void MonsterTrigger::start() { setAll(npcsToTrigger, false); }

void MonsterTrigger::onTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  setAll(npcsToTrigger, true);
  engine().destroy(&gameObject());
}

void MonsterItemTrap::start() { setAll(npcsToTrigger, false); }
void MonsterItemTrap::ActivateObject() { setAll(npcsToTrigger, true); }

void MoveTrigger::start() {
  if (!isStartingTrigger) gameObject().setActive(false);
  if (AI* guide = npcToMove.get()) {
    guide->leadPlayer = true;
    guide->followOnUse = false;
  }
}

void MoveTrigger::onTriggerStay(eng::Collider& other) {
  if (!other.gameObject().compareTag("Player") || !gameObject().activeInHierarchy()) return;
  AI* guide = npcToMove.get();
  const eng::GameObject* goal = movePosition.get();
  // Tested on every contact step, so a player already standing inside is served as soon as the
  // guide is free and its agent enabled.
  if (!guide || !goal || moved || guide->followed) return;
  const eng::NavMeshAgent* nav = guide->agent.get();
  if (!nav || !nav->enabled()) return;
  guide->GoToPosition(goal->transform().position(), runToGoal);
  if (!followSnds.empty())
    if (eng::AudioSource* v = guide->vocalFx.get()) {
      eng::Random& rnd = engine().random();
      const eng::ClipRef& line = followSnds[static_cast<std::size_t>(rnd.index(static_cast<int>(followSnds.size())))];
      if (line) {
        v->pitch = rnd.range(0.94f, 1.0f);
        v->spatialBlend = 1;
        v->volume = followVol;
        v->playOneShot(line);
      }
    }
  // The next volume is armed while the guide is still walking; followed holds it back until update
  // clears the flag on arrival.
  if (MoveTrigger* next = nextMoveTrigger.get()) {
    next->moved = false;
    next->rotated = false;
    next->gameObject().setActive(true);
  }
  guide->followed = true;
  moved = true;
}

void MoveTrigger::update() {
  if (!moved || rotated) return;
  AI* guide = npcToMove.get();
  const eng::GameObject* goal = movePosition.get();
  if (!guide || !goal) return;
  // Must stay a distance test with some slack, as the guide may stop short of the exact goal.
  if (eng::distance(guide->transform().position(), goal->transform().position()) >= guide->pickNextDestDist) return;
  guide->cancelRotate = false;
  const eng::GameObject* player = guide->playerObj.get();
  if (player) guide->startRoutine(guide->RotateTowards(player->transform().position(), 10, 2, false));
  guide->followed = false;
  rotated = true;
  gameObject().setActive(false);
}
