/*
 * Holds the list of registered targets and answers team and distance queries by walking it, with
 * qualifies as the shared filter. Adding or removing a target at once hands fresh ally and enemy
 * lists to the live targets. That call, like the sound relay, can lead back into this class, so
 * both walk by index and a refresh inside a refresh is deferred. Distances are compared squared,
 * against squared limits.
 */
#include "characters/squad/controller_script.h"

#include <algorithm>

#include "characters/squad/cover_node_script.h"
#include "characters/squad/tactical_nav_link.h"
#include "characters/squad/target_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

eng::Ref<ControllerScript> ControllerScript::currentController;
bool ControllerScript::pMode = false;

void ControllerScript::awake() {
  currentController = this;
  gameObject().setTag("AI Controller");
  std::vector<eng::GameObject*> covers;
  engine().findAllWithTag("Cover", covers);
  coverNodeScripts.clear();
  for (eng::GameObject* o : covers)
    if (CoverNodeScript* n = o->getComponent<CoverNodeScript>()) coverNodeScripts.emplace_back(n);
  pMode = usePerformanceMode;
  // Squared in place because isDynamicCoverSpotCurrentlyUsed compares squared distances: 3 becomes
  // 9, so a spot 2 units from a used one (4) counts as taken. A value assigned after this must
  // already be squared.
  minDistForDynamicCoverSimilarity *= minDistForDynamicCoverSimilarity;
}

void ControllerScript::onDestroy() {
  // The registry dies with its scene: nothing is refreshed across agents being torn down.
  currentTargets.clear();
  // Another controller may have taken over in its own awake; its reference and pMode must survive
  // this one's end.
  if (currentController.get() == this) {
    currentController.reset();
    pMode = false;
  }
}

// A target whose script is gone or whose priority is negative matches no team, and an empty ids
// matches nobody.
bool ControllerScript::qualifies(const Target& t, const std::vector<int>& ids) const {
  TargetScript* s = t.targetScript.get();
  if (!s || s->targetPriority < 0) return false;
  return std::find(ids.begin(), ids.end(), t.teamID) != ids.end();
}

int ControllerScript::AddTarget(int id, eng::ObjectRef transformToAdd, TargetScript* script) {
  ++currentID;
  currentTargets.push_back(Target{currentID, id, transformToAdd, eng::Ref<TargetScript>(script)});
  // Kept in a local: should the refresh register another target, currentID has moved on by the
  // time this returns.
  const int assigned = currentID;
  // The new target learns its identifier before the refresh reaches it.
  if (script) script->myUniqueID = assigned;
  UpdateAllEnemiesEnemyLists();
  return assigned;
}

void ControllerScript::RemoveTargetFromTargetList(int id) {
  for (std::size_t i = 0; i < currentTargets.size(); ++i) {
    TargetScript* s = currentTargets[i].targetScript.get();
    // A live script's own identifier wins; the stored one serves only once the script is gone, so
    // a dead target can still be taken out.
    const int uid = s ? s->myUniqueID : currentTargets[i].uniqueIdentifier;
    if (uid == id) {
      currentTargets.erase(currentTargets.begin() + static_cast<std::ptrdiff_t>(i));
      UpdateAllEnemiesEnemyLists();
      return;
    }
  }
}

void ControllerScript::UpdateAllEnemiesEnemyLists() {
  if (destroyed()) return;
  // A refresh asked for while one runs (an agent engaging or shouting inside it) runs once more
  // afterwards instead of nesting.
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  // The first pass plus at most three repeats, since the loop stops when passes reaches 4. Agents
  // that ask for a refresh on every pass therefore cannot keep it running forever.
  int passes = 0;
  do {
    refreshAgain_ = false;
    for (std::size_t i = 0; i < currentTargets.size(); ++i) {
      TargetScript* s = currentTargets[i].targetScript.get();
      if (!s || s->gameObject().destroyed()) continue;
      // The scratch lists are refilled for the next target, so they describe s only during this
      // iteration. With its own team in alliedTeamsIDs, s can appear in the ally list it is
      // handed.
      GetCurrentTargetsWithIDs(s->alliedTeamsIDs, alliesScratch_);
      GetCurrentTargetsWithIDs(s->enemyTeamsIDs, enemiesScratch_);
      s->UpdateEnemyAndAllyLists(alliesScratch_, enemiesScratch_);
    }
  } while (refreshAgain_ && ++passes < 4);
  refreshing_ = false;
}

void ControllerScript::GetCurrentTargetsWithIDs(const std::vector<int>& ids, std::vector<Target>& out) const {
  out.clear();
  for (const Target& t : currentTargets)
    if (qualifies(t, ids)) out.push_back(t);
}

void ControllerScript::GetCurrentAIsWithIDs(const std::vector<int>& ids, std::vector<eng::ObjectRef>& out) const {
  out.clear();
  for (const Target& t : currentTargets)
    if (qualifies(t, ids)) out.push_back(t.transform);
}

void ControllerScript::GetCurrentAIsWithinRadius(const std::vector<int>& ids, float rad, eng::Vec3 origin,
                                                 std::vector<eng::ObjectRef>& out) const {
  out.clear();
  for (const Target& t : currentTargets) {
    eng::GameObject* o = t.transform.get();
    if (o && qualifies(t, ids) && (o->transform().position() - origin).sqrMagnitude() < rad * rad)
      out.push_back(t.transform);
  }
}

bool ControllerScript::TargetOnTeamsInRadius(const std::vector<int>& ids, float rad, eng::Vec3 origin) const {
  for (const Target& t : currentTargets) {
    eng::GameObject* o = t.transform.get();
    if (o && qualifies(t, ids) && (o->transform().position() - origin).sqrMagnitude() < rad * rad) return true;
  }
  return false;
}

void ControllerScript::CreateSound(eng::Vec3 position, float radius, const std::vector<int>* teams) {
  if (!finite(position) || !(radius > 0)) return;
  // By index and by identifier: hearing may register or remove targets meanwhile, and each
  // target hears once.
  const int lastID = currentID;
  for (std::size_t i = 0; i < currentTargets.size(); ++i) {
    // Copied, because a listener that registers a target can make the vector reallocate and leave
    // a reference dangling.
    const Target t = currentTargets[i];
    if (t.uniqueIdentifier > lastID) continue;
    // Without teams everybody in range hears, even a target with a negative priority, as qualifies
    // is not asked.
    if (teams && !qualifies(t, *teams)) continue;
    TargetScript* s = t.targetScript.get();
    eng::GameObject* o = t.transform.get();
    if (!s || !o) continue;
    if ((o->transform().position() - position).sqrMagnitude() < radius * radius) s->HearSound(position);
  }
}

bool ControllerScript::isDynamicCoverSpotCurrentlyUsed(eng::Vec3 v) const {
  for (const eng::Vec3& s : currentDynamicCoverSpots)
    if ((s - v).sqrMagnitude() < minDistForDynamicCoverSimilarity) return true;
  return false;
}

bool ControllerScript::RemoveACoverSpot(eng::Vec3 v) {
  for (std::size_t i = 0; i < currentDynamicCoverSpots.size(); ++i)
    if (currentDynamicCoverSpots[i] == v) {
      currentDynamicCoverSpots.erase(currentDynamicCoverSpots.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

void ControllerScript::AddParkourLink(TacticalNavLink* link) {
  if (link) parkourLinks.emplace_back(link);
}

bool ControllerScript::GetClosestParkourLink(eng::Vec3 position, TacticalNavLink*& link) const {
  link = nullptr;
  float best = eng::kInfinity;
  for (const auto& r : parkourLinks) {
    TacticalNavLink* l = r.get();
    if (!l) continue;
    const float d = (l->transform().position() - position).sqrMagnitude();
    // The first live link is taken whatever its distance, so the answer is false only when no live
    // link is left. On a tie the earlier one stays.
    if (!link || d < best) {
      best = d;
      link = l;
    }
  }
  return link != nullptr;
}

void ControllerScript::AddCoverNode(CoverNodeScript* node) {
  if (!node) return;
  // The tag search in the controller's awake and the node's own awake can both bring the same
  // node, so it is added once.
  for (const auto& r : coverNodeScripts)
    if (r.get() == node) return;
  coverNodeScripts.emplace_back(node);
}

}  // namespace Brisvane
