#pragma once
// A full-screen fade: in from a colour when a level starts, or out to a colour before the
// current scene reloads.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class LevelLoadFade : public eng::Behaviour<LevelLoadFade> {
 public:
  eng::Ref<eng::Image> fadeImage;  // the full-screen image on this object, found when missing

  void awake() override;

  // fadeIn: from `color` to transparent over fadeLength. Otherwise: to `color` over
  // fadeLength, then the current scene reloads.
  eng::Routine FadeAndLoadLevel(eng::Color color, float fadeLength, bool fadeIn);
};
