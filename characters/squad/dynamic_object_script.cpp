/*
 * Runs two kinds of usable world object. The first wakes at intervals, draws against its odds and
 * offers its place to nearby agents of the chosen teams; the first to accept switches further
 * offers off, and EnableDynamicObject switches them on again. The second answers the use operation
 * by freeing its rigidbody, pushing it, activating a cover node and, if asked, making the body
 * kinematic again after a delay.
 */
#include "characters/squad/dynamic_object_script.h"

#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/target_script.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"

namespace Brisvane {

// --- DynamicObjectScript ---------------------------------------------------------------------

void DynamicObjectScript::describe(eng::ClassBuilder<DynamicObjectScript>& c) {
  c.op("EnableDynamicObject", &DynamicObjectScript::EnableDynamicObject);
  c.op("DisableDynamicObject", &DynamicObjectScript::DisableDynamicObject);
  c.op("InvitationLoop", &DynamicObjectScript::InvitationLoop);
}

void DynamicObjectScript::start() {
  if (!dynamicObjectTransform) {
    eng::log::warning("No Dynamic Object Transform found!  Please assign it in the inspector!");
    return;
  }
  startRoutine(InvitationLoop());
}

eng::Routine DynamicObjectScript::InvitationLoop() {
  // A period that is not a positive number would spin within one frame: wait a frame instead.
  auto period = [this] { return std::isfinite(timeBetweenChecks) && timeBetweenChecks > 0 ? timeBetweenChecks : 0.0f; };
  co_await eng::wait(period());
  for (;;) {
    // The routine ends for good once it sees the component disabled; DisableDynamicObject only
    // mutes the offers and leaves the loop running.
    if (!enabled()) co_return;
    if (currentlyEnabled && engine().random().value() < oddsToLookEachCycle) OfferToNearbyAgents();
    if (const float p = period(); p > 0) co_await eng::wait(p);
    else co_await eng::nextFrame();
  }
}

void DynamicObjectScript::OfferToNearbyAgents() {
  ControllerScript* controller = ControllerScript::Current();
  eng::GameObject* place = dynamicObjectTransform.get();
  if (!controller || !place) return;
  // A copy of the agents: an accepting agent changes its behaviour, and may change the registry.
  controller->GetCurrentAIsWithinRadius(teamsToAlert, lookForTeamsRadius, place->transform().position(), nearby_);
  for (const eng::ObjectRef& r : nearby_) {
    eng::GameObject* agent = r.get();
    TargetScript* target = agent ? agent->getComponent<TargetScript>() : nullptr;
    if (!target) continue;
    if (target->UseDynamicObject(place, dynamicObjectAnimationClipKey, dynamicObjectMethod, requireEngaging, timeToWait)) {
      // Closed at the first acceptance, so later rounds do not send a second agent to the same
      // object.
      currentlyEnabled = false;
      break;
    }
    // The place may be gone after an agent's refusal.
    if (!dynamicObjectTransform) break;
  }
  nearby_.clear();
}

// --- DynamicObjectAddForceScript -------------------------------------------------------------

void DynamicObjectAddForceScript::describe(eng::ClassBuilder<DynamicObjectAddForceScript>& c) {
  c.op(ops::UseDynamicObject, &DynamicObjectAddForceScript::UseDynamicObject);
  c.op("ResetKinematicAfter", &DynamicObjectAddForceScript::ResetKinematicAfter);
}

void DynamicObjectAddForceScript::awake() {
  // The node stays where it was placed when the object is pushed away.
  if (CoverNodeScript* node = coverNodeToActivate.get()) node->transform().setParent(nullptr, true);
}

void DynamicObjectAddForceScript::UseDynamicObject() {
  eng::Rigidbody* body = rigidBodyToAddForceTo.get();
  if (!body) return;
  // The body must stop being kinematic before the push, since a kinematic body does not respond to
  // forces.
  body->isKinematic = false;
  const eng::Transform& tr = transform();
  const eng::Vec3 v = relativeVectorToAddForceIn;
  // Turns the vector from this object's own axes into world axes: the default (0, 0, 1) gives its
  // forward, so a force of 100 becomes an impulse of 100 that way. The vector is not normalised,
  // so a longer one pushes harder.
  const eng::Vec3 dir = tr.right() * v.x + tr.up() * v.y + tr.forward() * v.z;
  if (std::isfinite(forceToAdd) && std::isfinite(dir.x) && std::isfinite(dir.y) && std::isfinite(dir.z))
    body->addForce(dir * forceToAdd, eng::ForceMode::Impulse);
  if (CoverNodeScript* node = coverNodeToActivate.get()) node->ActivateNode(1);
  if (shouldResetKinematic && gameObject().activeInHierarchy()) startRoutine(ResetKinematicAfter(timeUntilIsKinematicAgain));
}

eng::Routine DynamicObjectAddForceScript::ResetKinematicAfter(float t) {
  co_await eng::wait(t);
  // Looked up again because the body may have gone during the wait.
  if (eng::Rigidbody* body = rigidBodyToAddForceTo.get()) body->isKinematic = true;
}

}  // namespace Brisvane
