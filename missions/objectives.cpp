/*
 * A hold objective adds up physics steps while the player is inside its trigger, and leaving
 * resets the sum. The engine's trigger callbacks first reduce several player colliders to one stay
 * per step and one final exit, then pass these to triggerStay and triggerExit. Completion raises
 * the shared BombDiffuseCount, calls the completed hook and deactivates the object. The bomb's own
 * countdown runs separately, per frame. Both the defused bomb and the expired countdown reach the
 * mission through the GameController object, found by name.
 */
#include "missions/objectives.h"

#include "core/clock_text.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"

namespace {
constexpr const char* kPlayerTag = "Player";

GameController* missionController(eng::Engine& engine) {
  eng::GameObject* o = engine.find(names::GameController);
  return o ? o->getComponent<GameController>() : nullptr;
}
}  // namespace

void HoldObjective::awake() { resolve(); }

void HoldObjective::resolve() {
  if (!sound_) sound_ = getComponent<eng::AudioSource>();
  if (!fill_)
    if (eng::GameObject* ui = UiImage.get())
      if (eng::Transform* bar = ui->transform().child(1)) fill_ = bar->gameObject().getComponent<eng::Image>();
}

void HoldObjective::setSound(bool on) {
  if (eng::AudioSource* s = sound_.get()) s->setEnabled(on);
}

void HoldObjective::onTriggerEnter(eng::Collider& other) {
  if (other.gameObject().compareTag(kPlayerTag)) ++playerCollidersInside_;
}

void HoldObjective::onTriggerStay(eng::Collider& other) {
  if (!other.gameObject().compareTag(kPlayerTag)) return;
  // Stay arrives once per collider, so the physics time marks a step already counted. With two
  // colliders and a 0.02-second step, elapsed would otherwise grow by 0.04 and a 5-second hold
  // would finish in 2.5.
  const double step = engine().time().fixedTime;
  if (step == lastStayStep_) return;
  lastStayStep_ = step;
  triggerStay(other.gameObject());
}

void HoldObjective::onTriggerExit(eng::Collider& other) {
  if (!other.gameObject().compareTag(kPlayerTag)) return;
  if (playerCollidersInside_ > 0) --playerCollidersInside_;
  if (playerCollidersInside_ == 0) triggerExit(other.gameObject());
}

void HoldObjective::triggerStay(eng::GameObject& other) {
  if (!other.compareTag(kPlayerTag)) return;
  resolve();
  const float step = engine().time().fixedDeltaTime;
  elapsed += step;
  if (eng::GameObject* ui = UiImage.get()) ui->setActive(true);
  if (elapsed >= necessaryTime) {
    if (eng::GameObject* ui = UiImage.get()) ui->setActive(false);
    // Raised before completed(), so code called from there already sees this objective in the
    // count.
    ++GameManager::Instance().BombDiffuseCount;
    completed();
    setSound(false);
    gameObject().setActive(false);
  } else {
    setSound(true);
  }
  // The fill is a fraction of kHoldSeconds: 2.5 seconds held gives 0.5.
  if (eng::Image* fill = fill_.get()) fill->setFillAmount(elapsed / kHoldSeconds);
  if (timer > 0) {
    timer -= step;
    clock_text::show(timer, min, sec, minsString, secString, time.get());
  }
}

void HoldObjective::triggerExit(eng::GameObject& other) {
  if (!other.compareTag(kPlayerTag)) return;
  resolve();
  elapsed = 0;
  timer = kHoldSeconds;
  setSound(false);
  if (eng::GameObject* ui = UiImage.get()) ui->setActive(false);
}

void BombDisposeScript::completed() {
  if (GameController* gc = missionController(engine())) gc->ShowDiffusedBomb();
}

void BombTimeController::update() {
  if (timer > 0) {
    clock_.step(timer, engine().time().deltaTime);
    clock_text::show(timer, min, sec, minsString, secString, time.get());
  }
  // Tested after the step, so the frame that reaches zero also reports. A timer that starts at 0
  // or below reports on the first update.
  if (!(timer > 0) && !reported_) {
    // Set before the call, so levelFail is requested at most once.
    reported_ = true;
    if (GameController* gc = missionController(engine())) gc->levelFail();
  }
}
