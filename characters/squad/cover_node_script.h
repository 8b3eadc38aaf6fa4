#pragma once
// Cover: the answer of a cover search, a cover node placed in the level, and each agent's cover
// finder. Nodes are the cheap path; dynamic cover (a fan of rays or a scan of the navigation
// mesh's vertices) is computed only when no node fits.
#include <cstdint>
#include <vector>

#include "characters/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace Brisvane {

class CoverNodeScript;
class NavmeshInterface;

enum class CoverSeekMethods : int { RandomCover = 0, WithinCombatRange = 1, AdvanceTowardsTarget = 2 };
enum class DynamicCoverMethods : int { NavmeshScan = 0, Raycasts = 1 };

struct CoverData {
  bool foundCover = false;
  eng::Vec3 hidingPosition;
  eng::Vec3 firingPosition;
  bool isDynamicCover = false;
  eng::Ref<CoverNodeScript> coverNodeScript;

  CoverData() = default;
  CoverData(bool found, eng::Vec3 hide, eng::Vec3 fire, bool dynamic, CoverNodeScript* node);
};

class CoverNodeScript : public eng::Behaviour<CoverNodeScript> {
 public:
  eng::Vec3 SightNodeOffSet{0, 1, 0};
  eng::Vec3 myPosition;
  eng::Vec3 sightNodePosition;
  uint32_t layerMask = 0;
  bool isActive = true;
  bool occupied = false;
  bool isAdvancedCover = true;
  float angleForAdvancedCover = 100;
  eng::Vec3 advancedCoverDirection{0, 0, 1};
  bool shouldAutoChooseDirection = true;
  float closestDistSoFar = 0;
  int faceDir = 0;
  float nodeRadiusVisualization = 0.1f;
  bool alwaysDisplay = true;

  static void describe(eng::ClassBuilder<CoverNodeScript>& c) {
    c.op(ops::ActivateNodeAfter, &CoverNodeScript::ActivateNodeAfter);
    c.sends(ops::ActivateNodeAfter);
  }

  void awake() override;
  void start() override;

  bool ValidCoverCheck(eng::Vec3 targetPos) const;
  bool CheckForSafety(eng::Vec3 targetPos) const;
  eng::Vec3 GetPosition() const { return myPosition; }
  eng::Vec3 GetSightNodePosition() const { return sightNodePosition; }
  bool isOccupied() const { return occupied; }
  void setOccupied(bool b) { occupied = b; }
  void ActivateNode(float t);
  void DeActivateNode() { isActive = false; }
  void SetPositions();
  void AutoSetCoverDirection();
  void FindFaceDir();
  eng::Vec3 CompareDists(eng::Vec3 oldDir, eng::Vec3 dirNow);
  eng::Routine ActivateNodeAfter(float t);
};

class CoverFinderScript : public eng::Behaviour<CoverFinderScript> {
 public:
  CoverSeekMethods currentCoverSeekMethod = CoverSeekMethods::WithinCombatRange;
  eng::Vec3 lastCoverPos;
  float minDistBetweenLastCoverSquared = 10;
  float minDistBetweenLastCover = 20;
  float minCoverDistFromEnemy = 10, maxCoverDistFromEnemy = 50;
  float minCoverDistSqrd = 0, maxCoverDistSqrd = 0;
  float maxDistToCover = 9999;
  std::vector<eng::Ref<CoverNodeScript>> coverNodeScripts;
  bool shouldUseDynamicCover = true;
  DynamicCoverMethods dynamicCoverSelectionMode = DynamicCoverMethods::Raycasts;
  bool useFirstDynamicCoverFound = true;
  float dynamicCoverMaxDistFromMe = 15;
  float dynamicCoverNodeHeightOffset = 0.3f;
  float dynamicCoverNodeFireOffset = 1.5f;
  float dynamicCoverWidthNeededToHide = 1.5f;
  float maxDistBehindDynamicCover = 5;
  bool useOnlyStaticCover = true;
  float defendingDist = 20;
  float defendingDistSquared = 0;
  eng::ObjectRef myTransform;
  uint32_t layerMask = 0;
  std::vector<eng::Vec3> verts;
  eng::Ref<NavmeshInterface> navI;
  int angleBetweenCasts = 10;
  float maxRayDist = 1000;
  float rayCastHeightOffGround = 0.1f;
  float distFromWallToBe = 1;

  void start() override;

  CoverData FindCover(eng::GameObject* targetTransform) { return FindStaticCover(targetTransform, nullptr); }
  CoverData FindCover(eng::GameObject* targetTransform, eng::GameObject* transformToDefend) {
    return FindStaticCover(targetTransform, transformToDefend);
  }
  CoverData FindStaticCover(eng::GameObject* targetTransform, eng::GameObject* transformToDefend);
  CoverData FindCoverWithinCombatRange(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  CoverData FindRandomCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  CoverData FindDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  CoverData FindRaycastDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  // The scan of the navigation mesh's vertices (about half of them each time).
  CoverData FindNavmeshDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  void ResetLastCoverPos() { lastCoverPos = eng::Vec3(100000, 100000, 100000); }

 private:
  // The nodes searched: the controller's list as it stands now, so that nodes of content
  // switched on after this finder started are seen too; without a controller, our own list.
  const std::vector<eng::Ref<CoverNodeScript>>& nodes() const;
  eng::Vec3 myPos() const;
  bool spotInUse(eng::Vec3 v) const;
  CoverData answerNode(CoverNodeScript& n);
  CoverData fallBack(eng::Vec3 targetPos, eng::GameObject* transformToDefend);
  std::vector<CoverNodeScript*> candidates_;  // the random search's, reused
};

}  // namespace Brisvane
