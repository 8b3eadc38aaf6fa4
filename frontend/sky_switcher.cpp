/*
 * Draws an index over at most kSkies materials and puts that one into the engine's render
 * settings; later entries stay out of the draw.
 */
#include "frontend/sky_switcher.h"

#include <algorithm>

#include "frontend/operation_names.h"
#include "platform/core/engine.h"

void skyboxController::describe(eng::ClassBuilder<skyboxController>& c) {
  c.op(ops::skyboxx, &skyboxController::skyboxx);
}

void skyboxController::skyboxx() {
  const int count = std::min(kSkies, static_cast<int>(skybox.size()));
  // With no materials there is nothing to index, and the current sky stays.
  if (count == 0) return;
  const int r = engine().random().range(0, count);
  eng::RenderSettings::of(engine()).skybox = skybox[static_cast<std::size_t>(r)];
}
