#pragma once
// The game's wrapper around the mobile ads SDK's configurable banner and interstitial: the
// interstitial reloads after every showing and after every failed load, up to a limit per
// process.
#include <memory>
#include <string>

#include "platform/ad_sdk/ad_sdk.h"

// An SDK ad that belongs to one owner. A copied owner (a copied component) starts without one:
// the ad's handlers are bound to the original.
template <class T>
class AdSlot {
 public:
  AdSlot() = default;
  AdSlot(const AdSlot&) {}
  AdSlot& operator=(const AdSlot&) = delete;
  ~AdSlot() { reset(); }

  T* get() const { return ad_.get(); }
  const std::shared_ptr<T>& shared() const { return ad_; }
  T* operator->() const { return ad_.get(); }
  T& operator*() const { return *ad_; }
  explicit operator bool() const { return ad_ != nullptr; }
  // Destroys the ad held (it hears nothing more) and takes the new one.
  void reset(std::shared_ptr<T> ad = nullptr) {
    if (ad_) ad_->destroy();
    ad_ = std::move(ad);
  }

 private:
  std::shared_ptr<T> ad_;
};

class Kestro {
 public:
  // Failed loads retried in one process; the next failure stops interstitials for good.
  static constexpr int kInterstitialRetries = 20;

  Kestro() = default;
  Kestro(const Kestro&) = default;  // the ads themselves are not copied (AdSlot)
  Kestro& operator=(const Kestro&) = delete;

  AdSlot<eng::ads::BannerView> bannerView;
  AdSlot<eng::ads::InterstitialAd> interstitial;
  bool interstitialShowed = false;
  bool interstitialStopped = false;  // loading given up for the rest of the process
  int interstitialFailedCounter = 0; // never reset
  std::string interstitialID;

  // The SDK the ads come from; without one every request does nothing.
  void useSdk(std::shared_ptr<eng::ads::MobileAdsSdk> sdk) { sdk_ = std::move(sdk); }

  void RequestBanner(const std::string& adID, eng::ads::AdSize size, eng::ads::AdPosition position);
  void RequestInterstitial(const std::string& adID);
  // Shows a loaded interstitial once per load; false when there is nothing to show.
  bool ShowInterstitial();
  void ReinitializeIterstitial();
  static eng::ads::AdRequest createAdRequest();

 private:
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdOpened();
  void HandleAdClosing();
  void HandleAdClosed();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosing();
  void HandleInterstitialClosed();

  std::shared_ptr<eng::ads::MobileAdsSdk> sdk_;
};
