/*
 * Ties the banner's visibility to this component's enabled state; without a live AdManager nothing
 * happens.
 */
#include "ads/big_banner_ad.h"

#include "ads/ad_manager.h"

void BigBannerAd::onEnable() {
  if (AdManager* ads = AdManager::Instance.get()) ads->ShowBanner();
}

void BigBannerAd::onDisable() {
  if (AdManager* ads = AdManager::Instance.get()) ads->HideBanner();
}
