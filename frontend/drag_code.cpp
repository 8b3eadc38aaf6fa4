/*
 * Each drag event brings the preview model close, enlarges it and turns it by the pointer's
 * motion; the end of the drag writes back a fixed rest pose, whatever the drag did before.
 */
#include "frontend/drag_code.h"

#include "frontend/screen_kit.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

void dragCode::describe(eng::ClassBuilder<dragCode>& c) {
  c.op("Drag", &dragCode::Drag);
  c.op("EndDrag", &dragCode::EndDrag);
  // The engine's drag events, delivered as messages to the dragged object.
  c.op("OnDrag", &dragCode::Drag);
  c.op("OnEndDrag", &dragCode::EndDrag);
}

void dragCode::awake() { mouseX_ = engine().input().axisId("Mouse X"); }

void dragCode::Drag() {
  screen::show(Panel, true);
  eng::GameObject* model = gun.get();
  if (!model) return;
  eng::Transform& t = model->transform();
  // Only x and y move to 0; the model keeps its current depth.
  engine().ensureModule<eng::TweenSystem>().moveTo(*model, {0, 0, t.position().z}, kCloseUpSeconds);
  t.setLocalScale(eng::Vec3(kCloseUpScale, kCloseUpScale, kCloseUpScale));
  const float turn = engine().input().getAxis(mouseX_) * speed * engine().time().deltaTime;
  // Turning about its own position spins the model in place while the tween moves it.
  t.rotateAround(t.position(), eng::Vec3::up(), -turn);
}

void dragCode::EndDrag() {
  screen::show(Panel, false);
  // Must come before the pose is written: a close-up move still running would pull the model off
  // its rest position.
  engine().ensureModule<eng::TweenSystem>().stopAll();
  eng::GameObject* model = gun.get();
  if (!model) return;
  eng::Transform& t = model->transform();
  t.setRotation(eng::Quat::euler(kRestEuler));
  t.setPosition(kRestPosition);
  t.setLocalScale(eng::Vec3(kRestScale, kRestScale, kRestScale));
}
