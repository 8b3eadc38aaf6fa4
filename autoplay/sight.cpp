/*
 * Decides whether a point can be seen: first the cheap test against the view's edges and clip
 * planes, then a ray from the camera, which sees casts only for points that pass.
 */
#include "autoplay/sight.h"

#include "core/layers.h"
#include "platform/core/game_object.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"

namespace autoplay {

bool inView(const eng::Camera& camera, eng::Vec3 point) {
  const eng::Vec3 v = camera.worldToViewportPoint(point);
  return v.z > camera.nearClip && v.z < camera.farClip && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

bool clearLine(eng::PhysicsWorld& physics, eng::Vec3 eye, eng::Vec3 point, const eng::GameObject& target,
               uint32_t mask) {
  const eng::Vec3 d = point - eye;
  const float dist = d.magnitude();
  // An eye at the point itself sees it; returning here also avoids dividing by a zero length
  // below.
  if (!(dist > 1e-4f)) return true;
  eng::RaycastHit hit;
  // A little short of the point: a hit beyond it cannot hide it.
  if (!physics.raycast(eye, d / dist, hit, dist, mask, eng::QueryTriggers::Ignore)) return true;
  const eng::GameObject* struck = hit.object;
  if (!struck) return true;
  const eng::Transform& t = target.transform();
  return struck == &target || struck->transform().isChildOf(t);
}

bool sees(const eng::Camera& camera, eng::PhysicsWorld& physics, eng::Vec3 point, const eng::GameObject& target,
          uint32_t mask) {
  return inView(camera, point) && clearLine(physics, camera.transform().position(), point, target, mask);
}

uint32_t viewMask() {
  using namespace layers;
  // The listed layers are taken out of a full mask, so a layer added later blocks the view by
  // default.
  return ~(bit(kIgnoreRaycast) | bit(kPlayer) | bit(kShells) | bit(kWater));
}

}  // namespace autoplay
