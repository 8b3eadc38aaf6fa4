/*
 * Looks the controller up afresh on each call, so no pointer outlives its scene here.
 */
#include "core/scene_controller.h"

#include "core/scene_names.h"
#include "platform/core/engine.h"

SceneController* sceneController(eng::Engine& engine) {
  eng::GameObject* o = engine.find(names::GameController);
  return o ? o->getComponent<SceneController>() : nullptr;
}
