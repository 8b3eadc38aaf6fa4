#pragma once
// The scene-wide registry of the squad AI: every target (agents and the player) by team, the
// team and distance queries, sounds relayed to those who can hear them, the dynamic cover spots
// in use, the static cover nodes and the navigation links agents cross with an animation.
#include <cstdint>
#include <vector>

#include "characters/squad/ai_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class TargetScript;
class CoverNodeScript;
class TacticalNavLink;

// One registered target.
struct Target {
  int uniqueIdentifier = 0;
  int teamID = 0;
  eng::ObjectRef transform;
  eng::Ref<TargetScript> targetScript;
};

class ControllerScript : public eng::Behaviour<ControllerScript> {
 public:
  // The scene's controller; reads empty once it is destroyed.
  static eng::Ref<ControllerScript> currentController;
  static bool pMode;

  bool usePerformanceMode = false;
  std::vector<eng::Ref<CoverNodeScript>> coverNodeScripts;
  std::vector<Target> currentTargets;
  int currentID = 0;
  std::vector<eng::Vec3> currentDynamicCoverSpots;
  float minDistForDynamicCoverSimilarity = 3;  // squared on creation
  uint32_t layerMask = 0;
  std::vector<eng::Ref<TacticalNavLink>> parkourLinks;

  static void describe(eng::ClassBuilder<ControllerScript>& c) { c.order(ai_order::kController); }
  static ControllerScript* Current() { return currentController.get(); }

  void awake() override;
  void onDestroy() override;

  int AddTarget(int id, eng::ObjectRef transformToAdd, TargetScript* script);
  void RemoveTargetFromTargetList(int id);
  void UpdateAllEnemiesEnemyLists();
  // Targets (or their objects) on the given teams, in registration order; `out` is cleared.
  void GetCurrentTargetsWithIDs(const std::vector<int>& ids, std::vector<Target>& out) const;
  void GetCurrentAIsWithIDs(const std::vector<int>& ids, std::vector<eng::ObjectRef>& out) const;
  void GetCurrentAIsWithinRadius(const std::vector<int>& ids, float rad, eng::Vec3 origin,
                                 std::vector<eng::ObjectRef>& out) const;
  bool TargetOnTeamsInRadius(const std::vector<int>& ids, float rad, eng::Vec3 origin) const;
  const std::vector<Target>& GetCurrentTargets() const { return currentTargets; }
  void CreateSound(eng::Vec3 position, float radius, const std::vector<int>* teams = nullptr);
  bool isDynamicCoverSpotCurrentlyUsed(eng::Vec3 v) const;
  void AddACoverSpot(eng::Vec3 v) { currentDynamicCoverSpots.push_back(v); }
  bool RemoveACoverSpot(eng::Vec3 v);
  const std::vector<eng::Ref<CoverNodeScript>>& GetCovers() const { return coverNodeScripts; }
  uint32_t GetLayerMask() const { return layerMask; }
  void AddParkourLink(TacticalNavLink* link);
  bool GetClosestParkourLink(eng::Vec3 position, TacticalNavLink*& link) const;
  // Nodes under content switched on after the controller was created join the list here.
  void AddCoverNode(CoverNodeScript* node);

 private:
  bool qualifies(const Target& t, const std::vector<int>& ids) const;
  // Reused by the refreshes so that a refresh allocates nothing once warm.
  std::vector<Target> alliesScratch_, enemiesScratch_;
  bool refreshing_ = false;
  bool refreshAgain_ = false;
};

}  // namespace Brisvane
