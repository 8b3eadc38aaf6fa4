#pragma once
// What the player's camera shows: a point counts as seen only inside the view's frustum and with
// a clear line from the eye, as a person at the screen would see it. Walls, props and other
// characters in the way hide it; only the looked-at character's own colliders may be struck.
#include <cstdint>

#include "platform/base/math.h"

namespace eng {
class Camera;
class GameObject;
class PhysicsWorld;
}  // namespace eng

namespace autoplay {

// Inside the camera's frustum: in front, between its clip planes, within the screen's edges.
bool inView(const eng::Camera& camera, eng::Vec3 point);

// A ray from `eye` reaches `point` striking nothing but colliders of `target` (its object or a
// child of it). `mask` gives what blocks the view.
bool clearLine(eng::PhysicsWorld& physics, eng::Vec3 eye, eng::Vec3 point, const eng::GameObject& target,
               uint32_t mask);

// In view and in the clear.
bool sees(const eng::Camera& camera, eng::PhysicsWorld& physics, eng::Vec3 point, const eng::GameObject& target,
          uint32_t mask);

// What blocks the player's view: everything but his own body, shells, water and what stays out
// of ray casts.
uint32_t viewMask();

}  // namespace autoplay
