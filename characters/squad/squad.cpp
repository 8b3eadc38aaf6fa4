/*
 * Runs squad orders from a command post down to single members. CommandCenter polls on a timer:
 * targets in the defended area make it look for a captain near the attacking position, and an
 * empty area ends the command. The captain splits the routes and positions among its members, and
 * each FormationFollower turns its order into a behaviour component handed to its BaseScript.
 * Ending orders runs down the same chain, or straight from the post to the members if the captain
 * is gone.
 */
#include "characters/squad/squad.h"

#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

void CommandCenter::update() {
  timeTillNextCheck -= engine().deltaTime();
  if (timeTillNextCheck < 0) {
    if (!currentlyCommanding) TryToStartCommand();
    else TryToEndCommand();
    // Restarts from the full interval rather than adding it, so a long frame causes one check and
    // not a burst.
    timeTillNextCheck = checkInterval;
  }
}

void CommandCenter::TryToStartCommand() {
  ControllerScript* c = ControllerScript::Current();
  eng::GameObject* defend = defendingStartingPos.get();
  eng::GameObject* attack = attackingStartingPos.get();
  if (!c || !defend || !attack) return;
  if (!c->TargetOnTeamsInRadius(targetTeams, targetAreaRadius, defend->transform().position())) return;
  std::vector<eng::ObjectRef> agents;
  c->GetCurrentAIsWithinRadius(commandTeams, commandAreaRadius, attack->transform().position(), agents);
  for (const eng::ObjectRef& r : agents) {
    eng::GameObject* o = r.get();
    CaptainScript* cap = o ? o->getComponent<CaptainScript>() : nullptr;
    // The first captain to accept ends the search; one that refuses leaves the post idle, and the
    // next in the list is asked.
    if (cap && cap->AskForCaptain(this, flankingRoutes, suppressingPositions)) {
      currentCaptain = cap;
      currentlyCommanding = true;
      orderedSquad_ = cap->squadMembers;
      return;
    }
  }
}

void CommandCenter::TryToEndCommand() {
  ControllerScript* c = ControllerScript::Current();
  eng::GameObject* defend = defendingStartingPos.get();
  // Holds the command while a target remains. A missing controller or defending position falls
  // through and ends the orders.
  if (c && defend && c->TargetOnTeamsInRadius(targetTeams, targetAreaRadius, defend->transform().position())) return;
  currentlyCommanding = false;
  if (CaptainScript* cap = currentCaptain.get()) {
    cap->EndOrders();
  } else {
    for (const auto& r : orderedSquad_)
      if (FormationFollower* m = r.get()) m->EndOrders();
  }
  orderedSquad_.clear();
}

void CaptainScript::start() {
  if (!baseScript) baseScript = getComponent<BaseScript>();
}

bool CaptainScript::AskForCaptain(CommandCenter*, const std::vector<eng::Ref<FlankingRoute>>& flankingRoutes,
                                  const std::vector<eng::ObjectRef>& suppressingPositions) {
  // Looks the base up again if the reference is empty, so a request arriving before start still
  // works.
  BaseScript* b = baseScript ? baseScript.get() : getComponent<BaseScript>();
  if (!b || !b->CanStartCommand()) return false;
  DistributeOrders(flankingRoutes, suppressingPositions);
  return true;
}

void CaptainScript::DistributeOrders(const std::vector<eng::Ref<FlankingRoute>>& flankingRoutes,
                                     const std::vector<eng::ObjectRef>& suppressingPositions) {
  int f = 0;
  std::size_t s = 0;
  for (const auto& r : squadMembers) {
    FormationFollower* m = r.get();
    if (!m) continue;
    // Flankers stay level with or ahead of suppressors: with four fully able members, two
    // positions and some routes, the orders go flank, suppress, flank, suppress. Once the
    // positions run out, the rest flank if they can.
    if (static_cast<std::size_t>(f) > s && s < suppressingPositions.size() && m->canSuppress) {
      m->Suppress(suppressingPositions[s].get());
      ++s;
    } else if (m->canFlank && !flankingRoutes.empty()) {
      const int pick = engine().random().index(static_cast<int>(flankingRoutes.size()));
      if (FlankingRoute* route = flankingRoutes[static_cast<std::size_t>(pick)].get()) m->Flank(route->GetRoute());
      ++f;
    }
  }
}

void CaptainScript::EndOrders() {
  for (const auto& r : squadMembers)
    if (FormationFollower* m = r.get()) m->EndOrders();
}

void CaptainScript::OnAIDeath() {
  // Without the flag the members carry on after the captain's death, until the post ends the
  // command from its own copy of the squad.
  if (shouldCancelOrdersOnDeath) EndOrders();
}

void FormationFollower::start() {
  if (!baseScript) baseScript = getComponent<BaseScript>();
}

void FormationFollower::Flank(const std::vector<eng::ObjectRef>& route) {
  BaseScript* b = baseScript ? baseScript.get() : getComponent<BaseScript>();
  if (!b) return;
  EndOrders();  // an older order goes before the new one comes
  auto& flank = b->gameObject().addComponent<FlankBehaviour>();
  flank.Initiate();
  flank.SetFlankNodes(route);
  flankBehave = &flank;
  // Handed over last, once the behaviour has been initiated and has its nodes.
  b->SetTacticalBehaviour(&flank);
}

void FormationFollower::Suppress(eng::GameObject* position) {
  BaseScript* b = baseScript ? baseScript.get() : getComponent<BaseScript>();
  if (!b) return;
  EndOrders();
  auto& sup = b->gameObject().addComponent<SuppressBehaviour>();
  sup.Initiate();
  sup.SetPosition(position);
  suppressBehave = &sup;
  b->SetTacticalBehaviour(&sup);
}

void FormationFollower::EndOrders() {
  if (FlankBehaviour* f = flankBehave.get()) f->KillBehaviour();
  if (SuppressBehaviour* s = suppressBehave.get()) s->KillBehaviour();
  // Dropping both handles makes a second EndOrders harmless, which matters as Flank and Suppress
  // call it before each new order.
  flankBehave.reset();
  suppressBehave.reset();
}

void SquadMemberSetter::awake() {
  // Replaces the captain's whole list; nothing is merged.
  if (CaptainScript* c = captain.get()) c->squadMembers = squadMembers;
}

}  // namespace Brisvane
