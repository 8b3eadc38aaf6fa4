#pragma once
// Rigid bodies and the spring joint.
//
// A Rigidbody moves its object (and the colliders on it and below it) under the simulation.
// Fields are read at every physics step. Velocity writes take effect at once; forces, torques
// and velocity changes accumulate until the next physics step. After each step a dynamic body
// writes its pose back to its transform (scale is kept); moving the transform by hand (or a
// parent of it) teleports the body at the next step, keeping its velocity. A kinematic body
// follows its transform (or movePosition / moveRotation) and pushes dynamic bodies.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/physics/colliders.h"
#include "platform/physics/types.h"

namespace eng {

// Interpolate: between physics steps the transform shows a pose interpolated from where the last
// step started to where it ended, so the body moves smoothly at any frame rate (inside the steps,
// and through position() and rotation(), the physics pose). Extrapolate counts as Interpolate.
enum class RigidbodyInterpolation : uint8_t { None, Interpolate, Extrapolate };

class Rigidbody : public Behaviour<Rigidbody> {
 public:
  float mass = 1;             // kilograms; values <= 0 count as 1e-7
  float drag = 0;             // each step velocity is scaled by 1 / (1 + drag * dt)
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  float maxAngularVelocity = 7;  // radians per second
  Vec3 centerOfMass;             // in the object's own space (scaled with it)
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  ~Rigidbody() override;

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void setAngularVelocity(Vec3 w);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the linear part as addForce, plus the torque about the centre of
  // mass. VelocityChange and Acceleration act as Impulse and Force scaled by the mass.
  void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  // Pushes away from centre with force * (1 - d / radius), d being the distance from the centre
  // to the body's centre of mass; nothing beyond radius; radius 0 means full force everywhere.
  // The direction runs from the centre, moved down by upwardsModifier, to the centre of mass.
  void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // The physics pose: the transform's, except while an interpolated body shows an in-between one.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports the object and the body at once.
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  // Where a kinematic body is to be after the next step (dynamic bodies teleport there).
  void movePosition(Vec3 p);
  void moveRotation(Quat q);

  Vec3 worldCenterOfMass() const;
  // The velocity of a world point moving with the body.
  Vec3 pointVelocity(Vec3 worldPoint) const;
  void sleep();
  void wakeUp();
  bool isSleeping() const;
  bool inWorld() const { return state_.p != nullptr; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::Link<physics_detail::BodyState> state_;
  physics_detail::Link<PhysicsWorld> world_;
  // Accumulated until the next physics step.
  Vec3 force_, acceleration_, impulse_, velocityChange_;
  Vec3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
  bool hasPush_ = false;
  // Kept while the body is out of the world.
  Vec3 velocity_, angularVelocity_;
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec3 movePosition_;
  Quat moveRotation_;
};

// Pulls its body and the connected body (or a fixed world point, without one) together with
// spring * stretch, damped by damper * the speed of stretching, whenever their anchors are more
// than maxDistance apart (or pushes them apart below minDistance). Applied every physics step.
class SpringJoint : public Behaviour<SpringJoint> {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor;           // in this object's own space
  Vec3 connectedAnchor;  // in the connected body's own space, or world space without one
  // When set, connectedAnchor is placed where the anchor is as the connected body is first seen.
  bool autoConfigureConnectedAnchor = true;
  float spring = 10;
  float damper = 0.2f;
  float minDistance = 0;
  float maxDistance = 0;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  ~SpringJoint() override;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::Link<PhysicsWorld> world_;
  physics_detail::Link<physics_detail::JointState> state_;
  Ref<Rigidbody> configuredFor_;
  bool configured_ = false;
};

}  // namespace eng
