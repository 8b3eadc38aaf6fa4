/*
 * Feeds the squad controller from the scene: a link registers its end points on waking, a sound is
 * emitted once at start, and a target's priority is recounted on a timer from the agents around
 * it.
 */
#include "characters/squad/tactical_nav_link.h"

#include "characters/squad/controller_script.h"
#include "characters/squad/target_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace Brisvane {

void TacticalNavLink::awake() {
  // Both ends fall back to the object's own position when it has no OffMeshLink.
  position = transform().position();
  endPosition = position;
  if (eng::OffMeshLink* l = getComponent<eng::OffMeshLink>()) {
    position = l->startPos();
    endPosition = l->endPos();
  }
  animationName = linkType == Leap ? "Leap" : "Vault";
  if (ControllerScript* c = ControllerScript::Current()) c->AddParkourLink(this);
}

void SoundMaker::start() {
  if (ControllerScript* c = ControllerScript::Current())
    c->CreateSound(transform().position(), radius, teamsThatShouldHear.empty() ? nullptr : &teamsThatShouldHear);
}

void AdjustPriorityScript::awake() {
  if (!targetScript) targetScript = getComponent<TargetScript>();
  if (teamNumbersToLookFor.empty())
    if (TargetScript* t = targetScript.get()) teamNumbersToLookFor.push_back(t->myTeamID);
  // Squared once, so 5 becomes 25 and can be compared with squared distances without a root.
  radiusToIncreasePriority *= radiusToIncreasePriority;
}

void AdjustPriorityScript::update() {
  curCycleTime -= engine().deltaTime();
  if (curCycleTime < 0) {
    UpdatePriority();
    curCycleTime = cycleTime;
  }
}

void AdjustPriorityScript::UpdatePriority() {
  TargetScript* t = targetScript.get();
  ControllerScript* c = ControllerScript::Current();
  if (!t || !c) return;
  t->targetPriority = -1;
  c->GetCurrentAIsWithIDs(teamNumbersToLookFor, scratch_);
  const eng::Vec3 me = transform().position();
  int count = 0;
  for (const eng::ObjectRef& r : scratch_)
    if (eng::GameObject* o = r.get(); o && (o->transform().position() - me).sqrMagnitude() < radiusToIncreasePriority)
      ++count;
  // With the default step of 2, no agent near gives -1, which target selection skips; one gives 1
  // and three give 5.
  newPriority = -1 + amountToIncreasePerTargetFound * static_cast<float>(count);
  t->targetPriority = newPriority;
  // From 1 upwards the target counts as preferable, so the enemies' lists are refreshed at once
  // instead of waiting for their own checks.
  if (newPriority >= 1) c->UpdateAllEnemiesEnemyLists();
}

}  // namespace Brisvane
