#pragma once
// The full-screen pain overlay: a flash in the hit colour that fades out.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class PainFade : public eng::Behaviour<PainFade> {
 public:
  eng::Ref<eng::Image> painImage;  // the overlay image on this object, found when missing

  void awake() override;

  // Shows `color` and fades its alpha to 0 over `fadeLength` (the clock runs 1.15 times game
  // time); the routine ends at three times the length.
  eng::Routine FadeIn(eng::Color color, float fadeLength);
};
