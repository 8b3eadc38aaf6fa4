/*
 * One-shot effects end by destroying or deactivating their own object, while the others run for as
 * long as they are active. The flicker keeps itself going because each half schedules the other by
 * name. The spinners, the pulse and the texture scroll advance once per update and hold their few
 * settings in public fields.
 */
#include "missions/decorations.h"

#include "missions/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

void DestroyGameObj::DestroySelf() { engine().destroy(&gameObject()); }
void destroyDeathParticles::DestroySelf() { engine().destroy(&gameObject()); }
void DeactiveGameObject::DeactivateSelf() { gameObject().setActive(false); }
void particleScript::DeactivateSelf() { gameObject().setActive(false); }

void lightnigObj::start() {
  invokeRepeating(ops::EnableDisable, 0.01f, 1);
  invoke(ops::EnableDisable, 0.1f);
}

// IsOnce marks the lit state. Calls arrive both from the repeating timer set in start and from
// DisbaleEnable, and the flag drops those that come while the image is lit, so only one switch-off
// is pending at a time.
void lightnigObj::EnableDisable() {
  if (IsOnce) return;
  if (eng::Image* i = getComponent<eng::Image>()) i->setEnabled(true);
  IsOnce = true;
  invoke(ops::DisbaleEnable, 0.4f);
}

void lightnigObj::DisbaleEnable() {
  IsOnce = false;
  if (eng::Image* i = getComponent<eng::Image>()) i->setEnabled(false);
  invoke(ops::EnableDisable, 0.4f);
}

void FanRotation::update() {
  const float dt = engine().deltaTime();
  // The gun case turns about another axis at a fixed rate and ignores SpinSpeed.
  if (isgun)
    transform().rotate(eng::Vec3::up(), 100 * dt);
  else
    transform().rotate(eng::Vec3::forward(), SpinSpeed * dt);
}

void gunRotation::update() { transform().rotate(eng::Vec3{-1.4f, SpinSpeed * engine().deltaTime(), -8.11f}); }

void UiRotator::update() { transform().rotate(eng::Vec3::forward(), RotationSpeed * engine().deltaTime()); }
void Circlerotation::update() { transform().rotate(eng::Vec3::forward(), SpinSpeed * engine().deltaTime()); }

// The curve's value times speed is added to the present yaw, so the turn accumulates; x and z are
// written as 0, which discards a tilt set elsewhere.
void Rotator::update() {
  time += engine().deltaTime();
  const float yaw = transform().eulerAngles().y + curve.evaluate(time) * speed;
  transform().setEulerAngles({0, yaw, 0});
}

void ScaleTo::update() {
  eng::Vec3 s = transform().localScale();
  if (shrinking) {
    s.x -= Speed;
    s.y -= Speed;
    if (s.y <= ScaleDown) shrinking = false;
  } else {
    s.x += Speed;
    s.y += Speed;
    if (s.x >= ScaleUp) shrinking = true;
  }
  transform().setLocalScale({s.x, s.y, 0});
}

void UvScroll::update() {
  eng::Renderer* r = getComponent<eng::Renderer>();
  if (!r) return;
  // Taken from the running time instead of being added up, so no offset has to be stored: at 2
  // seconds a speed of 0.5 gives -1.
  const float t = static_cast<float>(engine().time().time);
  r->material().textureOffset = {-t * scrollSpeed_u, -t * scrollSpeed_v};
}
