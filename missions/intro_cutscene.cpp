/*
 * Plays the intro as a chain of delayed calls: awake queues OnComplete, OnComplete queues
 * ShowIdleAndNext, and there the chain rests with the next button on screen. jumpAndmove takes it
 * up again and queues ShowGameplay, which goes straight on to LoadNextScene. The tweens run beside
 * the chain without driving it, so their lengths have to fit inside the delays. An object
 * reference that is unset just drops its part of the stage.
 */
#include "missions/intro_cutscene.h"

#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "missions/operation_names.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/tween/tween.h"

namespace {

void show(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}

// Limits a tween to the named axes; the other numbers in its target are fillers, so the
// character's {0, 0, 5.7} moves it along z alone.
eng::TweenOptions along(eng::Axis axes, const eng::ObjectRef& completionTarget = {}) {
  eng::TweenOptions o;
  o.axes = axes;
  if (completionTarget) o.onComplete = {completionTarget, ops::onComplete};
  return o;
}

}  // namespace

void CutSceneScript::describe(eng::ClassBuilder<CutSceneScript>& c) {
  c.op(ops::OnComplete, &CutSceneScript::OnComplete);
  c.op(ops::ShowIdleAndNext, &CutSceneScript::ShowIdleAndNext);
  c.op(ops::jumpAndmove, &CutSceneScript::jumpAndmove);
  c.op(ops::ShowGameplay, &CutSceneScript::ShowGameplay);
  c.op("LoadNextScene", &CutSceneScript::LoadNextScene);
  c.sends(ops::OnComplete);
  c.sends(ops::ShowIdleAndNext);
  c.sends(ops::ShowGameplay);
  // The tweens' completion calls (onComplete on the camera and the door) have no receiver there
  // and end quietly, so they are not declared.
}

void CutSceneScript::awake() {
  engine().setTimeScale(1);
  auto& tweens = engine().ensureModule<eng::TweenSystem>();
  if (eng::GameObject* cam = Outsidecamera.get()) {
    tweens.moveTo(*cam, kCameraTarget, kCameraMoveSeconds);
    tweens.rotateTo(*cam, {-1, -142, 0}, kCameraTurnSeconds, along(eng::Axis::X | eng::Axis::Y, Outsidecamera));
  }
  // The camera's move ends after 3 s and its turn after 5 s, just as OnComplete switches the
  // camera off.
  invoke(ops::OnComplete, kStepSeconds);
}

void CutSceneScript::OnComplete() {
  auto& tweens = engine().ensureModule<eng::TweenSystem>();
  show(Canvas, true);
  show(Cloudparticles, false);
  if (eng::GameObject* door = Door.get()) tweens.rotateTo(*door, {0, 0, 0}, kStepSeconds, along(eng::Axis::X, Door));
  if (eng::GameObject* character = Character.get()) {
    character->setActive(true);
    tweens.moveTo(*character, {0, 0, kCharacterTargetZ}, kStepSeconds, along(eng::Axis::Z));
  }
  show(Outsidecamera, false);
  invoke(ops::ShowIdleAndNext, kStepSeconds);
}

void CutSceneScript::ShowIdleAndNext() {
  if (eng::GameObject* character = Character.get()) {
    if (auto* animator = character->getComponent<eng::Animator>()) animator->play("Idle");
    if (eng::Transform* head = character->transform().child(0))
      engine().ensureModule<eng::TweenSystem>().rotateTo(head->gameObject(), {kLookDownX, 0, 0}, kStepSeconds,
                                                         along(eng::Axis::X, Door));
  }
  show(Nextbutton, true);
}

void CutSceneScript::jumpAndmove() {
  // Hidden first, so that a second press cannot queue ShowGameplay again.
  show(Nextbutton, false);
  show(Character, false);
  if (eng::GameObject* jumper = jumpingCharacter.get()) {
    jumper->setActive(true);
    engine().ensureModule<eng::TweenSystem>().moveTo(*jumper, {0, kJumpY, kJumpZ}, kJumpSeconds,
                                                     along(eng::Axis::Y | eng::Axis::Z));
  }
  invoke(ops::ShowGameplay, kStepSeconds);
}

void CutSceneScript::ShowGameplay() {
  show(Gameplay, true);
  show(Loading, true);
  LoadNextScene();
}

// Goes on only when IsForFirstTime holds 1; a missing key reads as 0 and loads nothing. Level is
// written before the load so that the new scene finds mission 0.
void CutSceneScript::LoadNextScene() {
  eng::SettingsStore& store = engine().settings();
  if (store.getInt(keys::IsForFirstTime, 0) != 1) return;
  store.setInt(keys::Level, 0);
  engine().loadScene(scenes::Building_v2);
}

void cutscenemanger::start() { engine().setTimeScale(1); }
