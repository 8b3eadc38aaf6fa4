#pragma once
// A simple NPC's brain: hunts the player, patrols a waypoint group or stands watch, looks and
// listens for a hostile target every 0.3 s, and closes in, turns and shoots in bursts through its
// NPCAttack. NPCs of faction 1 are on the player's side and follow or stay on the use control.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/types.h"

namespace eng {
class Animator;
class AudioSource;
class Collider;
class NavMeshAgent;
}  // namespace eng
class CharacterDamage;
class NPCAttack;
class NPCRegistry;
class PlayerWeapons;
class WaypointGroup;
class WeaponBehavior;
class NpcPlayerView;
struct NpcPlayerSense;

class AI : public eng::Behaviour<AI> {
 public:
  // Layers 0, 10, 11, 13 and 20: what sight and shots see.
  static constexpr uint32_t kSearchMask = (1u << 0) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 20);

  // --- links
  eng::ObjectRef playerObj, playerTransform;
  eng::Ref<eng::Component> FPSWalker;  // the player's walker: its NpcPlayerView
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;
  eng::Ref<NPCAttack> NPCAttackComponent;
  eng::Ref<CharacterDamage> CharacterDamageComponent;
  eng::Ref<NPCRegistry> NPCRegistryComponent;
  eng::ObjectRef NPCMgrObj;
  eng::Ref<AI> TargetAIComponent;
  eng::Ref<eng::NavMeshAgent> agent;
  std::vector<eng::Ref<eng::Collider>> colliders;
  bool collisionState = false;
  eng::Ref<eng::Animator> AnimatorComponent;
  eng::ObjectRef objectWithAnims;
  eng::ObjectRef spawner;  // the wave spawner that made it, when `spawned`
  bool spawned = false;

  // --- movement
  float randomSpawnChance = 1;
  float runSpeed = 6, walkSpeed = 1;
  float speedAmt = 1;
  float lastRunTime = 0;
  float idleYaw = 0, movingYaw = 0, yawAmt = 0;
  float pickNextDestDist = 2.5f;
  eng::Vec3 startPosition;
  float spawnTime = 0;

  // --- side
  int factionNum = 1;  // 1 is the player's side
  bool ignoreFriendlyFire = false, playerAttacked = false;
  float attackedTime = -16;

  // --- orders
  bool huntPlayer = false;
  bool standWatch = false, patrolOnce = false, walkOnPatrol = true;
  eng::Ref<WaypointGroup> waypointGroup;
  int firstWaypoint = 1;
  eng::ObjectRef curWayPoint;
  bool countBackwards = false;
  bool followOnUse = false, followPlayer = false, orderedMove = false, leadPlayer = false;
  bool followed = false;
  float commandedTime = 0, talkedTime = 0;
  bool animInit = false, animInitialized = false;

  // --- voice
  eng::Ref<eng::AudioSource> vocalFx;
  float vocalVol = 0.7f;
  eng::ClipRef stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
  int jokeActivate = 33, jokeCount = 0;
  float jokePlaying = 0;
  std::vector<eng::ClipRef> tauntSnds, alertSnds;
  float tauntDelay = 2, tauntChance = 0.5f, tauntVol = 0.7f, alertVol = 0.7f;
  float lastTauntTime = 0;
  bool alertTaunt = false;
  bool cancelAttackTaunt = false;

  // --- steps
  eng::Ref<eng::AudioSource> footstepsFx;
  std::vector<eng::ClipRef> footSteps;
  float footStepVol = 0.5f, walkStepTime = 1, runStepTime = 1;
  float stepInterval = -1;

  // --- combat
  float shootRange = 15, attackRange = 30, listenRange = 30;
  float attackRangeAmt = 30;
  float sneakRangeMod = 0.4f;
  float shootAngle = 3;
  float delayShootTime = 0.35f, shotDuration = 0;
  float eyeHeight = 0.4f;
  uint32_t searchMask = kSearchMask;

  // --- perception
  eng::ObjectRef target;
  bool targetVisible = false, sightBlocked = false, playerIsBehind = false, pursueTarget = false;
  eng::Vec3 targetPos, targetDirection;
  float targetDistance = 0;
  float targetEyeHeight = 0;
  eng::Vec3 lastVisibleTargetPosition;
  float timeout = 0;
  bool heardPlayer = false, heardTarget = false, damaged = false;
  float attackTime = -16;
  bool attackFinished = true;
  bool turning = false, cancelRotate = false;
  std::vector<eng::RaycastHit> hits;

  eng::ObjectRef myTransform;
  eng::Vec3 upVec = eng::Vec3::up();

  static void describe(eng::ClassBuilder<AI>& c);

  void onEnable() override;
  void start() override;

  // Follow or stay, on the player's use control.
  void CommandNPC();
  void GoToPosition(eng::Vec3 position, bool runToPos);
  void ChangeFaction(int factionChange);
  void TravelToPoint(eng::Vec3 p);
  void SearchTarget(eng::Vec3 p);
  void SetSpeed(float s);
  eng::GameObject* PickNextWaypoint(eng::GameObject* current, int i);
  void CanSeeTarget();
  void InitializeAnim();

  eng::Routine SpawnNPC();
  eng::Routine StandWatch();
  eng::Routine Patrol();
  eng::Routine AttackTarget();
  eng::Routine Shoot();
  // The scene holds the soldiers' fire (a mission briefing): no shot sequence starts.
  bool FireHeld();
  eng::Routine RotateTowards(eng::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
  eng::Routine UpdateModelYaw();
  eng::Routine PlayFootSteps();

  // --- what the routines and the damage share
  // The player's body as the NPCs read it (zeros without a player).
  void sensePlayer(NpcPlayerSense& out) const;
  // Points the agent at the player, aiming 0.25 of the capsule's height above its origin.
  void targetThePlayer();
  bool targetIsPlayer() const;  // the player or its lean object
  // Ends every routine and stops moving (death).
  void stopForDeath();

 private:
  void resolvePlayer();
  void stop();
  void sayLine(const eng::ClipRef& a, const eng::ClipRef& b, bool aWhenAbove);
  void followThePlayer(float now);
  // One step's look-out shared by the watch and the patrol: true when an attack should run.
  bool lookOut(float now);
  float stepWait();  // 0: one frame
  void setAnimState(int s);
};
