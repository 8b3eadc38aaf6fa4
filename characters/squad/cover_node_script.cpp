/*
 * Looks for places where an agent can hide from a target yet still fire. A placed node offers two
 * points cached in start, a hiding one that must be blocked from the target and a sight point that
 * must see it. A finder filters the nodes by occupancy, distance and these sight lines, and turns
 * to the dynamic searches only when none is left. Each successful search stores lastCoverPos,
 * which the combat range search reads to avoid returning to the same place. Squared limits are
 * worked out once in start.
 */
#include "characters/squad/cover_node_script.h"

#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/ai_types.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/navmesh_interface.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace Brisvane {

CoverData::CoverData(bool found, eng::Vec3 hide, eng::Vec3 fire, bool dynamic, CoverNodeScript* node)
    : foundCover(found), hidingPosition(hide), firingPosition(fire), isDynamicCover(dynamic), coverNodeScript(node) {}

void CoverNodeScript::awake() {
  // A node under content switched on after the controller was made joins its list here.
  if (gameObject().compareTag("Cover"))
    if (ControllerScript* c = ControllerScript::Current()) c->AddCoverNode(this);
}

// The order matters: the direction probes start from the node's position, and FindFaceDir needs
// both the sight point and the final direction. The positions are not followed afterwards, so a
// node that moves needs SetPositions again.
void CoverNodeScript::start() {
  SetPositions();
  if (shouldAutoChooseDirection) AutoSetCoverDirection();
  FindFaceDir();
}

void CoverNodeScript::SetPositions() {
  const eng::Transform& t = transform();
  myPosition = t.position();
  // The offset's x runs forward, y up and z right, unlike the axes of a vector in world space. The
  // default (0, 1, 0) puts the sight point one unit above the node.
  sightNodePosition = myPosition + t.forward() * SightNodeOffSet.x + t.up() * SightNodeOffSet.y +
                      t.right() * SightNodeOffSet.z;
}

void CoverNodeScript::AutoSetCoverDirection() {
  myPosition = transform().position();
  // A squared distance, so walls farther than about 1000 units do not count. CompareDists lowers
  // it with each nearer hit, which is why it is reset before the probes.
  closestDistSoFar = 999999;
  // Stays world forward, whatever the node's rotation, when no probe hits.
  eng::Vec3 candidate = eng::Vec3::forward();
  const eng::Transform& t = transform();
  const eng::Vec3 probes[] = {t.right(), -t.right(), -t.forward(), t.forward()};
  for (const eng::Vec3& p : probes) candidate = CompareDists(candidate, p);
  advancedCoverDirection = candidate;
}

eng::Vec3 CoverNodeScript::CompareDists(eng::Vec3 oldDir, eng::Vec3 dirNow) {
  eng::RaycastHit hit;
  if (layerMask != 0 && finite(myPosition) &&
      engine().ensureModule<eng::PhysicsWorld>().raycast(myPosition, dirNow, hit, eng::kInfinity, layerMask,
                                                         eng::QueryTriggers::Ignore)) {
    const float d = (hit.point - myPosition).sqrMagnitude();
    if (d < closestDistSoFar) {
      closestDistSoFar = d;
      return dirNow;
    }
  }
  return oldDir;
}

void CoverNodeScript::FindFaceDir() {
  const eng::Vec3 off(sightNodePosition.x - myPosition.x, 0, sightNodePosition.z - myPosition.z);
  const eng::Vec3 d = advancedCoverDirection;
  const eng::Vec3 clockwise(d.z, 0, -d.x);  // forward becomes right, seen from above
  // Positive when the sight point lies to the right of the cover direction, negative to the left.
  // With direction (0, 0, 1) clockwise is (1, 0, 0), so an offset of 1 along x gives 1; a half
  // rounds to the even number, so 0.5 gives 0.
  faceDir = static_cast<int>(eng::roundHalfEven(eng::dot(off, clockwise)));
}

bool CoverNodeScript::ValidCoverCheck(eng::Vec3 targetPos) const {
  return isActive && lineBlocked(engine(), myPosition, targetPos, layerMask) &&
         !lineBlocked(engine(), sightNodePosition, targetPos, layerMask);
}

bool CoverNodeScript::CheckForSafety(eng::Vec3 targetPos) const {
  // The vector points from the target to the node. With direction (0, 0, 1) and the default 100, a
  // target straight behind the node gives an angle of 0, within 50, and the answer is false
  // without a ray; one straight ahead gives 180 and goes on to the ray.
  if (isAdvancedCover && eng::angle(advancedCoverDirection, sightNodePosition - targetPos) <= angleForAdvancedCover * 0.5f)
    return false;
  return lineBlocked(engine(), myPosition, targetPos, layerMask);
}

void CoverNodeScript::ActivateNode(float t) {
  if (gameObject().activeInHierarchy()) startRoutine(ops::ActivateNodeAfter, t);
}

eng::Routine CoverNodeScript::ActivateNodeAfter(float t) {
  co_await eng::wait(t);
  isActive = true;
}

void CoverFinderScript::start() {
  if (BaseScript* b = getComponent<BaseScript>()) navI = b->navI();
  myTransform = &gameObject();
  // The mesh does not change during a level: one triangulation per agent serves every scan.
  if (useOnlyStaticCover && shouldUseDynamicCover)
    if (NavmeshInterface* n = navI.get()) n->GetNavmeshVertices(verts);
  // Squared once here: the defaults 10, 50 and 20 become 100, 2500 and 400. Changing the plain
  // distances later has no effect on the searches.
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

const std::vector<eng::Ref<CoverNodeScript>>& CoverFinderScript::nodes() const {
  if (const ControllerScript* c = ControllerScript::Current()) return c->GetCovers();
  return coverNodeScripts;
}

eng::Vec3 CoverFinderScript::myPos() const {
  const eng::GameObject* m = myTransform.get();
  return m ? m->transform().position() : transform().position();
}

bool CoverFinderScript::spotInUse(eng::Vec3 v) const {
  const ControllerScript* c = ControllerScript::Current();
  return c && c->isDynamicCoverSpotCurrentlyUsed(v);
}

CoverData CoverFinderScript::answerNode(CoverNodeScript& n) {
  lastCoverPos = n.GetPosition();
  return CoverData(true, n.GetPosition(), n.GetSightNodePosition(), false, &n);
}

CoverData CoverFinderScript::fallBack(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  if (shouldUseDynamicCover && !ControllerScript::pMode) return FindDynamicCover(targetPos, transformToDefend);
  return {};
}

CoverData CoverFinderScript::FindStaticCover(eng::GameObject* targetTransform, eng::GameObject* transformToDefend) {
  if (!targetTransform || !myTransform.get()) return {};
  const eng::Vec3 p = targetTransform->transform().position();
  if (!finite(p)) return {};
  return currentCoverSeekMethod == CoverSeekMethods::RandomCover ? FindRandomCover(p, transformToDefend)
                                                                   : FindCoverWithinCombatRange(p, transformToDefend);
}

CoverData CoverFinderScript::FindCoverWithinCombatRange(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  const eng::Vec3 me = myPos();
  CoverNodeScript* inRange = nullptr;
  CoverNodeScript* other = nullptr;
  float inRangeDist = 0, otherDist = 0;
  for (const eng::Ref<CoverNodeScript>& r : nodes()) {
    CoverNodeScript* n = r.get();
    if (!n || n->isOccupied()) continue;
    const eng::Vec3 hide = n->GetPosition();
    // Both sides are squared: the default 10 passes over nodes within about 3.2 units of the last
    // cover.
    if ((hide - lastCoverPos).sqrMagnitude() <= minDistBetweenLastCoverSquared) continue;
    if (transformToDefend && (hide - transformToDefend->transform().position()).sqrMagnitude() >= defendingDistSquared)
      continue;
    // The distances first: a node that could not be chosen needs no sight lines cast (in a big
    // fight these were most of the search's cost). The choice is the same.
    const float toTarget = (hide - targetPos).sqrMagnitude();
    const float toMe = (hide - me).sqrMagnitude();
    // Nodes inside the combat range win over all others, however near: by default one 20 units
    // from the target (400) is in range, one 5 units away (25) only a reserve. maxDistToCover is
    // held against the squared toMe, so 9999 reaches just under 100 units.
    if (toTarget > minCoverDistSqrd && toTarget < maxCoverDistSqrd) {
      if ((!inRange || toMe < inRangeDist) && n->ValidCoverCheck(targetPos)) {
        inRange = n;
        inRangeDist = toMe;
      }
    } else if (!inRange && toMe < maxDistToCover && (!other || toMe < otherDist) && n->ValidCoverCheck(targetPos)) {
      other = n;  // only used when no node in range turns up
      otherDist = toMe;
    }
  }
  if (CoverNodeScript* w = inRange ? inRange : other) return answerNode(*w);
  return fallBack(targetPos, transformToDefend);
}

CoverData CoverFinderScript::FindRandomCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  candidates_.clear();
  for (const eng::Ref<CoverNodeScript>& r : nodes()) {
    CoverNodeScript* n = r.get();
    // Neither the combat range nor lastCoverPos is looked at in this search, so the same node can
    // come up again.
    if (!n || n->isOccupied() || !n->ValidCoverCheck(targetPos)) continue;
    if (transformToDefend &&
        (n->GetPosition() - transformToDefend->transform().position()).sqrMagnitude() >= defendingDistSquared)
      continue;
    candidates_.push_back(n);
  }
  if (!candidates_.empty()) {
    const int pick = engine().random().range(0, static_cast<int>(candidates_.size()));
    CoverNodeScript* n = candidates_[static_cast<std::size_t>(pick)];
    candidates_.clear();  // nothing kept across frames
    return answerNode(*n);
  }
  return fallBack(targetPos, transformToDefend);
}

CoverData CoverFinderScript::FindDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  if (dynamicCoverSelectionMode == DynamicCoverMethods::Raycasts)
    return FindRaycastDynamicCover(targetPos, transformToDefend);
  return FindNavmeshDynamicCover(targetPos, transformToDefend);
}

namespace {
// Turns v by `deg` degrees clockwise seen from above (forward becomes right at 90).
eng::Vec3 turnClockwise(eng::Vec3 v, float deg) {
  const float a = deg * (3.14159265358979f / 180.0f);
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
}  // namespace

CoverData CoverFinderScript::FindRaycastDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  const eng::Vec3 centre = transformToDefend ? transformToDefend->transform().position() : myPos();
  if (!finite(centre) || !finite(targetPos)) return {};
  const eng::Vec3 toTarget = (targetPos - centre).normalized();
  // Only x and z turn; y keeps the slope towards the target, so the whole fan climbs or falls with
  // it. For a target straight ahead, (0, 0, 1) becomes (-1, 0, 0).
  const eng::Vec3 left(-toTarget.z, toTarget.y, toTarget.x);  // a quarter turn anticlockwise
  eng::PhysicsWorld& physics = engine().ensureModule<eng::PhysicsWorld>();
  eng::RaycastHit hit;
  eng::Vec3 origin = centre;
  if (physics.raycast(centre, eng::Vec3::down(), hit, maxRayDist, layerMask, eng::QueryTriggers::Ignore))
    origin = hit.point;
  origin.y += rayCastHeightOffGround;
  // A step below one degree would never finish the turn.
  const int step = angleBetweenCasts < 1 ? 1 : angleBetweenCasts;
  // With the default 10 this is up to 36 rays, from the left through the target's direction at 90
  // to the right at 180 and round the back. The first fitting spot ends the search, so the left
  // side is favoured.
  for (int turned = 0; turned < 360; turned += step) {
    const eng::Vec3 d = turned == 0 ? left : turnClockwise(left, static_cast<float>(turned));
    if (!physics.raycast(origin, d, hit, maxRayDist, layerMask, eng::QueryTriggers::Ignore)) continue;
    if (spotInUse(hit.point)) continue;
    const eng::Vec3 h = hit.point - d * distFromWallToBe;
    const eng::Vec3 f = h + eng::Vec3::up() * dynamicCoverNodeFireOffset;
    if (lineBlocked(engine(), h, targetPos, layerMask) && !lineBlocked(engine(), f, targetPos, layerMask)) {
      lastCoverPos = h;
      return CoverData(true, h, f, true, nullptr);
    }
  }
  return {};
}

CoverData CoverFinderScript::FindNavmeshDynamicCover(eng::Vec3 targetPos, eng::GameObject* transformToDefend) {
  // With useOnlyStaticCover the vertices read in start are reused; otherwise they are fetched anew
  // for each scan.
  if (!useOnlyStaticCover)
    if (NavmeshInterface* n = navI.get()) n->GetNavmeshVertices(verts);
  const eng::Vec3 centre = transformToDefend ? transformToDefend->transform().position() : myPos();
  if (!finite(centre) || !finite(targetPos)) return {};
  const eng::Vec3 up = eng::Vec3::up();
  const eng::Vec3 ref = centre + up * dynamicCoverNodeHeightOffset;
  const eng::GameObject* me = myTransform.get();
  const eng::Vec3 right = me ? me->transform().right() : transform().right();
  const float maxFromMe = dynamicCoverMaxDistFromMe * dynamicCoverMaxDistFromMe;
  eng::Engine& e = engine();
  eng::PhysicsWorld& physics = e.ensureModule<eng::PhysicsWorld>();
  eng::Random& random = e.random();
  eng::Vec3 hide, fire;
  for (const eng::Vec3& v : verts) {
    if (!(random.range(0.0f, 1.0f) > 0.5f)) continue;  // about half of the vertices each scan
    // Squared, while minDistBetweenLastCover is compared as it stands: by default vertices nearer
    // than about 4.5 units or farther than 15 are dropped.
    const float fromRef = (v - ref).sqrMagnitude();
    if (!(fromRef > minDistBetweenLastCover && fromRef < maxFromMe)) continue;
    const float fromTarget = (v - targetPos).sqrMagnitude();
    if (!(fromTarget > minCoverDistSqrd && fromTarget < maxCoverDistSqrd)) continue;
    if (lineBlocked(e, v + up * dynamicCoverNodeFireOffset, targetPos, layerMask)) continue;
    const eng::Vec3 h = v + up * dynamicCoverNodeHeightOffset;
    // Something must stand within maxDistBehindDynamicCover of h on the way to the target, or the
    // spot has nothing to hide behind.
    if (!physics.raycast(h, (targetPos - h).normalized(), maxDistBehindDynamicCover, layerMask,
                         eng::QueryTriggers::Ignore))
      continue;
    if (spotInUse(h)) continue;
    bool found = false;
    // The two directions can differ: when the line is clear from the target but blocked from h, h
    // serves as both hiding and firing point. Otherwise h can only be the firing point, and a spot
    // to its left or right has to hide the agent.
    if (!lineBlocked(e, targetPos, h, layerMask) && lineBlocked(e, h, targetPos, layerMask)) {
      hide = fire = h;
      found = true;
    } else {
      for (int side = -1; side <= 1; side += 2) {
        const eng::Vec3 sideSpot = h + right * (static_cast<float>(side) * dynamicCoverWidthNeededToHide);
        if (!lineBlocked(e, sideSpot, h, layerMask) && lineBlocked(e, sideSpot, targetPos, layerMask)) {
          hide = sideSpot;
          fire = h;
          found = true;
          if (useFirstDynamicCoverFound) break;
        }
      }
    }
    // Without useFirstDynamicCoverFound the scan runs on and later finds overwrite earlier ones,
    // so the last fitting vertex wins, not the nearest.
    if (found && useFirstDynamicCoverFound) break;
  }
  // The zero vector stands for "nothing found", so a spot at the world origin counts as none.
  if (hide == eng::Vec3::zero()) return {};
  lastCoverPos = hide;
  return CoverData(true, hide, fire, true, nullptr);
}

}  // namespace Brisvane
