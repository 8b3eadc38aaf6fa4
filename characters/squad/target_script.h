#pragma once
// What makes an object a target of the squad AI and, on an agent, how it notices, remembers,
// forgets and chooses its enemies, wakes its allies and starts and ends the agent's fight.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/squad/controller_script.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace Brisvane {

class BaseScript;

class TargetScript : public eng::Behaviour<TargetScript> {
 public:
  eng::ObjectRef targetObjectTransform;  // own object when unset
  eng::ObjectRef myLOSTarget;            // targetObjectTransform when unset
  float targetPriority = 1;
  eng::Ref<BaseScript> myAIBaseScript;
  eng::ObjectRef healthScriptHolder;  // own object when unset
  int myUniqueID = 0;
  int myTeamID = 0;
  std::vector<int> alliedTeamsIDs;
  std::vector<int> enemyTeamsIDs;
  std::vector<Target> listOfCurrentlyNoticedTargets;
  std::vector<eng::Vec3> lastKnownTargetPositions;
  std::vector<int> targetIDs;
  std::vector<Target> enemyTargets;
  float timeBetweenTargetChecksIfEngaging = 7;
  float timeBetweenTargetChecksIfNotEngaging = 12;
  float timeBetweenLOSChecks = 0.5f;
  bool engaging = false;
  Target currentEnemyTarget;
  float shoutDist = 50;
  float timeBetweenReactingToSounds = 15;
  bool shouldReactToNewSound = true;
  eng::ObjectRef eyeTransform;  // targetObjectTransform when unset
  float effectiveFOV = 0;
  float myFieldOfView = 130;
  uint32_t layerMask = 0;
  bool canAcceptDynamicObjectRequests = false;
  float maxDistToNoticeTarget = 9999;  // squared on creation
  bool isPlaying = true;
  float distToLoseAwareness = 35;

  static void describe(eng::ClassBuilder<TargetScript>& c);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void onApplicationQuit() override { isPlaying = false; }

  void CheckForLOSAwareness(bool shouldCheck360Degrees);
  void NoticeATarget(const Target& t);
  void CheckIfWeStillHaveAwareness();
  void ChooseTarget();
  void UpdateEnemyAndAllyLists(const std::vector<Target>& allies, const std::vector<Target>& enemies);
  void AlertAlliesOfEnemy_Shout();
  void HearSound(eng::Vec3 position);
  void WarnOfGrenade(eng::GameObject* grenade, float distance);
  bool UseDynamicObject(eng::GameObject* obj, const std::string& animationName, const std::string& methodName,
                        bool requireEngaging, float waitTime = 1);
  int GetUniqueID() const { return myUniqueID; }
  const std::vector<int>& GetEnemyTeamIDs() const { return enemyTeamsIDs; }
  void ApplyDamage(float h);
  void RemoveThisTargetFromPLay();

  eng::Routine LOSLoop();
  eng::Routine TargetChoiceLoop();
  void ReactToSoundsAgain() { shouldReactToNewSound = true; }

 private:
  bool agentActive() const;
  eng::Vec3 eyePos() const;
  eng::Vec3 losPoint(const Target& t) const;
  bool registered_ = false;
  // The awareness check's sight lines, one per noticed target (ChooseTarget reads them).
  static constexpr char kSightUnknown = 0, kSightClear = 1, kSightBlocked = 2;
  std::vector<char> sightLines_;
  bool noticedAny_ = false;  // an enemy was noticed since the engagement last ended here
};

}  // namespace Brisvane
