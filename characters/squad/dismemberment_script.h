#pragma once
// An optional death reaction: when the watched body part took a large share of the killing
// frame's damage, the body changes its look and an effect appears.
#include <memory>
#include <vector>

#include "characters/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
struct Material;
class Renderer;
}  // namespace eng

namespace Brisvane {

class HitBox;

class DismembermentScript : public eng::Behaviour<DismembermentScript> {
 public:
  bool isEnabled = true;
  eng::Ref<HitBox> myHitBox;
  float damageMinimum = 1;
  std::vector<std::shared_ptr<eng::Material>> materialSet;
  eng::Ref<eng::Renderer> myRenderer;
  eng::ObjectRef effect;
  eng::ObjectRef effectSpawn;
  bool shouldParentEffectToSpawn = false;

  static void describe(eng::ClassBuilder<DismembermentScript>& c) {
    c.op(ops::OnAIDeath, &DismembermentScript::OnAIDeath);
  }
  void OnAIDeath();
};

}  // namespace Brisvane
