#pragma once
// The persistent ad controller: one per process, kept across scene loads. Screens ask it for
// "the next ad" of a sequence; it walks the sequence's networks in turn, falls over to one
// other network when the chosen one has nothing to show, owns the banners and the interstitial,
// and pays for rewarded videos watched to the end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_types.h"
#include "ads/kestro.h"
#include "platform/ad_sdk/ad_sdk.h"
#include "platform/core/engine.h"

namespace eng {
class SettingsStore;
}

class AdManager : public eng::Behaviour<AdManager> {
 public:
  // Coins paid for a rewarded video watched to the end.
  static constexpr int kRewardCoins = 500;

  // The live instance; empty until the first copy has been created. Set at creation (this
  // class runs its creation hook before the other classes of its scene).
  static eng::Ref<AdManager> Instance;

  int currentSeqNum = 0;
  std::vector<AdSequence> adSequences;
  bool kestroBanner = false;
  BannerSize kestroBannerSize = BannerSize::SmartBanner;
  eng::ads::AdPosition kestroBannerPosition = eng::ads::AdPosition::Bottom;
  std::shared_ptr<eng::ads::RewardBasedVideoAd> rewardBasedVideo;
  bool initialized = false;
  // Ad unit identifiers: the build's settings unless the scene sets others.
  std::string aSKestroBannerID;
  std::string aSKestroInterstitialID;
  std::string aSKestroRewardedID;
  std::string NativeBannerId;
  std::string aSTolvoAdsID;
  // The identifiers in use, copied by initialize().
  std::string kestroBannerID;
  std::string kestroInterstitialID;
  std::string tolvoAdsID;
  bool initKestroBanner = false;
  bool initKestroInterstitial = false;
  AdSlot<eng::ads::BannerView> NativeBanner;  // the top banner
  Kestro kestro;

  AdManager();

  static void describe(eng::ClassBuilder<AdManager>& c);

  // The game's sequence 0: interstitial and video ad in turn, the video ad as fail-over, the
  // first request of the process skipped.
  static AdSequence defaultSequence();
  // Replaces the configured sequences with { defaultSequence() }.
  void configureDefaultSequences();

  void awake() override;
  void start() override;

  void initialize();
  // Shows the next ad of ad sequence `index`.
  void ShowSequence(int index);
  // True when an ad was shown or the network is one the game does not serve.
  bool showAdNetwork(AdNetwork currNetwork);
  bool ShowKestroInterstitial();
  void initializeKestroInterstitial();
  bool ShowTolvoAds();
  void initializeTolvoAds();
  // An empty zone is the network's default placement.
  bool ShowTolvoRewardedVideo(std::string zone);
  bool ShowKestroRewardedVideo();
  void RequestRewardBasedVideo();
  // A rewarded video watched for something of the game's rather than for coins (a store
  // weapon's video price): `done` hears once whether it was watched to the end, and no coins
  // are paid for it. The mobile network's video is used when it is loaded, else the second
  // network's rewarded placement; with neither ready it returns false, `done` is never called
  // and a video is requested for the next time.
  bool ShowRewardedVideoFor(std::function<void(bool watched)> done);
  void AdCallbackhandler(eng::ads::ShowResult result);
  void RewardedAdReward();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  void RequestBanner();
  void HideNativeBanner();
  void initializeKestroBanner();
  void ShowBanner();
  void HideBanner();
  void ShowFailover(AdNetwork current, AdNetwork failOver);
  void ShowDefaultFailover(AdNetwork current);

  // The payment itself, into both stored balances.
  static void creditReward(eng::SettingsStore& store);

 private:
  void attachSdks();
  void listenToRewardedVideo();
  // The second network's result, with or without a manager to hear it.
  static void handleVideoResult(eng::SettingsStore& store, eng::ads::ShowResult result);

  // The showing of the mobile network's video that ShowRewardedVideoFor started, if any.
  std::function<void(bool)> videoFor_;
  bool videoForRewarded_ = false;

  std::shared_ptr<eng::ads::MobileAdsSdk> mobile_;
  std::shared_ptr<eng::ads::VideoAdsSdk> video_;
};
