#pragma once
// The persistent ad controller: one per process, kept across scene loads.
#include "platform/engine.h"

class AdManager : public eng::Behaviour<AdManager> {
 public:
  // The live instance; empty until the first scene's copy has been created.
  static eng::Ref<AdManager> Instance;

  // Shows the next ad of ad sequence `index`.
  void ShowSequence(int index);
};
