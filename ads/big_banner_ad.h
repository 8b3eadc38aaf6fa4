#pragma once
// Shows the configurable banner while its object is active.
#include "platform/core/engine.h"

class BigBannerAd : public eng::Behaviour<BigBannerAd> {
 public:
  void onEnable() override;
  void onDisable() override;
};
