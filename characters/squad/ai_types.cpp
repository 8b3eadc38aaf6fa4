/*
 * Gives squad agents readable behaviour names and a yes-or-no answer on whether a line between two
 * points is blocked. Both line checks ask the physics world and ignore trigger colliders, so a
 * trigger volume does not block a line.
 */
#include "characters/squad/ai_types.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace Brisvane {

const char* behaviourName(AIBehaviour kind) {
  switch (kind) {
    case AIBehaviour::GoToMoveTarget: return "GoToMoveTarget";
    case AIBehaviour::Cover: return "Cover";
    case AIBehaviour::Search: return "Search";
    case AIBehaviour::Dodging: return "Dodging";
    case AIBehaviour::Patrolling: return "Patrolling";
    case AIBehaviour::Wander: return "Wander";
    case AIBehaviour::UseDynamicObject: return "UseDynamicObject";
    case AIBehaviour::InvestigateSound: return "InvestigateSound";
    case AIBehaviour::Custom: return "Custom";
    case AIBehaviour::MoveToTransform: return "MoveToTransform";
    case AIBehaviour::RunFromGrenade: return "RunFromGrenade";
    case AIBehaviour::Skirmish: return "Skirmish";
    case AIBehaviour::Parkour: return "Parkour";
    case AIBehaviour::Stagger: return "Stagger";
    case AIBehaviour::ThrowGrenade: return "ThrowGrenade";
  }
  // Reached when an integer outside the enumeration was cast to it, such as 15.
  return "Unknown";
}

bool lineBlocked(eng::Engine& e, eng::Vec3 a, eng::Vec3 b, uint32_t mask) {
  // An empty mask or a NaN or infinite endpoint counts as a clear line, and no query is made.
  if (mask == 0 || !finite(a) || !finite(b)) return false;
  return e.ensureModule<eng::PhysicsWorld>().linecast(a, b, mask, eng::QueryTriggers::Ignore);
}

bool lineBlocked(eng::Engine& e, eng::Vec3 a, eng::Vec3 b, uint32_t mask, eng::Vec3& hitPoint) {
  if (mask == 0 || !finite(a) || !finite(b)) return false;
  eng::RaycastHit hit;
  // On a clear line hitPoint keeps the caller's old value, so read it only after a true result.
  if (!e.ensureModule<eng::PhysicsWorld>().linecast(a, b, hit, mask, eng::QueryTriggers::Ignore)) return false;
  hitPoint = hit.point;
  return true;
}

}  // namespace Brisvane
