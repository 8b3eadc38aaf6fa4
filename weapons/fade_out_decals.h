#pragma once
// A bullet or blade mark's visible part (its parent is the mark's holder from the object pool):
// the mark stays for `markDuration` seconds, fading out over its last second, and then its
// holder goes back under the pool, switched off.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Renderer;
}

class FadeOutDecals : public eng::Behaviour<FadeOutDecals> {
 public:
  // Runs right after the weapons, which set it up this frame.
  static constexpr int kExecutionOrder = -90;
  static void describe(eng::ClassBuilder<FadeOutDecals>& c) { c.order(kExecutionOrder); }

  static constexpr float kFadeSeconds = 1;

  int markDuration = 10;
  float startTime = 0;  // when the fade begins
  eng::Color tempColor;
  eng::ObjectRef parentObj;  // the holder
  eng::ObjectRef parentObjTransform;
  eng::Ref<eng::Renderer> RendererComponent;

  void awake() override;
  void update() override;

  // Starts the mark's life: fully visible now, fading from markDuration − 1 s, gone at
  // markDuration.
  void InitializeDecal();

 private:
  bool live_ = false;
};
