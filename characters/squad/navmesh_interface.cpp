/*
 * Steers one object through the engine's navigation agent and measures how fast that object really
 * moves. Initialize stores the object and its agent; with none stored, lateUpdate does nothing and
 * the agent queries answer false or 0. Path and link calls go through agentOn and so need an
 * enabled agent, while speed, acceleration and stopping distance can be set on a disabled one.
 */
#include "characters/squad/navmesh_interface.h"

#include <cmath>
#include <limits>

#include "characters/squad/animation_script.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"

namespace Brisvane {

// An object without an AnimationScript is refused before anything is stored, so earlier handles
// stay as they were.
void NavmeshInterface::Initialize(eng::GameObject* obj) {
  if (!obj) return;
  if (!obj->getComponent<AnimationScript>()) return;
  myTransform = obj;
  // Seeds the measurement, so that the first velocity does not count the jump from an older stored
  // position.
  lastPosition = obj->transform().position();
  agent = obj->getComponent<eng::NavMeshAgent>();
  if (!agent) eng::log::info("No Agent Found!");
}

void NavmeshInterface::lateUpdate() {
  eng::GameObject* o = myTransform.get();
  if (!o) return;
  const eng::Vec3 p = o->transform().position();
  const float dt = engine().deltaTime();
  // Paused (or a zero-length frame): nothing moved, so the velocity is zero, never 0/0.
  if (dt > 0) {
    // Moving 0.1 units in a 0.02 s frame gives 5 units per second.
    const eng::Vec3 v = (p - lastPosition) / dt;
    velocity = finite(v) ? v : eng::Vec3();
  } else {
    velocity = eng::Vec3();
  }
  // Stored on paused frames too, so a move made then is not charged to the next running frame.
  lastPosition = p;
}

bool NavmeshInterface::agentOn() const {
  eng::NavMeshAgent* a = agent.get();
  return a && a->isActiveAndEnabled();
}

void NavmeshInterface::SetDestination(eng::Vec3 p) {
  if (agentOn() && finite(p)) agent->setDestination(p);
}

bool NavmeshInterface::ReachedDestination() const {
  if (!agentOn()) return false;
  const float r = agent->remainingDistance();
  // An infinite or NaN distance is no arrival, nor is a distance read while a new path is still
  // being computed.
  return std::isfinite(r) && r <= 0 && !agent->pathPending();
}

bool NavmeshInterface::PathPartial() const {
  return agentOn() && agent->pathStatus() == eng::NavMeshPathStatus::Partial;
}

bool NavmeshInterface::PathPending() const { return agentOn() && agent->pathPending(); }
bool NavmeshInterface::HasPath() const { return agentOn() && agent->hasPath(); }

void NavmeshInterface::GetNavmeshVertices(std::vector<eng::Vec3>& out) const {
  out = engine().ensureModule<eng::NavMeshSystem>().calculateTriangulation().vertices;
}

void NavmeshInterface::SetSpeed(float s) {
  // Without the finite test a NaN would stop the agent, since std::max(0, NaN) yields 0; as it is,
  // the old speed stays. Negative speeds become 0.
  if (eng::NavMeshAgent* a = agent.get(); a && std::isfinite(s)) a->speed = std::max(0.0f, s);
}
float NavmeshInterface::GetSpeed() const { return agent ? agent->speed : 0; }
void NavmeshInterface::SetAcceleration(float x) {
  if (eng::NavMeshAgent* a = agent.get(); a && std::isfinite(x)) a->acceleration = x;
}
float NavmeshInterface::GetAcceleration() const { return agent ? agent->acceleration : 0; }
void NavmeshInterface::SetStoppingDistance(float d) {
  if (eng::NavMeshAgent* a = agent.get(); a && std::isfinite(d)) a->stoppingDistance = std::max(0.0f, d);
}
float NavmeshInterface::GetStoppingDistance() const { return agent ? agent->stoppingDistance : 0; }
float NavmeshInterface::GetRemainingDistance() const { return agentOn() ? agent->remainingDistance() : 0; }
bool NavmeshInterface::OnNavmeshLink() const { return agentOn() && agent->isOnOffMeshLink(); }
void NavmeshInterface::CompleteOffMeshLink() {
  if (agentOn()) agent->completeOffMeshLink();
}
void NavmeshInterface::DisableAgent() {
  if (eng::NavMeshAgent* a = agent.get()) a->setEnabled(false);
}
void NavmeshInterface::EnableAgent() {
  if (eng::NavMeshAgent* a = agent.get()) a->setEnabled(true);
}
bool NavmeshInterface::HaveOffMeshLinkInPath() const { return agentOn() && agent->nextOffMeshLinkData().valid; }

}  // namespace Brisvane
