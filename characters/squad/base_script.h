#pragma once
// The agent core: an agent's state flags and speeds, its four behaviour slots (idle, combat,
// tactical and a short override) and its decision cycle, which lets the current behaviour pick a
// destination every `cycleTime` seconds, decides melee and sprinting and hands the destination to
// navigation. Also the reactions other parts ask for: dodging, staggering, throwing a grenade,
// escaping one, investigating a sound, crossing a link and using a world object.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/squad/ai_types.h"
#include "characters/squad/custom_ai_behaviour.h"
#include "characters/squad/navmesh_interface.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class NavMeshAgent;
}

namespace Brisvane {

class GunScript;
class SoundScript;
class RotateToAimGunScript;
class AnimationScript;
class CoverFinderScript;
class CoverNodeScript;
class NavmeshInterface;
class TargetScript;
class CustomAIBehaviour;

class BaseScript : public eng::Behaviour<BaseScript> {
 public:
  eng::Ref<GunScript> gunScript;
  eng::Ref<SoundScript> audioScript;
  eng::Ref<RotateToAimGunScript> headLookScript;
  eng::Ref<AnimationScript> animationScript;
  eng::Ref<CoverFinderScript> coverFinderScript;
  eng::ObjectRef targetTransform;
  uint32_t layerMask = 0;
  eng::Ref<NavmeshInterface> navmeshInterfaceClass;
  eng::Ref<TargetScript> myTargetScript;
  float sprintSpeed = 6, runSpeed = 5, alertSpeed = 4, idleSpeed = 3;
  float origAgentStoppingDist = 0;
  AIType myAIType = AIType::Tactical;
  IdleBehaviour myIdleBehaviour = IdleBehaviour::Wander;
  bool engaging = false;
  float cycleTime = 0.2f;
  float perfCycleTime = 2;
  float radiusToCallOffSearch = 5;
  eng::Vec3 lastHeardNoisePos;
  bool inCover = false;
  eng::Ref<CoverNodeScript> currentCoverNodeScript;
  bool foundDynamicCover = false;
  eng::Vec3 currentCoverNodePos, currentCoverNodeFiringPos;
  float maxTimeInCover = 10, minTimeInCover = 5;
  bool shouldFireFromCover = true;
  float minDistToTargetIfNotInCover = 5;
  bool useAdvancedCover = false;
  float dodgingSpeed = 6, dodgingTime = 0.5f;
  float dodgingClearHeight = 1;
  float timeUntilNextDodge = 0;
  float timeBetweenLoSDodges = 4;
  bool shouldTryAndDodge = true;
  bool isDodging = false;
  float minDistToDodge = 5;
  float closeEnoughToPatrolNodeDist = 5;
  std::vector<eng::ObjectRef> patrolNodes;
  float wanderDiameter = 50, distToChooseNewWanderPoint = 4;
  eng::ObjectRef keyTransform;
  bool canMelee = false;
  float meleeDamage = 100, timeBetweenMelees = 2, meleeRange = 2, timeUntilMeleeDamageIsDealt = 0.2f;
  bool isMeleeing = false;
  bool canSprint = false;
  float distFromTargetToSprint = 25;
  float minSkirmishDistFromTarget = 7, maxSkirmishDistFromTarget = 20;
  bool canCrossBehindTarget = true;
  float maxTimeToWaitAtEachSkirmishPoint = 3;
  eng::Ref<CustomAIBehaviour> currentBehaviour;
  bool canOverrideBehaviour = true;
  eng::Ref<CustomAIBehaviour> idleBehaviour, combatBehaviour, tacticalBehaviour;
  bool usingOverrideBehaviour = false;
  eng::Vec3 vectorLast;
  bool isSprinting = false;
  eng::ObjectRef transformToRunFrom;
  float distToRunFromGrenades = 10;
  bool shouldRunFromGrenades = true;
  bool usingDynamicObject = false, canUseDynamicObject = true;
  float timeUntilBodyIsDestroyedAfterDeath = 60;
  bool inParkour = false, canParkour = false;
  bool isStaggered = false;
  float staggerSpeed = 4, staggerTime = 1.5f;
  float minDistRequiredToStagger = 2;
  eng::ObjectRef grenadePrefab;
  eng::Vec3 targetPos;
  eng::ObjectRef grenadeSpawn;
  float grenadeDelay = 0.25f, remainingAnimDelay = 0.25f;

  // An agent that follows a path and has moved less than `stuckDistance` for `stuckTime` seconds
  // (another agent in its way, head-on) steps `stepAsideDistance` to its right and walks on;
  // when its right is blocked it plans its path again, so that of two agents meeting head-on
  // along a wall the one with room steps aside.
  float stuckTime = 1, stuckDistance = 0.3f, stepAsideDistance = 1.5f;

  // The world object a DynamicObject override is sent to (set with it).
  eng::ObjectRef dynamicObjectTransform;
  std::string dynamicObjectAnimation, dynamicObjectMethod;
  float dynamicObjectWait = 1;

  static void describe(eng::ClassBuilder<BaseScript>& c);

  void awake() override;
  void start() override;
  void lateUpdate() override;

  // --- lifecycle
  void KillAI();
  // --- slots
  void SetIdleBehaviour(CustomAIBehaviour* b);
  void SetCombatBehaviour(CustomAIBehaviour* b);
  void SetTacticalBehaviour(CustomAIBehaviour* b);
  void SetBehaviour();
  void SetCurrentBehaviour(CustomAIBehaviour* b);
  void SetOverrideBehaviour(CustomAIBehaviour* b, bool uninterruptible);
  void KillOverrideBehaviour();
  bool hasOverrideBehaviour() const { return !canOverrideBehaviour; }
  CustomAIBehaviour* GetIdleBehaviour() const { return idleBehaviour.get(); }
  CustomAIBehaviour* GetCombatBehaviour() const { return combatBehaviour.get(); }
  CustomAIBehaviour* GetNewBehaviour(AIBehaviour kind);
  void GetDefaultBehaviours();
  // The current behaviour while it is alive and has not ended itself; null otherwise.
  CustomAIBehaviour* current() const;
  // --- engagement and targets
  void StartEngage();
  void EndEngage();
  void SetMyTarget(eng::GameObject* enemy, eng::GameObject* losTarget);
  void RemoveMyTarget();
  void SetTargetObj(TargetScript* t);
  // --- movement
  void MoveAI();
  void SetSpeed(float s);
  void SetAlertSpeed() { SetSpeed(alertSpeed); }
  void SetSprintSpeed();
  void SetProperSpeed() { SetSpeed(engaging ? runSpeed : idleSpeed); }
  void SetOrigStoppingDistance();
  // --- reactions
  void CheckToSeeIfWeShouldDodge();
  void StaggerAgent();
  void ThrowGrenade(eng::GameObject* grenadeTemplate, eng::Vec3 aimPoint, eng::GameObject* hand);
  void WarnOfGrenade(eng::GameObject* grenade, float distance);
  eng::Routine HearSound(eng::Vec3 position);
  bool SetDynamicObject(eng::GameObject* obj, const std::string& animationName, const std::string& methodName,
                        bool requireEngaging, float waitTime = 1);
  void StartParkour();
  void DealDamage(float damage, float reachSquared, eng::Vec3 enemyPosition);
  void StopMelee();
  // --- queries
  bool HaveCover() const;
  bool UsingDynamicObject() const { return usingDynamicObject; }
  eng::Transform& GetTranform() const { return transform(); }
  bool IsEnaging() const { return engaging; }
  float MaxSpeed() const { return runSpeed; }
  eng::Vec3 GetCurrentCoverNodePos() const { return currentCoverNodePos; }
  uint32_t GetLayerMask() const { return layerMask; }
  bool isCurrentlyActive() const { return !destroyed() && enabled(); }
  const std::vector<int>* GetEnemyTeamIDs() const;
  const std::vector<int>* GetEnemyIDsFromTargetObj() const { return GetEnemyTeamIDs(); }
  eng::NavMeshAgent* GetAgent() const;
  float GetWanderDiameter() const { return wanderDiameter; }
  float GetDistToChooseNewWanderPoint() const { return distToChooseNewWanderPoint; }
  eng::Vec3 GetEyePos() const;
  bool CanStartCommand() const { return !isStaggered && !isDodging && !inParkour && !usingDynamicObject; }
  void ShouldFireFromCover(bool b) { shouldFireFromCover = b; }

  NavmeshInterface* navI() const { return navI_.get(); }
  // Aim on and off (the spine aim component).
  void AimOn();
  void AimOff();

  // --- routines (started by name)
  eng::Routine AICycle();
  eng::Routine PerformanceAICycle();
  eng::Routine AttackInMelee();
  eng::Routine DodgePause();
  void EndDodgePause() { shouldTryAndDodge = true; }

 private:
  void startDodgePause();
  // Once per decision cycle of `dt` seconds: notices being stuck on a path and steps aside.
  void Unstick(float dt);
  eng::Ref<NavmeshInterface> navI_;
  eng::Vec3 stuckFrom_;
  float stuckFor_ = 0;
  float steppingAside_ = 0;  // seconds left of a step aside
  eng::Vec3 dodgeCheckOffset_;
  float meleeReachStarted_ = 0;
  bool started_ = false;
};

}  // namespace Brisvane
