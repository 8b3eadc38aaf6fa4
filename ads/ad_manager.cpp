#include "ads/ad_manager.h"

#include "ad_config.h"
#include "ads/operation_names.h"
#include "core/settings_keys.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"

using eng::ads::ShowResult;

eng::Ref<AdManager> AdManager::Instance;

const char* adNetworkName(AdNetwork network) {
  switch (network) {
    case AdNetwork::EMPTY: return "EMPTY";
    case AdNetwork::KESTROINTERSTITIAL: return "KESTROINTERSTITIAL";
    case AdNetwork::CHARTBOOST: return "CHARTBOOST";
    case AdNetwork::TOLVOADS: return "TOLVOADS";
    case AdNetwork::FACEBOOKINTERSTITIAL: return "FACEBOOKINTERSTITIAL";
    case AdNetwork::KESTROREWARDEDVIDEO: return "KESTROREWARDEDVIDEO";
    case AdNetwork::TOLVOADSREWARDEDVIDEO: return "TOLVOADSREWARDEDVIDEO";
    case AdNetwork::CHARTBOOSTREWARDEDVIDEO: return "CHARTBOOSTREWARDEDVIDEO";
    case AdNetwork::FACEBOOKREWARDEDVIDEO: return "FACEBOOKREWARDEDVIDEO";
  }
  return "UNKNOWN";
}

eng::ads::AdSize adSizeFor(BannerSize size) {
  switch (size) {
    case BannerSize::Banner: return eng::ads::AdSize::Banner();
    case BannerSize::MediumRectangle: return eng::ads::AdSize::MediumRectangle();
    case BannerSize::IABBanner: return eng::ads::AdSize::IABBanner();
    case BannerSize::Leaderboard: return eng::ads::AdSize::Leaderboard();
    case BannerSize::SmartBanner: return eng::ads::AdSize::SmartBanner();
  }
  return eng::ads::AdSize::SmartBanner();
}

AdManager::AdManager()
    : aSKestroBannerID(adunits::kKestroBannerId),
      aSKestroInterstitialID(adunits::kKestroInterstitialId),
      aSKestroRewardedID(adunits::kKestroRewardedId),
      NativeBannerId(adunits::kKestroTopBannerId),
      aSTolvoAdsID(adunits::kTolvoGameId) {}

void AdManager::describe(eng::ClassBuilder<AdManager>& c) {
  // Creation hooks run by class order: the instance exists before any other class of the first
  // scene looks for it.
  c.order(-100);
  c.op("ShowSequence", &AdManager::ShowSequence);
  c.op("ShowBanner", &AdManager::ShowBanner);
  c.op("HideBanner", &AdManager::HideBanner);
  c.op("RequestBanner", &AdManager::RequestBanner);
  c.op("HideNativeBanner", &AdManager::HideNativeBanner);
  c.op(ops::ShowKestroRewardedVideo, &AdManager::ShowKestroRewardedVideo);
  c.op("ShowTolvoRewardedVideo", &AdManager::ShowTolvoRewardedVideo);
  c.op("RewardedAdReward", &AdManager::RewardedAdReward);
}

AdSequence AdManager::defaultSequence() {
  AdSequence s;
  s.adSequence = {AdNetwork::KESTROINTERSTITIAL, AdNetwork::TOLVOADS};
  s.failOver = AdNetwork::TOLVOADS;
  s.skipFirst = true;
  return s;
}

void AdManager::configureDefaultSequences() { adSequences = {defaultSequence()}; }

void AdManager::attachSdks() {
  if (!mobile_) {
    mobile_ = eng::ads::mobileAds(engine());
    kestro.useSdk(mobile_);
  }
  if (!video_) video_ = eng::ads::videoAds(engine());
}

// --- lifecycle -----------------------------------------------------------------------------

void AdManager::awake() {
  AdManager* current = Instance.get();
  if (!current) {
    Instance = this;
    attachSdks();
    initialize();
    engine().keepAcrossLoads(&gameObject());
    listenToRewardedVideo();
    return;
  }
  if (current == this) return;
  eng::log::info("a second AdManager removes itself");
  // When the instance sits on this object or below it, removing the object would take the
  // instance along: then only this component goes.
  if (current->transform().isChildOf(transform())) engine().destroy(this);
  else engine().destroy(&gameObject());
}

void AdManager::listenToRewardedVideo() {
  rewardBasedVideo = mobile_->rewardBasedVideo();
  // The video outlives any one manager. Each instance subscribes when it becomes the instance;
  // a destroyed instance's handlers stay and pay only while there is no instance, so a video
  // that ends after its manager is gone still pays, and never twice.
  rewardBasedVideo->OnAdRewarded.add([self = eng::Ref<AdManager>(this), engine = &engine()](const eng::ads::Reward&) {
    if (AdManager* m = self.get()) m->HandleRewardBasedVideoRewarded();
    else if (!Instance) creditReward(engine->settings());
  });
  rewardBasedVideo->OnAdClosed.add([self = eng::Ref<AdManager>(this)] {
    if (AdManager* m = self.get()) m->HandleRewardBasedVideoClosed();
  });
}

void AdManager::start() {
  if (Instance.get() != this) return;
  initialize();
  engine().keepAcrossLoads(&gameObject());
  mobile_->initialize([] {});
  RequestRewardBasedVideo();
  // Both networks start fetching now, so that the first request that chooses one of them
  // (after the skipped first) finds an ad ready.
  initializeKestroInterstitial();
  initializeTolvoAds();
}

void AdManager::initialize() {
  eng::log::info("initialize called...");
  if (initialized) return;
  kestroBannerID = aSKestroBannerID;
  kestroInterstitialID = aSKestroInterstitialID;
  tolvoAdsID = aSTolvoAdsID;
  if (kestroBanner) initializeKestroBanner();
  initialized = true;
}

// --- the sequence --------------------------------------------------------------------------

void AdManager::ShowSequence(int index) {
  if (index < 0 || index >= static_cast<int>(adSequences.size())) {
    eng::log::warning("ads: no ad sequence " + std::to_string(index));
    return;
  }
  currentSeqNum = index;
  AdSequence& s = adSequences[static_cast<std::size_t>(index)];
  const int length = static_cast<int>(s.adSequence.size());
  if (length == 0) {
    eng::log::warning("ads: ad sequence " + std::to_string(index) + " has no networks");
    return;
  }
  if (s.count < 0 || s.count >= length) s.count = ((s.count % length) + length) % length;
  const AdNetwork net = s.adSequence[static_cast<std::size_t>(s.count)];
  if (s.skipFirst && s.IsFirst()) return;
  s.count = (s.count + 1) % length;
  eng::log::info("ad sequence count: " + std::to_string(s.count));
  eng::log::info(adNetworkName(net));
  if (!showAdNetwork(net) && s.failOver != net) showAdNetwork(s.failOver);
}

bool AdManager::showAdNetwork(AdNetwork currNetwork) {
  switch (currNetwork) {
    case AdNetwork::KESTROINTERSTITIAL: return ShowKestroInterstitial();
    case AdNetwork::TOLVOADS: return ShowTolvoAds();
    case AdNetwork::KESTROREWARDEDVIDEO: return ShowKestroRewardedVideo();
    case AdNetwork::TOLVOADSREWARDEDVIDEO: return ShowTolvoRewardedVideo(eng::ads::VideoAdsSdk::kRewardedPlacement);
    default: return true;  // networks the game does not serve count as shown
  }
}

void AdManager::ShowFailover(AdNetwork current, AdNetwork failOver) {
  if (current != failOver) showAdNetwork(failOver);
}

void AdManager::ShowDefaultFailover(AdNetwork current) {
  if (currentSeqNum < 0 || currentSeqNum >= static_cast<int>(adSequences.size())) return;
  ShowFailover(current, adSequences[static_cast<std::size_t>(currentSeqNum)].failOver);
}

// --- interstitial and video ad -------------------------------------------------------------

bool AdManager::ShowKestroInterstitial() {
  initializeKestroInterstitial();
  return kestro.ShowInterstitial();
}

void AdManager::initializeKestroInterstitial() {
  if (initKestroInterstitial) return;
  attachSdks();
  kestro.RequestInterstitial(kestroInterstitialID);
  initKestroInterstitial = true;
}

bool AdManager::ShowTolvoAds() {
  initializeTolvoAds();
  if (!video_->isSupported() || !video_->isReady()) return false;
  video_->show({}, {});
  return true;
}

void AdManager::initializeTolvoAds() {
  attachSdks();
  if (video_->isSupported() && !video_->isInitialized()) video_->initialize(tolvoAdsID);
}

// --- rewarded videos -----------------------------------------------------------------------

bool AdManager::ShowTolvoRewardedVideo(std::string zone) {
  // The network may not have been started yet when a sequence holds only this placement.
  initializeTolvoAds();
  if (!video_->isReady(zone)) return false;
  // The result comes at a later frame: the engine outlives its SDKs' deliveries, the manager
  // may not, and the coins are paid either way.
  video_->show(zone, [self = eng::Ref<AdManager>(this), engine = &engine()](ShowResult r) {
    if (AdManager* m = self.get()) m->AdCallbackhandler(r);
    else handleVideoResult(engine->settings(), r);
  });
  return true;
}

bool AdManager::ShowKestroRewardedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
    return true;
  }
  RequestRewardBasedVideo();
  return false;
}

bool AdManager::ShowRewardedVideoFor(std::function<void(bool watched)> done) {
  attachSdks();
  if (videoFor_) return false;  // one showing at a time: the video is on screen
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    videoFor_ = done ? std::move(done) : [](bool) {};
    videoForRewarded_ = false;
    rewardBasedVideo->show();
    return true;
  }
  initializeTolvoAds();
  if (video_->isReady(eng::ads::VideoAdsSdk::kRewardedPlacement)) {
    video_->show(eng::ads::VideoAdsSdk::kRewardedPlacement, [done = std::move(done)](ShowResult r) {
      if (done) done(r == ShowResult::Finished);
    });
    return true;
  }
  RequestRewardBasedVideo();
  return false;
}

void AdManager::RequestRewardBasedVideo() {
  attachSdks();
  if (!rewardBasedVideo) rewardBasedVideo = mobile_->rewardBasedVideo();
  rewardBasedVideo->loadAd(eng::ads::AdRequest::Builder().build(), aSKestroRewardedID);
}

void AdManager::handleVideoResult(eng::SettingsStore& store, ShowResult result) {
  switch (result) {
    case ShowResult::Failed: eng::log::info("I swear this has never happened to me before"); break;
    case ShowResult::Skipped: eng::log::info("Ad skipped. Son, I am dissapointed in you"); break;
    case ShowResult::Finished:
      creditReward(store);
      eng::log::info("Ad Finished. Rewarding player...");
      break;
  }
}

void AdManager::AdCallbackhandler(ShowResult result) { handleVideoResult(engine().settings(), result); }

void AdManager::creditReward(eng::SettingsStore& store) {
  // The balance the game spends is "GameCurrency"; "GameCoins" keeps what older installs count.
  progress::creditCoins(store, kRewardCoins);
  store.setInt(keys::GameCoins, progress::addClamped(store.getInt(keys::GameCoins, 0), kRewardCoins));
}

void AdManager::RewardedAdReward() { creditReward(engine().settings()); }

void AdManager::HandleRewardBasedVideoRewarded() {
  // A video watched for a store weapon pays with the weapon, not with coins.
  if (videoFor_) videoForRewarded_ = true;
  else RewardedAdReward();
}

void AdManager::HandleRewardBasedVideoClosed() {
  if (videoFor_) {
    auto done = std::move(videoFor_);
    videoFor_ = nullptr;
    done(videoForRewarded_);
  }
  RequestRewardBasedVideo();
}

// --- banners -------------------------------------------------------------------------------

void AdManager::RequestBanner() {
  attachSdks();
  NativeBanner.reset(mobile_->createBanner(NativeBannerId, eng::ads::AdSize::Banner(), eng::ads::AdPosition::Top));
  NativeBanner->loadAd(eng::ads::AdRequest::Builder().build());
}

void AdManager::HideNativeBanner() {
  if (NativeBanner) NativeBanner->hide();
}

void AdManager::initializeKestroBanner() {
  if (initKestroBanner) return;
  attachSdks();
  kestro.RequestBanner(kestroBannerID, adSizeFor(kestroBannerSize), kestroBannerPosition);
  initKestroBanner = true;
}

void AdManager::ShowBanner() {
  if (!kestroBanner) return;
  initializeKestroBanner();
  if (kestro.bannerView) kestro.bannerView->show();
}

void AdManager::HideBanner() {
  if (kestro.bannerView) kestro.bannerView->hide();
}
