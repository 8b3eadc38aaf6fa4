// Navigation agents: joining the module, planning, walking the path corridor, off-mesh links,
// pushing overlapping agents apart, and writing the transform.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/navigation/navigation.h"
#include "platform/navigation/src/internal.h"

namespace eng {

using nav::AgentState;
using nav::F3;
using nav::LinkState;
using nav::toVec;

namespace {
// Reported while a path is pending, so a test such as "remaining distance below 1" can't pass
// before the path is planned.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Closer than this to the end of the path counts as being on it.
constexpr float kArrive = 1e-3f;
// A hand-made move smaller than this keeps the path; larger ones plan again.
constexpr float kNudge = 1.0f;

// NaN, infinite and negative settings count as 0, so a bad field on the component stops the agent
// instead of spreading into its position.
float usable(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
// Corners are packed as three floats each; i must be below cornerCount.
Vec3 cornerAt(const AgentState& s, int i) { return toVec(&s.corners[i * 3]); }
}  // namespace

// --- slots ---------------------------------------------------------------------------------

AgentState* NavMeshSystem::Impl::state(int slot) const {
  // Null for a slot that is out of range, empty or not in use, which lets callers pass an old
  // index without checking it first.
  if (slot < 0 || static_cast<std::size_t>(slot) >= agents.size()) return nullptr;
  AgentState* s = agents[static_cast<std::size_t>(slot)].get();
  return s && s->inUse ? s : nullptr;
}

// Gives the component a state and a slot, then tries to place it on the mesh. The returned index
// stays its own until removeAgent(), even if placement fails.
int NavMeshSystem::Impl::addAgent(NavMeshAgent& a) {
  // An agent switched off and on again (a soldier throwing) takes a state that was given back.
  std::unique_ptr<AgentState> s;
  if (!spareAgents.empty()) {
    s = std::move(spareAgents.back());
    spareAgents.pop_back();
    // Resets just the AgentFields part; the corridor keeps the buffer it got from init(), so reuse
    // needs no new one.
    static_cast<nav::AgentFields&>(*s) = nav::AgentFields{};
  } else {
    s = std::make_unique<AgentState>();
    s->corridor.init(nav::kMaxPathPolys);
  }
  s->agent = Ref<NavMeshAgent>(&a);
  s->inUse = true;
  int slot;
  // Filling freed slots keeps the indices held by other agents unchanged and stops the list from
  // growing with each disable and enable.
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
    agents[static_cast<std::size_t>(slot)] = std::move(s);
  } else {
    slot = static_cast<int>(agents.size());
    agents.push_back(std::move(s));
  }
  ++liveAgents;
  AgentState& st = *agents[static_cast<std::size_t>(slot)];
  // Must come before place(), whose mesh search uses this filter.
  refreshFilter(st, a);
  const Vec3 foot = a.transform().position() - Vec3::up() * a.baseOffset;
  // A dt of 0 writes the position without turning the agent. When no mesh is near, the transform
  // is left alone.
  if (place(st, a, foot)) writeTransform(st, a, 0);
  return slot;
}

// Moving the state out leaves a null entry and the list keeps its size, so loops over agents must
// skip nulls. An index already given back is ignored.
void NavMeshSystem::Impl::removeAgent(int slot) {
  if (!state(slot)) return;
  spareAgents.push_back(std::move(agents[static_cast<std::size_t>(slot)]));
  freeSlots.push_back(slot);
  --liveAgents;
}

// Rebuilds the filter just when the shared version or the agent's own mask differs from the one it
// was made with, so it is cheap to call before each use.
void NavMeshSystem::Impl::refreshFilter(AgentState& s, const NavMeshAgent& a) {
  if (s.filterVersion == filterVersion && s.filterMask == a.areaMask) return;
  makeFilter(s.filter, a.areaMask);
  s.filterMask = a.areaMask;
  s.filterVersion = filterVersion;
}

// Stands the agent at rest on a known polygon, dropping path and link. hasRequest and pending are
// left as they were; a caller that wants the destination planned again has to set pending.
void NavMeshSystem::Impl::settle(AgentState& s, dtPolyRef ref, Vec3 point) {
  s.corridor.reset(ref, F3(point));
  s.pos = point;
  s.placed = true;
  s.hasPath = false;
  s.link = LinkState::None;
  s.linkIndex = -1;
  s.speed = 0;
  s.velocity = s.desiredVelocity = {};
  s.cornersDirty = true;
  s.moved();
}

// Looks for mesh around the foot point, within a reach based on radius and height. On failure the
// agent goes off the mesh and its destination is forgotten too.
bool NavMeshSystem::Impl::place(AgentState& s, const NavMeshAgent& a, Vec3 foot) {
  dtPolyRef ref = 0;
  Vec3 at;
  if (!nearest(foot, agentExtents(a.radius, a.height), s.filter, ref, at)) {
    s.placed = false;
    s.hasPath = s.pending = s.hasRequest = false;
    s.link = LinkState::None;
    s.speed = 0;
    s.velocity = s.desiredVelocity = {};
    s.moved();
    return false;
  }
  settle(s, ref, at);
  return true;
}

void NavMeshSystem::Impl::placeAll() {
  for (auto& p : agents) {
    if (!p || !p->inUse) continue;
    NavMeshAgent* a = p->agent.get();
    if (!a) continue;
    AgentState& s = *p;
    refreshFilter(s, *a);
    // Read before place(), which drops the path: on success the destination is marked for planning
    // again, on failure it is lost.
    const bool wanted = s.hasRequest;
    // With updatePosition off the transform may be elsewhere, so a placed agent resumes from its
    // simulated point instead.
    const Vec3 foot = a->updatePosition || !s.placed ? a->transform().position() - Vec3::up() * a->baseOffset : s.pos;
    if (!place(s, *a, foot)) continue;
    s.hasRequest = s.pending = wanted;
    writeTransform(s, *a, 0);
  }
}

void NavMeshSystem::Impl::writeTransform(AgentState& s, NavMeshAgent& a, float dt) {
  Transform& t = a.transform();
  if (a.updatePosition) {
    const Vec3 want = s.pos + Vec3::up() * a.baseOffset;
    // Skips a write that would change nothing, apart from the first one after joining.
    if (!s.wrote || t.position() != want) t.setPosition(want);
    s.written = t.position();  // as read back: a parent's transform may round it
  }
  if (a.updateRotation && dt > 0) {
    const Vec3 flat{s.velocity.x, 0, s.velocity.z};
    // Below about 1 mm per second the direction is mostly noise, so the agent keeps its facing.
    if (flat.sqrMagnitude() > 1e-6f) {
      const Quat target = lookRotation(flat);
      const Quat now = t.rotation();
      // The turn is capped by angular speed: 120 degrees per second over 0.02 s allows 2.4
      // degrees.
      if (angle(now, target) > 1e-3f) t.setRotation(rotateTowards(now, target, usable(a.angularSpeed) * dt));
    }
  }
  // Taken after our own writes, so that a different version in moveAgents() means somebody else
  // changed the transform.
  s.seenVersion = t.worldVersion();
  s.wrote = true;
}

// A transform moved by hand: follow it, keeping the path for small moves.
void NavMeshSystem::Impl::adopt(AgentState& s, const NavMeshAgent& a, Vec3 foot) {
  // A move under 1 m slides along the mesh and keeps the path. A larger one, or an agent without a
  // path, goes straight to place().
  if (s.hasPath && distance(foot, s.pos) < kNudge) {
    const Vec3 before = s.pos;
    moveTo(s, foot);
    s.cornersDirty = true;
    // Compared across the ground only, since the mesh height may differ from the hand-set one.
    // Ending within 1 cm counts as having got there.
    const Vec3 off = s.pos - foot;
    if (off.x * off.x + off.z * off.z < 1e-4f) return;
    s.pos = before;  // blocked on the way: place afresh below
  }
  const bool wanted = s.hasRequest;
  if (place(s, a, foot)) s.hasRequest = s.pending = wanted;
}

// --- planning and walking ------------------------------------------------------------------

void NavMeshSystem::Impl::plan(AgentState& s) {
  // Cleared before the search, so a destination that fails is not searched again each frame.
  // hasRequest stays, and a later placement or warp tries again.
  s.pending = false;
  s.atEnd = false;
  s.remainingValid = false;
  s.cornersDirty = true;
  dtPolyRef endRef = 0;
  Vec3 end;
  const dtPolyRef startRef = s.corridor.getFirstPoly();
  int n = 0;
  // Gives up when no mesh lies near the destination, the agent has no polygon to start from, or
  // the search fails or returns nothing.
  if (!nearest(s.requested, destinationExtents(), s.filter, endRef, end) || !startRef ||
      dtStatusFailed(query->findPath(startRef, endRef, F3(toVec(s.corridor.getPos())), F3(end), &s.filter,
                                     polys.data(), &n, nav::kMaxPathPolys)) ||
      n == 0) {
    s.hasPath = false;
    s.status = NavMeshPathStatus::Invalid;
    // Shrinks the corridor to the agent's own polygon so that the old route is not followed.
    s.corridor.reset(startRef, s.corridor.getPos());
    return;
  }
  Vec3 target = end;
  s.status = NavMeshPathStatus::Complete;
  // When the goal can't be reached, findPath() still returns the route to the polygon nearest to
  // it, so a different last polygon marks a partial path. A route too long for the buffer ends
  // early and is treated the same way.
  const dtPolyRef last = polys[static_cast<std::size_t>(n - 1)];
  if (last != endRef) {
    // Unreachable: the closest point of the polygon the search got nearest to.
    F3 closest(end);
    query->closestPointOnPoly(last, F3(end), closest, nullptr);
    target = toVec(closest);
    s.status = NavMeshPathStatus::Partial;
  }
  // The search started at the corridor's first polygon and position, so the new route joins where
  // the agent stands.
  s.corridor.setCorridor(F3(target), polys.data(), n);
  s.hasPath = true;
}

// Fetches just the next few corners, so the end flag appears once the path's end is within that
// window. A tail of -1 tells remainingDistance() to measure the part beyond the first corner
// again.
void NavMeshSystem::Impl::updateCorners(AgentState& s) {
  s.cornerCount = s.corridor.findCorners(s.corners, s.cornerFlags, s.cornerPolys, nav::kSteerCorners, query, &s.filter);
  s.cornersDirty = false;
  s.tail = -1;
}

// Slides along the surface and may stop short of the target at an edge, which is why the position
// is read back from the corridor.
bool NavMeshSystem::Impl::moveTo(AgentState& s, Vec3 target) {
  const bool ok = s.corridor.movePosition(F3(target), query, &s.filter);
  s.pos = toVec(s.corridor.getPos());
  s.moved();
  return ok;
}

// Picks the wanted speed, moves the current speed towards it, then spends this frame's distance
// along the corners.
void NavMeshSystem::Impl::walk(AgentState& s, NavMeshAgent& a, float dt) {
  s.desiredVelocity = {};
  if (!s.hasPath || s.atEnd) {
    s.speed = 0;
    return;
  }
  if (s.cornersDirty) updateCorners(s);
  if (s.cornerCount == 0) {
    s.speed = 0;
    return;
  }
  const int last = s.cornerCount - 1;
  // With the end flag on the last corner the whole rest of the path is in hand and can be summed.
  // Otherwise the end is further off and braking is not considered yet.
  const bool endAhead = (s.cornerFlags[last] & DT_STRAIGHTPATH_END) != 0;
  const float maxSpeed = usable(a.speed), accel = usable(a.acceleration);
  float want = a.isStopped ? 0.0f : maxSpeed;
  if (endAhead) {
    float toEnd = distance(s.pos, cornerAt(s, 0));
    for (int i = 0; i < last; ++i) toEnd += distance(cornerAt(s, i), cornerAt(s, i + 1));
    const float stop = usable(a.stoppingDistance);
    const float left = toEnd - stop;
    if (toEnd <= kArrive) {
      moveTo(s, cornerAt(s, last));
      // Set to the exact corner, as moveTo() may leave a small difference.
      s.pos = cornerAt(s, last);
      s.atEnd = true;
      s.speed = 0;
      return;
    }
    // Inside the stopping distance the agent slows at its acceleration, or stops dead without
    // autoBraking. It isn't marked as at the end, so remainingDistance() still gives what is left.
    if (left <= kArrive) {
      want = 0;
      if (!a.autoBraking) s.speed = 0;
    } else if (a.autoBraking) {
      // The highest speed that can still be braked to zero in the distance left. At acceleration 8
      // and 1 m left it is 4, so an agent doing 3.5 starts to brake about 0.77 m before the stop.
      want = std::min(want, std::sqrt(2 * accel * left));
    }
  }
  s.desiredVelocity = (cornerAt(s, 0) - s.pos).normalized() * want;
  s.speed = moveTowards(s.speed, want, accel * dt);
  float step = s.speed * dt;
  // One frame may pass several corners: with a step of 0.5 and a corner 0.2 away, 0.3 is left for
  // the next leg. Eight rounds bound the work, and distance left after that is dropped.
  for (int iter = 0; iter < 8 && step > 0; ++iter) {
    if (s.cornersDirty) updateCorners(s);
    if (s.cornerCount == 0) break;
    const Vec3 c0 = cornerAt(s, 0);
    const Vec3 delta = c0 - s.pos;
    const float d = delta.magnitude();
    const unsigned char flags = s.cornerFlags[0];
    // Here d is larger than a positive step, so the division is sound. The corner is still ahead,
    // so the list stays valid for the next frame.
    if (step < d) {
      moveTo(s, s.pos + delta * (step / d));
      break;
    }
    moveTo(s, c0);
    step -= d;
    if (flags & DT_STRAIGHTPATH_END) {
      s.pos = c0;
      s.atEnd = true;
      s.speed = 0;
      break;
    }
    // The rest of the step is dropped; crossing starts in the next Movement phase.
    if (flags & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
      enterLink(s, a, s.cornerPolys[0]);
      break;
    }
    s.cornersDirty = true;
  }
}

// Moves the corridor to the far side of the link at once, while s.pos stays at the near end for
// cross() to carry over.
void NavMeshSystem::Impl::enterLink(AgentState& s, const NavMeshAgent& a, dtPolyRef con) {
  s.cornersDirty = true;
  s.remainingValid = false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  dtPolyRef refs[2];
  float from[3], to[3];
  if (dtStatusFailed(mesh->getTileAndPolyByRef(con, &tile, &poly)) || !nav::passes(s.filter, *poly) ||
      !s.corridor.moveOverOffmeshConnection(con, refs, from, to, query)) {
    // Switched off since the path was planned: look for another way from here.
    s.speed = 0;
    // Planned again in the next phase, if there still is a destination.
    s.pending = s.hasRequest;
    return;
  }
  s.linkStart = toVec(from);
  s.linkEnd = toVec(to);
  s.linkIndex = linkIndexOf(con);
  s.link = a.autoTraverseOffMeshLink ? LinkState::Crossing : LinkState::Waiting;
  // A waiting agent is not moved until completeOffMeshLink() is called.
  if (s.link == LinkState::Waiting) s.speed = 0;
}

// Crosses at full speed with no speeding up or braking; isStopped holds the agent in mid-crossing.
// It moves in a straight line without consulting the mesh.
void NavMeshSystem::Impl::cross(AgentState& s, const NavMeshAgent& a, float dt) {
  const float v = a.isStopped ? 0.0f : usable(a.speed);
  s.speed = v;
  s.desiredVelocity = (s.linkEnd - s.pos).normalized() * v;
  s.pos = moveTowards(s.pos, s.linkEnd, v * dt);
  // The position changed without going through moveTo(), so the cached distance is dropped here.
  s.remainingValid = false;
  // Exact equality relies on moveTowards() returning the target itself on its last step.
  if (s.pos == s.linkEnd) finishLink(s);
}

void NavMeshSystem::Impl::finishLink(AgentState& s) {
  // The corridor already stands at the link's end, on the far polygon.
  s.link = LinkState::None;
  s.linkIndex = -1;
  // Taken from the corridor, so ending a link halfway puts the agent at the far side.
  s.pos = toVec(s.corridor.getPos());
  s.cornersDirty = true;
  s.moved();
}

// Overlapping agents are pushed apart on the mesh; a lower priority number holds its ground.
void NavMeshSystem::Impl::separate() {
  // Pushes are summed over all pairs before anyone moves, so a push doesn't depend on who was
  // moved first. Agents on a link neither push nor are pushed.
  const std::size_t n = agents.size();
  pushes.assign(n, Vec3{});
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    AgentState* si = agents[i].get();
    NavMeshAgent* ai = si && si->inUse && si->placed && si->link == LinkState::None ? si->agent.get() : nullptr;
    if (!ai || !ai->avoidance) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      AgentState* sj = agents[j].get();
      NavMeshAgent* aj = sj && sj->inUse && sj->placed && sj->link == LinkState::None ? sj->agent.get() : nullptr;
      if (!aj || !aj->avoidance) continue;
      const float dx = sj->pos.x - si->pos.x, dz = sj->pos.z - si->pos.z;
      const float reach = usable(ai->radius) + usable(aj->radius);
      const float d2 = dx * dx + dz * dz;
      if (d2 >= reach * reach) continue;
      // Agents on different floors don't collide: two of height 2 ignore each other when more than
      // 2 m apart vertically.
      if (std::fabs(sj->pos.y - si->pos.y) > 0.5f * (usable(ai->height) + usable(aj->height))) continue;
      const float d = std::sqrt(d2);
      // Agents on the same spot part along x, the earlier one to -x.
      const Vec3 dir = d > 1e-4f ? Vec3{dx / d, 0, dz / d} : Vec3{1, 0, 0};
      // Two radii of 0.5 at distance 0.8 overlap by 0.2. Equal priorities move 0.1 each; with 10
      // against 50 the first stays and the second moves the full 0.2.
      const float overlap = reach - d;
      float wi = 0.5f, wj = 0.5f;
      if (ai->avoidancePriority < aj->avoidancePriority) wi = 0, wj = 1;
      else if (ai->avoidancePriority > aj->avoidancePriority) wi = 1, wj = 0;
      pushes[i] -= dir * (overlap * wi);
      pushes[j] += dir * (overlap * wj);
      any = true;
    }
  }
  if (!any) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (pushes[i].sqrMagnitude() < 1e-10f) continue;
    AgentState& s = *agents[i];
    // Goes through the corridor, so a push can't shove an agent through a wall or off an edge.
    moveTo(s, s.pos + pushes[i]);
    s.cornersDirty = true;
  }
}

// One Movement phase. Hand-made moves come first, then planning, then walking or crossing, so a
// new destination is walked in the same frame. Transforms are written last, once overlapping
// agents have been parted.
void NavMeshSystem::Impl::moveAgents(float dt) {
  if (liveAgents == 0) return;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    AgentState* s = agents[i].get();
    if (!s || !s->inUse) continue;
    NavMeshAgent* a = s->agent.get();
    if (!a) {
      // The component is gone, so its state is given back here. The list keeps its size, so the
      // loop can carry on.
      removeAgent(static_cast<int>(i));
      continue;
    }
    s->frameStart = s->pos;
    if (!s->placed) continue;
    refreshFilter(*s, *a);
    // The version is a quick first check; the distance test then ignores changes that moved the
    // transform by 0.1 mm or less. Agents on a link are not corrected.
    if (a->updatePosition && s->link == LinkState::None && s->wrote &&
        a->transform().worldVersion() != s->seenVersion) {
      const Vec3 now = a->transform().position();
      if ((now - s->written).sqrMagnitude() > 1e-8f) {
        adopt(*s, *a, now - Vec3::up() * a->baseOffset);
        // Restarted after a hand-made move so that the jump does not show up as velocity.
        s->frameStart = s->pos;
        if (!s->placed) continue;
      }
    }
    // On a link the request waits, because the corridor already stands at the far end while the
    // agent does not.
    if (s->pending && s->link == LinkState::None) plan(*s);
    // Planning has already happened, so paths are ready even while the scaled time stands still.
    if (dt <= 0) continue;
    if (s->link == LinkState::Crossing) cross(*s, *a, dt);
    else if (s->link == LinkState::None) walk(*s, *a, dt);
    else s->desiredVelocity = {};
  }
  if (dt > 0) separate();
  for (auto& p : agents) {
    if (!p || !p->inUse || !p->placed) continue;
    NavMeshAgent* a = p->agent.get();
    if (!a) continue;
    // Measured from the real displacement, so it includes pushes and moves cut short by walls.
    p->velocity = dt > 0 ? (p->pos - p->frameStart) / dt : Vec3{};
    writeTransform(*p, *a, dt);
  }
}

// Along the corridor from where it stands (on a link: the link's end) to the path's end.
float NavMeshSystem::Impl::pathLength(const AgentState& s) const {
  const float* from = s.corridor.getPos();
  const float* target = s.corridor.getTarget();
  int n = 0;
  const dtStatus st = query->findStraightPath(from, target, s.corridor.getPath(), s.corridor.getPathCount(),
                                              straight.data(), straightFlags.data(), straightPolys.data(), &n,
                                              nav::kMaxStraight);
  // Falls back to the straight-line distance when no corner path can be had.
  if (dtStatusFailed(st) || n == 0) return dtVdist(from, target);
  float sum = 0;
  for (int i = 0; i + 1 < n; ++i)
    sum += dtVdist(&straight[static_cast<std::size_t>(i) * 3], &straight[static_cast<std::size_t>(i + 1) * 3]);
  if (!(straightFlags[static_cast<std::size_t>(n - 1)] & DT_STRAIGHTPATH_END))
    sum += dtVdist(&straight[static_cast<std::size_t>(n - 1) * 3], target);  // more corners than we keep
  return sum;
}

// Read every frame by the game: the length beyond the next corner is kept until the agent
// passes that corner, so most calls cost one distance.
float NavMeshSystem::Impl::remainingDistance(AgentState& s) {
  if (!s.placed) return 0;
  // Tested before atEnd, which stays set from the old path until plan() runs; otherwise a new
  // destination would briefly read as reached.
  if (s.pending) return kInf;
  if (s.atEnd || (!s.hasPath && s.link == LinkState::None)) return 0;
  if (s.remainingValid) return s.remaining;
  float sum = 0;
  if (s.link != LinkState::None) {
    // The corridor already starts at the link's end, so the rest of the crossing is added to the
    // path from there.
    sum = distance(s.pos, s.linkEnd) + (s.hasPath ? pathLength(s) : 0.0f);
  } else {
    if (s.cornersDirty) updateCorners(s);
    if (s.cornerCount > 0) {
      const Vec3 c0 = cornerAt(s, 0);
      const int last = s.cornerCount - 1;
      // With the next corner 2 m ahead and legs of 3 and 4 m after it, the tail is 7 and the
      // answer 9. After 1 m more the tail still holds, giving 1 + 7 = 8.
      if (s.tail < 0) {
        if (s.cornerFlags[last] & DT_STRAIGHTPATH_END) {
          s.tail = 0;
          for (int i = 0; i < last; ++i) s.tail += distance(cornerAt(s, i), cornerAt(s, i + 1));
        } else {
          // The end lies beyond the known corners, so the tail is the full length less the first
          // leg. The floor at 0 absorbs rounding.
          s.tail = std::max(pathLength(s) - distance(s.pos, c0), 0.0f);
        }
      }
      sum = distance(s.pos, c0) + s.tail;
    }
  }
  s.remaining = sum;
  s.remainingValid = true;
  return sum;
}

OffMeshLinkData NavMeshSystem::Impl::nextLink(AgentState& s) const {
  const dtPolyRef* path = s.corridor.getPath();
  const int n = s.corridor.getPathCount();
  // Starts at 1 because the polygon before the link tells which way it is travelled, and so which
  // end is the start.
  for (int i = 1; i < n; ++i) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(path[i], &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
      continue;
    float from[3], to[3];
    if (dtStatusFailed(mesh->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], from, to))) continue;
    return linkData(linkIndexOf(path[i]), toVec(from), toVec(to));
  }
  return {};
}

// --- the component -------------------------------------------------------------------------

void NavMeshAgent::describe(ClassBuilder<NavMeshAgent>& c) {
  c.op("SetDestination", &NavMeshAgent::SetDestination);
  c.op("ResetPath", &NavMeshAgent::ResetPath);
  c.op("CompleteOffMeshLink", &NavMeshAgent::CompleteOffMeshLink);
  c.op("Warp", &NavMeshAgent::Warp);
}

void NavMeshAgent::onEnable() {
  // Gives back a slot still held, so enabling twice can't leave one agent with two states.
  leave();
  NavMeshSystem& sys = engine().ensureModule<NavMeshSystem>();
  slot_.system = &sys;
  slot_.index = sys.impl_->addAgent(*this);
}

void NavMeshAgent::onDisable() { leave(); }
void NavMeshAgent::onDestroy() { leave(); }

// May be called repeatedly: disabling clears the slot, and a destroy afterwards finds no system
// and does nothing.
void NavMeshAgent::leave() {
  if (slot_.system) slot_.system->impl_->removeAgent(slot_.index);
  slot_.system = nullptr;
  slot_.index = -1;
}

// Declares s, null unless the agent has joined, and m, which is set whenever s is. Methods need to
// check just s before using either.
#define NAV_STATE()                                                                      \
  AgentState* s = slot_.system ? slot_.system->impl_->state(slot_.index) : nullptr;     \
  [[maybe_unused]] NavMeshSystem::Impl* m = slot_.system ? slot_.system->impl_.get() : nullptr

// Checks now that mesh lies near the target, but the point found is not kept; plan() searches
// again from the target as given. The old path stays until then.
bool NavMeshAgent::setDestination(Vec3 target) {
  NAV_STATE();
  if (!s || !s->placed || !nav::finite(target)) return false;
  // areaMask is a public field and may have changed since the last phase.
  m->refreshFilter(*s, *this);
  dtPolyRef ref = 0;
  Vec3 at;
  if (!m->nearest(target, m->destinationExtents(), s->filter, ref, at)) return false;
  s->requested = target;
  s->hasRequest = true;
  s->pending = true;
  s->remainingValid = false;
  return true;
}

Vec3 NavMeshAgent::destination() const {
  NAV_STATE();
  if (s && s->hasRequest) return s->requested;
  return s && s->placed ? s->pos : transform().position() - Vec3::up() * baseOffset;
}

Vec3 NavMeshAgent::pathEndPosition() const {
  NAV_STATE();
  if (s && s->hasPath) return toVec(s->corridor.getTarget());
  return nextPosition();
}

bool NavMeshAgent::pathPending() const {
  NAV_STATE();
  return s && s->pending;
}

bool NavMeshAgent::hasPath() const {
  NAV_STATE();
  return s && s->hasPath;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  NAV_STATE();
  return s && s->hasPath ? s->status : NavMeshPathStatus::Invalid;
}

float NavMeshAgent::remainingDistance() const {
  NAV_STATE();
  return s ? m->remainingDistance(*s) : 0.0f;
}

Vec3 NavMeshAgent::steeringTarget() const {
  NAV_STATE();
  if (!s || !s->placed) return nextPosition();
  if (s->link != LinkState::None) return s->linkEnd;
  if (!s->hasPath || s->atEnd) return s->pos;
  // Refreshes the shared corner list on demand, so the answer is current even between Movement
  // phases.
  if (s->cornersDirty) m->updateCorners(*s);
  return s->cornerCount > 0 ? cornerAt(*s, 0) : s->pos;
}

Vec3 NavMeshAgent::desiredVelocity() const {
  NAV_STATE();
  return s ? s->desiredVelocity : Vec3{};
}

Vec3 NavMeshAgent::velocity() const {
  NAV_STATE();
  return s ? s->velocity : Vec3{};
}

Vec3 NavMeshAgent::nextPosition() const {
  NAV_STATE();
  return s && s->placed ? s->pos : transform().position() - Vec3::up() * baseOffset;
}

// Needs a joined agent and a mesh but not a current placement, so it can also bring an agent back
// from off the mesh.
bool NavMeshAgent::warp(Vec3 position) {
  NAV_STATE();
  if (!s || !m->mesh || !nav::finite(position)) return false;
  m->refreshFilter(*s, *this);
  dtPolyRef ref = 0;
  Vec3 at;
  if (!m->nearest(position, m->agentExtents(radius, height), s->filter, ref, at)) return false;
  m->settle(*s, ref, at);
  // settle() dropped the path, so a remaining destination is marked for planning from the new
  // place.
  s->pending = s->hasRequest;
  m->writeTransform(*s, *this, 0);
  return true;
}

void NavMeshAgent::resetPath() {
  NAV_STATE();
  if (!s) return;
  s->hasRequest = s->pending = s->hasPath = false;
  s->status = NavMeshPathStatus::Invalid;
  s->speed = 0;
  s->desiredVelocity = {};
  s->cornersDirty = true;
  s->moved();
  // Cuts the corridor down to the polygon the agent stands on, so nothing of the old route is left
  // in it.
  if (s->placed) s->corridor.reset(s->corridor.getFirstPoly(), s->corridor.getPos());
}

bool NavMeshAgent::isOnNavMesh() const {
  NAV_STATE();
  return s && s->placed;
}

bool NavMeshAgent::isOnOffMeshLink() const {
  NAV_STATE();
  return s && s->link != LinkState::None;
}

OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const {
  NAV_STATE();
  if (!s || s->link == LinkState::None) return {};
  return m->linkData(s->linkIndex, s->linkStart, s->linkEnd);
}

OffMeshLinkData NavMeshAgent::nextOffMeshLinkData() const {
  NAV_STATE();
  if (!s || !s->placed || !s->hasPath) return {};
  return m->nextLink(*s);
}

void NavMeshAgent::completeOffMeshLink() {
  NAV_STATE();
  if (!s || s->link == LinkState::None) return;
  // Has to come before the transform is written, since it moves the agent to the link's end. The
  // speed is then cleared so that it sets off again from rest.
  m->finishLink(*s);
  s->speed = 0;
  s->velocity = s->desiredVelocity = {};
  m->writeTransform(*s, *this, 0);
}

#undef NAV_STATE

}  // namespace eng
