/*
 * Joins game-side rigid bodies and spring joints to the Bullet world. Enabling a component
 * registers it with the world, and disabling or destroying it takes it out. Velocities go straight
 * to a live dynamic body, while pushes and move targets are only gathered here, to be used and
 * cleared by the next step. Position and rotation are set on the Transform first, and teleport
 * then carries them over to Bullet.
 */
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/physics/src/internal.h"

namespace eng {

using physics_detail::bt;
using physics_detail::vec;

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
// Returns true whatever happens, so that a caller can log and bail out within one condition.
bool refuse(const Rigidbody& rb, const char* what) {
  log::warning(std::string("rigid body on ") + rb.gameObject().name() + ": refused a " + what + " that is not finite");
  return true;
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (state_.p && world_.p) world_.p->impl().removeBody(*this);
}

void Rigidbody::awake() { world_.p = &engine().ensureModule<PhysicsWorld>(); }

void Rigidbody::onEnable() {
  if (!world_.p) world_.p = &engine().ensureModule<PhysicsWorld>();
  world_.p->impl().addBody(*this);
}

void Rigidbody::onDisable() {
  if (world_.p) world_.p->impl().removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
  // Bullet's value wins while a body exists; the stored one answers before that.
  if (const auto* b = state_.p) return vec(b->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!finite(v) && refuse(*this, "velocity")) return;
  velocity_ = v;
  // A kinematic body keeps the value in velocity_ only. A dynamic one is also woken, since Bullet
  // does not integrate a sleeping body.
  if (auto* b = state_.p; b && !b->kinematic) {
    b->body->setLinearVelocity(bt(v));
    b->body->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (const auto* b = state_.p) return vec(b->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!finite(w) && refuse(*this, "angular velocity")) return;
  // This limits spin set by hand; spin built up by torques is limited in writeBack.
  w = clampMagnitude(w, maxAngularVelocity);
  angularVelocity_ = w;
  if (auto* b = state_.p; b && !b->kinematic) {
    b->body->setAngularVelocity(bt(w));
    b->body->activate(true);
  }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  if (!finite(f) && refuse(*this, "force")) return;
  // Each mode has its own sum because applyPushes weighs them differently: by inverse mass, by dt,
  // both or neither. Calls within one step add up.
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: acceleration_ += f; break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: velocityChange_ += f; break;
  }
  hasPush_ = true;
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
  if (!finite(t) && refuse(*this, "torque")) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: angularAcceleration_ += t; break;
    case ForceMode::Impulse: angularImpulse_ += t; break;
    case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
  }
  hasPush_ = true;
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(rotation() * t, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  if ((!finite(f) || !finite(p)) && refuse(*this, "force")) return;
  // The torque arm needs a real force or impulse, so the modes that ignore mass are scaled up by
  // it first. A velocity change of 2 on a mass of 3 becomes an impulse of 6, which the inverse
  // mass turns back into 2.
  const float m = std::max(mass, 1e-7f);
  if (mode == ForceMode::VelocityChange) {
    f *= m;
    mode = ForceMode::Impulse;
  } else if (mode == ForceMode::Acceleration) {
    f *= m;
    mode = ForceMode::Force;
  }
  const Vec3 torque = cross(p - worldCenterOfMass(), f);
  addForce(f, mode);
  addTorque(torque, mode);
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !finite(centre)) {
    refuse(*this, "explosion");
    return;
  }
  const Vec3 com = worldCenterOfMass();
  const float dist = distance(com, centre);
  if (radius > 0 && dist > radius) return;
  // Falls off linearly: force 100 with radius 10 at distance 4 gives 60. A radius of zero or less
  // means full force at any distance.
  const float falloff = radius > 0 ? 1 - dist / radius : 1;
  // The modifier lowers the centre for the direction only; the falloff above still uses the true
  // distance.
  Vec3 dir = (com - (centre - Vec3(0, upwardsModifier, 0))).normalized();
  if (dir == Vec3()) dir = Vec3::up();
  addForce(dir * (force * falloff), mode);
}

void Rigidbody::setPosition(Vec3 p) {
  if (!finite(p) && refuse(*this, "position")) return;
  transform().setPosition(p);
  if (state_.p) world_.p->impl().teleport(*this);
}

void Rigidbody::setRotation(Quat q) {
  if (!finite(q) && refuse(*this, "rotation")) return;
  transform().setRotation(q);
  if (state_.p) world_.p->impl().teleport(*this);
}

void Rigidbody::movePosition(Vec3 p) {
  if (!finite(p) && refuse(*this, "position")) return;
  // Only remembered here: syncBody places the body at the next step, and a later call before then
  // replaces the target.
  movePosition_ = p;
  hasMovePosition_ = true;
}

void Rigidbody::moveRotation(Quat q) {
  if (!finite(q) && refuse(*this, "rotation")) return;
  moveRotation_ = q.normalized();
  hasMoveRotation_ = true;
}

Vec3 Rigidbody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass); }

Vec3 Rigidbody::pointVelocity(Vec3 p) const {
  return velocity() + cross(angularVelocity(), p - worldCenterOfMass());
}

void Rigidbody::sleep() {
  auto* b = state_.p;
  if (!b || b->kinematic) return;
  // Zeroed first so that the body does not carry on with its old motion when something wakes it.
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  b->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
  if (auto* b = state_.p; b && !b->kinematic) b->body->activate(true);
}

bool Rigidbody::isSleeping() const {
  const auto* b = state_.p;
  return b && !b->kinematic && !b->body->isActive();
}

// --- SpringJoint ---------------------------------------------------------------------------

SpringJoint::~SpringJoint() {
  if (state_.p && world_.p) world_.p->impl().removeJoint(*this);
}

void SpringJoint::awake() { world_.p = &engine().ensureModule<PhysicsWorld>(); }

void SpringJoint::onEnable() {
  if (!world_.p) world_.p = &engine().ensureModule<PhysicsWorld>();
  world_.p->impl().addJoint(*this);
}

void SpringJoint::onDisable() {
  if (world_.p) world_.p->impl().removeJoint(*this);
}

namespace physics_detail {

void WorldImpl::teleport(Rigidbody& rb) {
  BodyState* b = rb.state_.p;
  if (!b) return;
  const btTransform frame = bodyFrameFromTransform(*b);
  b->body->setWorldTransform(frame);
  // Setting the interpolation pose as well keeps Bullet from reading the jump as motion.
  b->body->setInterpolationWorldTransform(frame);
  if (!b->kinematic) b->body->activate(true);
  // Recorded so that the next sync does not take this move for a new edit.
  b->version = rb.transform().worldVersion();
  if (b->inWorld) world_->updateSingleAabb(b->body.get());
  // What rides along moves with it.
  for (ColliderState* f : b->followers) syncCollider(*f);
}

}  // namespace physics_detail

}  // namespace eng
