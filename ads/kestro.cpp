#include "ads/kestro.h"

#include "platform/base/log.h"

using eng::log::info;

eng::ads::AdRequest Kestro::createAdRequest() {
  return eng::ads::AdRequest::Builder().addExtra("color_bg", "0C01LE").build();
}

// The handlers are bound to `this`: they sit on ads this object owns, and an ad that is
// destroyed (by reset or with its owner) hears nothing more.
void Kestro::RequestBanner(const std::string& adID, eng::ads::AdSize size, eng::ads::AdPosition position) {
  if (!sdk_) return;
  bannerView.reset(sdk_->createBanner(adID, size, position));
  eng::ads::BannerView& b = *bannerView;
  b.OnAdLoaded.add([this] { HandleAdLoaded(); });
  b.OnAdFailedToLoad.add([this](const std::string& m) { HandleAdFailedToLoad(m); });
  b.OnAdOpening.add([this] { HandleAdOpened(); });
  b.OnAdClosed.add([this] { HandleAdClosing(); });
  b.OnAdClosed.add([this] { HandleAdClosed(); });
  b.loadAd(createAdRequest());
}

void Kestro::RequestInterstitial(const std::string& adID) {
  interstitialID = adID;
  if (!sdk_) return;
  interstitial.reset(sdk_->createInterstitial(adID));
  eng::ads::InterstitialAd& ad = *interstitial;
  ad.OnAdLoaded.add([this] { HandleInterstitialLoaded(); });
  ad.OnAdFailedToLoad.add([this](const std::string& m) { HandleInterstitialFailedToLoad(m); });
  ad.OnAdOpening.add([this] { HandleInterstitialOpened(); });
  ad.OnAdClosed.add([this] { HandleInterstitialClosing(); });
  ad.OnAdClosed.add([this] { HandleInterstitialClosed(); });
  ad.loadAd(createAdRequest());
  interstitialShowed = false;
}

bool Kestro::ShowInterstitial() {
  if (interstitialShowed || interstitialStopped) {
    info("Interstitial already showed");
    return false;
  }
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    interstitialShowed = true;
    return true;
  }
  info("Interstitial is not ready yet.");
  return false;
}

void Kestro::ReinitializeIterstitial() {
  interstitial.reset();
  RequestInterstitial(interstitialID);
  interstitialShowed = false;
}

void Kestro::HandleAdLoaded() { info("HandleAdLoaded event received."); }
void Kestro::HandleAdFailedToLoad(const std::string&) {}
void Kestro::HandleAdOpened() { info("HandleAdOpened event received"); }
void Kestro::HandleAdClosing() { info("HandleAdClosing event received"); }
void Kestro::HandleAdClosed() { info("HandleAdClosed event received"); }

void Kestro::HandleInterstitialLoaded() { info("HandleInterstitialLoaded event received."); }

void Kestro::HandleInterstitialFailedToLoad(const std::string& message) {
  info("HandleInterstitialFailedToLoad event received with message: " + message);
  // Retried at once (the SDK answers at the next frame at the earliest, so this never
  // recurses); the counter spans the whole process.
  const int c = interstitialFailedCounter;
  ++interstitialFailedCounter;
  if (c < kInterstitialRetries) ReinitializeIterstitial();
  else interstitialStopped = true;
}

void Kestro::HandleInterstitialOpened() { info("HandleInterstitialOpened event received"); }
void Kestro::HandleInterstitialClosing() { info("HandleInterstitialClosing event received"); }

void Kestro::HandleInterstitialClosed() {
  info("HandleInterstitialClosed event received");
  // Only one showing per load: the next one starts loading now.
  ReinitializeIterstitial();
}
