#pragma once
// Puts one of the scene's sky materials, drawn at random, on the sky.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/render.h"

class skyboxController : public eng::Behaviour<skyboxController> {
 public:
  // The draw is over the first five skies (or fewer when the scene has fewer).
  static constexpr int kSkies = 5;

  std::vector<std::shared_ptr<eng::Material>> skybox;

  static void describe(eng::ClassBuilder<skyboxController>& c);

  void skyboxx();
};
