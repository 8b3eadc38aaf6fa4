/*
 * Judges whether a cover node shields an agent from a target, and prepares the agent's own cover
 * search. A node works out a hiding position and a sight position beside it, then answers checks
 * by casting lines from them to the target. The finder copies the layer mask and the node list
 * from the current controller when it starts, and picks a search by its seek method.
 */
#include "characters/cover_node_script.h"

#include "characters/ai_types.h"
#include "characters/base_script.h"
#include "characters/controller_script.h"
#include "characters/navmesh_interface.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

CoverData::CoverData(bool found, eng::Vec3 hide, eng::Vec3 fire, bool dynamic, CoverNodeScript* node)
    : foundCover(found), hidingPosition(hide), firingPosition(fire), isDynamicCover(dynamic), coverNodeScript(node) {}

void CoverNodeScript::awake() {
  // A node under content switched on after the controller was made joins its list here.
  if (gameObject().compareTag("Cover"))
    if (ControllerScript* c = ControllerScript::Current()) c->AddCoverNode(this);
}

void CoverNodeScript::start() {
  // The order matters: FindFaceDir reads the positions set first and the direction that the
  // automatic choice may replace.
  SetPositions();
  if (shouldAutoChooseDirection) AutoSetCoverDirection();
  FindFaceDir();
}

void CoverNodeScript::SetPositions() {
  const eng::Transform& t = transform();
  myPosition = t.position();
  // The offset's components are not in world order: x runs forward, y up and z to the right of the
  // node.
  sightNodePosition = myPosition + t.forward() * SightNodeOffSet.x + t.up() * SightNodeOffSet.y +
                      t.right() * SightNodeOffSet.z;
}

void CoverNodeScript::AutoSetCoverDirection() {
  myPosition = transform().position();
  // Holds a squared distance and must be reset before the probes, since CompareDists lowers it
  // with each nearer hit. If no probe hits, the direction stays world forward.
  closestDistSoFar = 999999;
  eng::Vec3 candidate = eng::Vec3::forward();
  const eng::Transform& t = transform();
  const eng::Vec3 probes[] = {t.right(), -t.right(), -t.forward(), t.forward()};
  for (const eng::Vec3& p : probes) candidate = CompareDists(candidate, p);
  advancedCoverDirection = candidate;
}

eng::Vec3 CoverNodeScript::CompareDists(eng::Vec3 oldDir, eng::Vec3 dirNow) {
  eng::Vec3 hit;
  if (lineBlocked(engine(), myPosition, myPosition + dirNow * 1000.0f, layerMask, hit)) {
    const float d = (hit - myPosition).sqrMagnitude();
    // Strictly less, so on equal distances the earlier probe wins: right, left, back, then front.
    if (d < closestDistSoFar) {
      closestDistSoFar = d;
      return dirNow;
    }
  }
  return oldDir;
}

// Tells on which side of the cover direction the sight node lies: positive for right, negative for
// left, 0 when the sideways offset rounds away. Facing (0, 0, 1) with an offset of (1, 0, 0),
// clockwise is (1, 0, 0) and the result is 1. Height is ignored.
void CoverNodeScript::FindFaceDir() {
  const eng::Vec3 off(sightNodePosition.x - myPosition.x, 0, sightNodePosition.z - myPosition.z);
  const eng::Vec3 d = advancedCoverDirection;
  const eng::Vec3 clockwise(d.z, 0, -d.x);  // forward becomes right, seen from above
  faceDir = static_cast<int>(eng::roundHalfEven(eng::dot(off, clockwise)));
}

// Good cover needs both: the body's line to the target blocked, and the sight position's line
// clear so that the agent can fire from there.
bool CoverNodeScript::ValidCoverCheck(eng::Vec3 targetPos) const {
  return isActive && lineBlocked(engine(), myPosition, targetPos, layerMask) &&
         !lineBlocked(engine(), sightNodePosition, targetPos, layerMask);
}

bool CoverNodeScript::CheckForSafety(eng::Vec3 targetPos) const {
  // The angle is measured from the target towards the sight node, so it is small when the target
  // stands on the side opposite the cover direction. With a setting of 90, anything within 45
  // degrees is refused, even behind a wall.
  if (isAdvancedCover && eng::angle(advancedCoverDirection, sightNodePosition - targetPos) <= angleForAdvancedCover * 0.5f)
    return false;
  return lineBlocked(engine(), myPosition, targetPos, layerMask);
}

void CoverNodeScript::ActivateNode(float t) {
  // On an inactive object the request is dropped, and isActive keeps its value.
  if (gameObject().activeInHierarchy()) startRoutine("ActivateNodeAfter", t);
}

eng::Routine CoverNodeScript::ActivateNodeAfter(float t) {
  co_await eng::wait(t);
  isActive = true;
}

void CoverFinderScript::start() {
  if (BaseScript* b = getComponent<BaseScript>()) navI = b->navI();
  myTransform = &gameObject();
  // Squared once here, so that ranges can be compared with squared distances without a root.
  minCoverDistSqrd = minCoverDistFromEnemy * minCoverDistFromEnemy;
  maxCoverDistSqrd = maxCoverDistFromEnemy * maxCoverDistFromEnemy;
  defendingDistSquared = defendingDist * defendingDist;
  if (ControllerScript* c = ControllerScript::Current()) {
    layerMask = c->GetLayerMask();
    coverNodeScripts = c->GetCovers();
  } else {
    eng::log::warning(
        "No Controller has been detected!  An AIControllerScript is required for the AI to work!  Please create a new "
        "gameObject and attach the Corvalt ControllerScript to it!");
  }
}

// The searches come with the cover work; until then no cover is found and agents fall back to
// holding position or charging.
CoverData CoverFinderScript::FindStaticCover(eng::GameObject* targetTransform, eng::GameObject* transformToDefend) {
  if (!targetTransform) return {};
  const eng::Vec3 p = targetTransform->transform().position();
  return currentCoverSeekMethod == CoverSeekMethods::RandomCover ? FindRandomCover(p, transformToDefend)
                                                                   : FindCoverWithinCombatRange(p, transformToDefend);
}
CoverData CoverFinderScript::FindCoverWithinCombatRange(eng::Vec3, eng::GameObject*) { return {}; }
CoverData CoverFinderScript::FindRandomCover(eng::Vec3, eng::GameObject*) { return {}; }
CoverData CoverFinderScript::FindDynamicCover(eng::Vec3, eng::GameObject*) { return {}; }
CoverData CoverFinderScript::FindRaycastDynamicCover(eng::Vec3, eng::GameObject*) { return {}; }

}  // namespace Brisvane
