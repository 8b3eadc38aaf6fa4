#pragma once
// Squad commands: a command post that, when enemies stand in its watched area, lets a captain of
// its own teams hand out flanking routes and suppressing positions to the squad. The orders
// arrive at each member as its tactical behaviour.
#include <vector>

#include "characters/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class BaseScript;
class CaptainScript;
class FormationFollower;
class FlankBehaviour;
class SuppressBehaviour;

class FlankingRoute : public eng::Behaviour<FlankingRoute> {
 public:
  std::vector<eng::ObjectRef> route;
  bool showPath = true;
  const std::vector<eng::ObjectRef>& GetRoute() const { return route; }
};

class CommandCenter : public eng::Behaviour<CommandCenter> {
 public:
  eng::ObjectRef attackingStartingPos, defendingStartingPos;
  std::vector<eng::Ref<FlankingRoute>> flankingRoutes;
  std::vector<eng::ObjectRef> suppressingPositions;
  std::vector<int> targetTeams, commandTeams;
  float checkInterval = 1;
  float targetAreaRadius = 20;
  float commandAreaRadius = 50;
  float timeTillNextCheck = 1;
  bool currentlyCommanding = false;
  eng::Ref<CaptainScript> currentCaptain;
  float visualizationRadius = 0.5f;
  bool showGizmos = true;

  void update() override;
  void TryToStartCommand();
  void TryToEndCommand();

 private:
  // The squad that took the orders, kept here so that the orders still end when the captain
  // has died (and taken its squad list with it) before the target area empties.
  std::vector<eng::Ref<FormationFollower>> orderedSquad_;
};

class CaptainScript : public eng::Behaviour<CaptainScript> {
 public:
  std::vector<eng::Ref<FormationFollower>> squadMembers;
  eng::Ref<BaseScript> baseScript;
  bool shouldCancelOrdersOnDeath = false;

  static void describe(eng::ClassBuilder<CaptainScript>& c) { c.op(ops::OnAIDeath, &CaptainScript::OnAIDeath); }
  void start() override;
  bool AskForCaptain(CommandCenter* c, const std::vector<eng::Ref<FlankingRoute>>& flankingRoutes,
                     const std::vector<eng::ObjectRef>& suppressingPositions);
  void DistributeOrders(const std::vector<eng::Ref<FlankingRoute>>& flankingRoutes,
                        const std::vector<eng::ObjectRef>& suppressingPositions);
  void EndOrders();
  void OnAIDeath();
};

class FormationFollower : public eng::Behaviour<FormationFollower> {
 public:
  bool canFlank = true, canSuppress = true;
  eng::Ref<BaseScript> baseScript;
  eng::Ref<FlankBehaviour> flankBehave;
  eng::Ref<SuppressBehaviour> suppressBehave;

  void start() override;
  void Flank(const std::vector<eng::ObjectRef>& route);
  void Suppress(eng::GameObject* position);
  void EndOrders();
};

class SquadMemberSetter : public eng::Behaviour<SquadMemberSetter> {
 public:
  eng::Ref<CaptainScript> captain;
  std::vector<eng::Ref<FormationFollower>> squadMembers;
  void awake() override;
};

}  // namespace Brisvane
