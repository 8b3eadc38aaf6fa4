/*
 * Objects are kept moving in endless loops without an update of their own. Each method starts one
 * tween and hands it the name of the method that should follow, and the last one names the first.
 * The tween calls back by operation name through a reference to the object, so each name used as a
 * follow-up has to be bound in the describe of the same class, or the loop ends there.
 */
#include "missions/fly_bys.h"

#include "missions/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace fly_by {

// Only x and z are tweened, so the 0 given for y in the target is ignored and the object keeps its
// height.
void leg(eng::Component& self, eng::Vec3 rotation, float x, float z, float seconds, const char* next) {
  self.transform().setLocalEulerAngles(rotation);
  eng::TweenOptions o;
  o.axes = eng::Axis::X | eng::Axis::Z;
  o.onComplete = {eng::ObjectRef(&self.gameObject()), next};
  self.engine().ensureModule<eng::TweenSystem>().moveTo(self.gameObject(), {x, 0, z}, seconds, o);
}

}  // namespace fly_by

// --- HeliCopterMove ----------------------------------------------------------------------------

void HeliCopterMove::describe(eng::ClassBuilder<HeliCopterMove>& c) {
  c.op(ops::Start, &HeliCopterMove::Start);
  c.op(ops::MoveBack, &HeliCopterMove::MoveBack);
  c.sendsToObject(ops::Start);
  c.sendsToObject(ops::MoveBack);
}

// The two legs end at fixed points, (-113, -162) and (210.6, 190) in x and z, so the place the
// scene gives the object matters only for the first leg.
void HeliCopterMove::Start() { fly_by::leg(*this, {-90, 0, -45}, -113, -162, 60, ops::MoveBack); }
void HeliCopterMove::MoveBack() { fly_by::leg(*this, {-90, 0, 145}, 210.6f, 190, 60, ops::Start); }

// --- MoveForCutScene ---------------------------------------------------------------------------

void MoveForCutScene::describe(eng::ClassBuilder<MoveForCutScene>& c) {
  c.op(ops::Start, &MoveForCutScene::Start);
  c.op(ops::MoveBack, &MoveForCutScene::MoveBack);
  c.sendsToObject(ops::Start);
  c.sendsToObject(ops::MoveBack);
}

void MoveForCutScene::Start() { fly_by::leg(*this, {-90, 0, -132}, 223, -189, 60, ops::MoveBack); }
void MoveForCutScene::MoveBack() { fly_by::leg(*this, {-90, 0, 45}, -93, 162, 60, ops::Start); }

// --- TriAngularMove ----------------------------------------------------------------------------

void TriAngularMove::describe(eng::ClassBuilder<TriAngularMove>& c) {
  c.op(ops::Start, &TriAngularMove::Start);
  c.op(ops::MoveBack, &TriAngularMove::MoveBack);
  c.op(ops::MoveNext, &TriAngularMove::MoveNext);
  c.sendsToObject(ops::Start);
  c.sendsToObject(ops::MoveBack);
  c.sendsToObject(ops::MoveNext);
}

// Each leg takes 5 seconds whatever its length: about 98 units from the first corner to the
// second, 90 to the third and 116 back, so the speed changes at each corner.
void TriAngularMove::Start() { fly_by::leg(*this, {0, 145, 0}, -6.9f, 168.7f, 5, ops::MoveBack); }
void TriAngularMove::MoveBack() { fly_by::leg(*this, {0, -90, 0}, -104.6f, 167, 5, ops::MoveNext); }
void TriAngularMove::MoveNext() { fly_by::leg(*this, {0, 20, 0}, -85.49139f, 254.56076f, 5, ops::Start); }

// --- RovelEffect -------------------------------------------------------------------------------

void RovelEffect::describe(eng::ClassBuilder<RovelEffect>& c) {
  c.op(ops::Start, &RovelEffect::Start);
  c.op(ops::onComplete, &RovelEffect::onComplete);
  c.sendsToObject(ops::Start);
  c.sendsToObject(ops::onComplete);
}

// This half and onComplete alternate, so one cycle lasts about 1.4 seconds. Only this half asks
// for world space; the way back uses the default of the options.
void RovelEffect::Start() {
  eng::TweenOptions o;
  o.axes = eng::Axis::Y;
  o.space = eng::Space::World;
  o.onComplete = {eng::ObjectRef(&gameObject()), ops::onComplete};
  engine().ensureModule<eng::TweenSystem>().rotateTo(gameObject(), {0, 360, 0}, kTurnSeconds, o);
}

void RovelEffect::onComplete() {
  eng::TweenOptions o;
  o.axes = eng::Axis::Y;
  o.onComplete = {eng::ObjectRef(&gameObject()), ops::Start};
  engine().ensureModule<eng::TweenSystem>().rotateTo(gameObject(), {0, 0, 0}, kTurnSeconds, o);
}
