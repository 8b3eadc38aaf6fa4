#pragma once
// What the weapons need of the player who carries them: this frame's controls and stance, the
// view they shoot from, and the few things a switch, a shot or a reload changes on the player's
// rig. A component on the player's root object implements it; the weapons find it once at start
// (GameObject::getComponent<WeaponCarrier>()) and keep a weak handle.
#include "platform/base/math.h"
#include "platform/core/component.h"

namespace eng {
class Animator;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng
class WeaponBehavior;

// The controls the weapons read, as the player's input component holds them this frame (auto
// fire included).
struct CarrierControls {
  bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false;
  bool meleePress = false, flashlightPress = false, zoomPress = false, grenadeHold = false;
  bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
  bool selectWeapPress[10] = {};  // [k]: the number control k (1..9; 0 unused)
  bool holsterPress = false, dropPress = false, toggleCameraHold = false;
  bool dpadLeftPress = false, dpadRightPress = false, dpadUpPress = false, dpadDownPress = false;
  float mouseWheel = 0;
};

// The player's stance, vitals and view as the weapons read them.
struct CarrierStance {
  // Walker.
  float inputX = 0, inputY = 0;
  bool sprintActive = false, canRun = false, cancelSprint = false, moving = false;
  bool crouched = false, prone = false, proneMove = false, grounded = true, jumping = false;
  float fallingDistance = 0;
  bool hideWeapon = false, holdingObject = false, holdingBreath = false, climbing = false;
  bool lowerGunForSwim = false, lowerGunForClimb = false, forwardSprintOnly = true, sprintReload = false;
  bool playerParented = false;
  float playerHeightMod = 0, capsuleRadius = 0.5f;
  eng::Vec3 bodyVelocity;
  // Vitals.
  float hitPoints = 100;
  bool zoomed = false, canBackstab = false, bulletTime = false;
  // Aim, look, camera and pivot.
  bool reloading = false;
  bool thirdPerson = false, cameraRotating = false;
  float zoomDistance = 0, nearClip = 0.3f;
  bool dzAiming = false, deadzoneZooming = false;
  float lookPitch = 0;  // degrees, positive looking up
};

class WeaponCarrier : public eng::Component {
 public:
  using BehaviourBase = eng::Component;

  virtual void readControls(CarrierControls& out) const = 0;
  virtual void readStance(CarrierStance& out) const = 0;

  // The main camera, the weapon pivot, the camera's animator, the visible body's animator
  // (null while there is none), the body's capsule and its rigid body.
  virtual eng::Transform* viewTransform() const = 0;
  virtual eng::Transform* weaponPivot() const = 0;
  virtual eng::Animator* cameraAnimator() const = 0;
  virtual eng::Animator* bodyAnimator() const = 0;
  virtual eng::Collider* bodyCollider() const = 0;
  virtual eng::Rigidbody* body() const = 0;

  // Lowers the weapon for this frame (an empty thrown weapon).
  virtual void hideWeapon() = 0;
  virtual void setZoomed(bool zoomed) = 0;
  virtual void setReloading(bool reloading) = 0;
  virtual void setSwitchMove(float offset) = 0;
  virtual void setClimbMove(float offset) = 0;
  // Points the player's aim view, vitals and camera at the weapon drawn from `slot`.
  virtual void drawWeapon(WeaponBehavior* weapon, eng::GameObject* slot) = 0;
  // The camera's animated angles back to zero (after a view toggle).
  virtual void zeroCameraAngles() = 0;
  // Adds to the look's recoil (degrees of yaw and pitch).
  virtual void addRecoil(float x, float y) = 0;
  // The hit marker.
  virtual void UpdateHitTime() = 0;
};
