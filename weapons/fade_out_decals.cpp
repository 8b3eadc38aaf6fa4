/*
 * InitializeDecal starts a mark's life and `update` ends it; until the first call, and again after
 * the holder is handed back, `live_` makes `update` do nothing. A reused mark therefore needs
 * InitializeDecal each time.
 */
#include "weapons/fade_out_decals.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "weapons/object_pool.h"

void FadeOutDecals::awake() {
  if (!RendererComponent) RendererComponent = getComponent<eng::Renderer>();
}

void FadeOutDecals::InitializeDecal() {
  if (!RendererComponent) RendererComponent = getComponent<eng::Renderer>();
  if (eng::Transform* p = transform().parent()) parentObj = parentObjTransform = &p->gameObject();
  // With the mark set at time 20 and a duration of 10, the fade begins at 29 and the holder goes
  // after 30.
  startTime = static_cast<float>(engine().time().time) + static_cast<float>(markDuration) - kFadeSeconds;
  if (eng::Renderer* r = RendererComponent.get()) tempColor = r->material().color;
  // A reused mark comes back with the alpha its last fade left, so it is made opaque again.
  tempColor.a = 1;
  if (eng::Renderer* r = RendererComponent.get()) r->material().color = tempColor;
  live_ = true;
}

void FadeOutDecals::update() {
  if (!live_) return;
  const float now = static_cast<float>(engine().time().time);
  if (now < startTime) return;
  tempColor.a = eng::clamp01(tempColor.a - engine().time().deltaTime / kFadeSeconds);
  if (eng::Renderer* r = RendererComponent.get()) r->material().color = tempColor;
  if (now <= startTime + kFadeSeconds) return;
  // Cleared before the holder check, so the ending runs once even if the holder is gone.
  live_ = false;
  eng::GameObject* holder = parentObj.get();
  if (!holder) return;
  if (PelloObjectPool* pool = PelloObjectPool::instance.get()) holder->transform().setParent(&pool->transform(), true);
  holder->setActive(false);
}
