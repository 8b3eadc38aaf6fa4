#pragma once
// World objects that agents use: an invitation to nearby agents to go and use the object (a
// switch, a table, a door), and a movable object that is pushed when used and may switch a cover
// node on behind it.
#include <string>
#include <vector>

#include "characters/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Rigidbody;
}

namespace Brisvane {

class CoverNodeScript;

class DynamicObjectScript : public eng::Behaviour<DynamicObjectScript> {
 public:
  std::vector<int> teamsToAlert;
  float lookForTeamsRadius = 20;
  float timeBetweenChecks = 1;
  eng::ObjectRef dynamicObjectTransform;
  std::string dynamicObjectAnimationClipKey = "DynamicObject";
  std::string dynamicObjectMethod = ops::UseDynamicObject;
  bool requireEngaging = true;
  bool currentlyEnabled = true;
  bool showRadius = true;
  float oddsToLookEachCycle = 0.1f;
  float timeToWait = 1;

  static void describe(eng::ClassBuilder<DynamicObjectScript>& c);
  void start() override;

  void EnableDynamicObject() { currentlyEnabled = true; }
  void DisableDynamicObject() { currentlyEnabled = false; }
  eng::Routine InvitationLoop();
  // One round of invitations: the agents of the teams near the place, until one accepts.
  void OfferToNearbyAgents();

 private:
  std::vector<eng::ObjectRef> nearby_;  // reused by every round
};

class DynamicObjectAddForceScript : public eng::Behaviour<DynamicObjectAddForceScript> {
 public:
  eng::Ref<eng::Rigidbody> rigidBodyToAddForceTo;
  float forceToAdd = 100;
  bool shouldResetKinematic = false;
  float timeUntilIsKinematicAgain = 2;
  eng::Vec3 relativeVectorToAddForceIn{0, 0, 1};
  bool showVector = false;
  eng::Ref<CoverNodeScript> coverNodeToActivate;

  static void describe(eng::ClassBuilder<DynamicObjectAddForceScript>& c);
  void awake() override;

  void UseDynamicObject();
  eng::Routine ResetKinematicAfter(float t);
};

}  // namespace Brisvane
