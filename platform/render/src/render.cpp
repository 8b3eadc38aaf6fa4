/*
 * Gives renderers their own material copies on demand, converts between world and viewport space,
 * and finds the first usable camera or light. A renderer keeps two parallel lists, the materials
 * it shows and the copies it made. A slot counts as its own only while both hold the same pointer,
 * so assigning another material ends ownership without further bookkeeping. Both camera
 * conversions share the same guarded field of view and aspect, so their results agree.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/base/log.h"

namespace eng {

// --- Renderer --------------------------------------------------------------------------------

Material& Renderer::ownCopy(std::size_t slot) {
  if (own_.slots.size() < materials.size()) own_.slots.resize(materials.size());
  std::shared_ptr<Material>& m = materials[slot];
  if (m && own_.slots[slot] == m) return *m;
  auto copy = m ? std::make_shared<Material>(*m) : Material::create("Default");
  m = copy;
  own_.slots[slot] = std::move(copy);
  return *m;
}

Material& Renderer::material() {
  // The null entry added here is what ownCopy turns into the default material.
  if (materials.empty()) materials.emplace_back();
  return ownCopy(0);
}

Material* Renderer::material(std::size_t slot) {
  // Slot 0 works even on an empty list, unlike the other slots.
  if (slot == 0) return &material();
  if (slot >= materials.size()) {
    log::warning("Renderer on '" + gameObject().name() + "' has no material slot " + std::to_string(slot));
    return nullptr;
  }
  return &ownCopy(slot);
}

std::shared_ptr<Material> Renderer::sharedMaterial(std::size_t slot) const {
  return slot < materials.size() ? materials[slot] : nullptr;
}

bool Renderer::setSharedMaterial(std::shared_ptr<Material> m, std::size_t slot) {
  if (slot > materials.size()) {
    log::warning("Renderer on '" + gameObject().name() + "' has no material slot " + std::to_string(slot));
    return false;
  }
  if (slot == materials.size())
    materials.push_back(std::move(m));
  else
    materials[slot] = std::move(m);
  return true;
}

bool Renderer::hasOwnMaterial(std::size_t slot) const {
  // The null test matters: two empty slots would otherwise compare equal and count as an own copy.
  return slot < materials.size() && slot < own_.slots.size() && materials[slot] &&
         materials[slot] == own_.slots[slot];
}

// --- Camera ----------------------------------------------------------------------------------

Camera* Camera::main(Engine& engine) {
  for (Component* c : engine.liveComponents(TypeInfo::of<Camera>())) {
    if (c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) return static_cast<Camera*>(c);
  }
  return nullptr;
}

float Camera::tanHalfFov() const {
  // The upper limit stays below 180 degrees, where the tangent of the half angle has no finite
  // value. NaN and infinity fall back to 60.
  const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
  return std::tan(fov * 0.5f * kDeg2Rad);
}

float Camera::safeAspect() const { return std::isfinite(aspect) && aspect > 1e-4f ? aspect : 16.0f / 9.0f; }

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  const Vec3 local = t.rotation().inverse() * (world - t.position());
  // On the camera plane the projection is undefined; keep it finite with the point's side.
  float z = local.z;
  if (std::fabs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;
  const float th = tanHalfFov();
  // At a 60 degree field of view, a point 10 ahead and 5.77 up gives y = 1, the top edge. The
  // returned z is the unadjusted distance, so it is negative behind the camera, where x and y come
  // out mirrored; test z before using them.
  return {0.5f + 0.5f * local.x / (z * th * safeAspect()), 0.5f + 0.5f * local.y / (z * th), local.z};
}

ViewRay Camera::viewportPointToRay(Vec3 viewport) const {
  const Transform& t = transform();
  const float th = tanHalfFov();
  // Direction through the point on the plane one unit ahead.
  const Vec3 local{(viewport.x * 2 - 1) * th * safeAspect(), (viewport.y * 2 - 1) * th, 1};
  const Quat rot = t.rotation();
  const float nearDist = std::isfinite(nearClip) && nearClip > 0 ? nearClip : 0.0f;
  ViewRay r;
  // Scaled before normalizing: local has z = 1, so multiplying by the near distance lands exactly
  // on the near plane, also away from the centre.
  r.origin = t.position() + rot * (local * nearDist);
  r.direction = (rot * local).normalized();
  return r;
}

// --- Light -----------------------------------------------------------------------------------

Light* Light::findFirst(Engine& engine, LightType type) {
  for (Component* c : engine.liveComponents(TypeInfo::of<Light>())) {
    auto* l = static_cast<Light*>(c);
    if (l->type == type && l->isActiveAndEnabled()) return l;
  }
  return nullptr;
}

}  // namespace eng
