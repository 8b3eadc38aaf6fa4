#pragma once
// The two ad networks the game talks to, simulated: the mobile ads SDK (banners, interstitials,
// the process-wide rewarded video) and the second video network. Their surface is what the real
// SDKs offer the game; what they answer (fill, failure text, lateness, how a video is watched)
// is set per test or per run.
//
//   auto mobile = eng::ads::mobileAds(engine);
//   auto ad = mobile->createInterstitial("unit-id");
//   ad->OnAdLoaded.add([] { ... });
//   ad->loadAd(eng::ads::AdRequest::Builder().addExtra("k", "v").build());
//
// Every answer is an event delivered on the main thread at a frame boundary, in the engine's
// EndOfFrame phase: the end of the current frame when the call is made inside a frame, the end
// of the next frame when it is made between frames, later by `lateFrames`. Nothing is ever
// delivered from inside the call that caused it, and an event raised while events are being
// delivered waits for the next boundary, so a handler that retries a failed load retries at
// most once per frame. Delivery follows frames, not game time: it goes on at time scale 0.
// An ad object that has been destroyed (or released) gets no more events.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace eng::ads {

// --- shared pieces -------------------------------------------------------------------------

// A list of handlers, called in the order they were added. `add` returns a token for `remove`.
template <class... Args>
class AdEvent {
 public:
  int add(std::function<void(Args...)> handler) {
    handlers_.push_back({++lastToken_, std::move(handler)});
    return lastToken_;
  }
  void remove(int token) {
    for (auto& h : handlers_)
      if (h.token == token) h.fn = nullptr;
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& h : handlers_) n += h.fn ? 1 : 0;
    return n;
  }
  // Calls every handler while `alive()` holds (a handler may destroy the ad it listens to).
  template <class Alive>
  void fire(const Alive& alive, Args... args) {
    for (std::size_t i = 0; i < handlers_.size() && alive(); ++i)
      if (auto fn = handlers_[i].fn) fn(args...);
  }

 private:
  struct Handler {
    int token;
    std::function<void(Args...)> fn;
  };
  std::vector<Handler> handlers_;
  int lastToken_ = 0;
};

// An ad request: targeting extras as key/value pairs.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& addExtra(std::string key, std::string value) {
      extras_[std::move(key)] = std::move(value);
      return *this;
    }
    AdRequest build() const { return AdRequest(extras_); }

   private:
    std::map<std::string, std::string, std::less<>> extras_;
  };
  AdRequest() = default;
  const std::map<std::string, std::string, std::less<>>& extras() const { return extras_; }
  // The extra's value, or empty.
  std::string extra(std::string_view key) const;

 private:
  explicit AdRequest(std::map<std::string, std::string, std::less<>> e) : extras_(std::move(e)) {}
  std::map<std::string, std::string, std::less<>> extras_;
};

// How the player watches a video that is shown.
enum class VideoOutcome { Finished, Skipped, Failed };

// How a simulated ad unit answers. Fill and failure text are read when an answer is delivered
// (so a test may bring a network back between frames); lateness when the call is made.
struct AdUnitBehaviour {
  bool fill = true;                     // loads succeed
  std::string failMessage = "No fill";  // the text of a failed load
  int lateFrames = 0;                   // answers come this many frames after the next boundary
  int watchFrames = 1;                  // frames a shown ad stays up before it closes
  VideoOutcome outcome = VideoOutcome::Finished;
};

namespace detail {
class EventQueue;
}

// --- the mobile ads SDK --------------------------------------------------------------------

// Standard banner sizes; the smart banner takes the full screen width (width 0 here).
struct AdSize {
  int width = 0;
  int height = 0;
  bool fullWidth = false;
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize IABBanner() { return {468, 60, false}; }
  static AdSize Leaderboard() { return {728, 90, false}; }
  static AdSize SmartBanner() { return {0, 0, true}; }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

class MobileAdsSdk;

// A banner view. Once loaded it is on screen unless hidden; a player's tap opens and later
// closes it.
class BannerView {
 public:
  void loadAd(const AdRequest& request);
  void show();
  void hide();
  void destroy();

  bool isLoaded() const { return loaded_; }
  bool isVisible() const { return loaded_ && shown_ && !destroyed_; }
  bool isDestroyed() const { return destroyed_; }
  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

 private:
  friend class MobileAdsSdk;
  BannerView(std::shared_ptr<MobileAdsSdk> sdk, std::string id, AdSize size, AdPosition pos);
  std::shared_ptr<MobileAdsSdk> sdk_;
  std::weak_ptr<BannerView> self_;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool loading_ = false, loaded_ = false, shown_ = true, destroyed_ = false;
};

// A full-screen ad: load, then show once; a new one must be loaded for the next showing.
class InterstitialAd {
 public:
  void loadAd(const AdRequest& request);
  bool isLoaded() const { return loaded_ && !destroyed_; }
  // Shows a loaded ad (opening, then closed after the player dismisses it); otherwise nothing.
  void show();
  void destroy();
  bool isDestroyed() const { return destroyed_; }
  const std::string& adUnitId() const { return adUnitId_; }

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

 private:
  friend class MobileAdsSdk;
  InterstitialAd(std::shared_ptr<MobileAdsSdk> sdk, std::string id);
  std::shared_ptr<MobileAdsSdk> sdk_;
  std::weak_ptr<InterstitialAd> self_;
  std::string adUnitId_;
  bool loading_ = false, loaded_ = false, destroyed_ = false;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// The SDK's one rewarded video for the whole process.
class RewardBasedVideoAd {
 public:
  // Loads for `adUnitId`; ignored while a load is under way or a video is waiting.
  void loadAd(const AdRequest& request, std::string_view adUnitId);
  bool isLoaded() const { return loaded_; }
  // Plays a loaded video: opening, then (watched to the end) rewarded, then closed.
  void show();

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<const Reward&> OnAdRewarded;
  AdEvent<> OnAdClosed;

 private:
  friend class MobileAdsSdk;
  explicit RewardBasedVideoAd(std::weak_ptr<MobileAdsSdk> sdk) : sdk_(std::move(sdk)) {}
  std::weak_ptr<MobileAdsSdk> sdk_;  // the SDK owns this object
  std::weak_ptr<RewardBasedVideoAd> self_;
  bool loading_ = false, loaded_ = false;
};

class MobileAdsSdk : public std::enable_shared_from_this<MobileAdsSdk> {
 public:
  explicit MobileAdsSdk(std::shared_ptr<detail::EventQueue> queue);

  // --- the SDK's surface
  // Initialises once; `onComplete` is called at the next boundary (later calls are ignored).
  void initialize(std::function<void()> onComplete);
  bool isInitialized() const { return initialized_; }
  std::shared_ptr<BannerView> createBanner(std::string adUnitId, AdSize size, AdPosition position);
  std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId);
  std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo();

  // --- the simulation's controls
  AdUnitBehaviour banners, interstitials, rewardedVideos;
  struct Stats {
    int initializeCalls = 0;
    int bannerLoads = 0;
    int interstitialLoads = 0;
    int interstitialShows = 0;
    int rewardedLoads = 0;
    int rewardedShows = 0;
    AdRequest lastRequest;  // of any load
    std::string lastAdUnitId;
  } stats;
  // A player's tap on a visible banner: it opens now and closes after the banner's watchFrames.
  void tapBanner(BannerView& banner);

 private:
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardBasedVideoAd;
  // What the kinds of ad differ in when they load.
  struct LoadRules {
    bool waitingAdKept = false;   // a load is ignored while a loaded ad waits to be shown
    bool failureUnloads = false;  // a failed reload leaves nothing loaded
  };
  // One simulated load of any kind of ad: counted in `loads`, then (unless one is under way)
  // answered at the boundary the unit's lateness gives, with the unit's fill as it is by then.
  template <class Ad>
  void simulateLoad(Ad& ad, int& loads, const AdRequest& request, std::string_view adUnitId,
                    AdUnitBehaviour MobileAdsSdk::*unit, LoadRules rules);
  detail::EventQueue& queue() { return *queue_; }
  std::shared_ptr<detail::EventQueue> queue_;
  std::shared_ptr<RewardBasedVideoAd> rewarded_;
  bool initialized_ = false;
  bool initializing_ = false;
};

// --- the second network --------------------------------------------------------------------

enum class ShowResult { Failed, Skipped, Finished };

// Video ads by placement. After `initialize` each known placement fetches an ad; a placement is
// ready once its ad has arrived, and fetches the next one after each showing.
class VideoAdsSdk : public std::enable_shared_from_this<VideoAdsSdk> {
 public:
  static constexpr const char* kDefaultPlacement = "video";
  static constexpr const char* kRewardedPlacement = "rewardedVideo";

  explicit VideoAdsSdk(std::shared_ptr<detail::EventQueue> queue);

  // --- the SDK's surface
  bool isSupported() const { return supported; }
  bool isInitialized() const { return initialized_; }
  void initialize(std::string_view gameId);
  // An empty placement means the default one.
  bool isReady(std::string_view placement = {}) const;
  // Plays the placement's ad; `callback` (may be empty) hears the result after the showing, or
  // Failed at the next boundary when nothing is ready.
  void show(std::string_view placement, std::function<void(ShowResult)> callback);

  // --- the simulation's controls
  bool supported = true;
  // The behaviour of a placement, added when missing (the two above exist from the start).
  AdUnitBehaviour& placement(std::string_view name);
  struct Stats {
    int initializeCalls = 0;
    std::string gameId;
    int shows = 0;                   // showings of a ready ad
    std::map<std::string, int, std::less<>> showsByPlacement;
  } stats;

  // Called by the module at every boundary.
  void refill(uint64_t boundary);

 private:
  enum class Fill { Empty, Loading, Ready, Showing };
  struct Placement {
    std::string name;
    AdUnitBehaviour behaviour;
    Fill state = Fill::Empty;
    uint64_t readyAt = 0;
  };
  Placement* find(std::string_view name);
  const Placement* find(std::string_view name) const;
  void startLoading(Placement& p, uint64_t afterFrames);

  std::shared_ptr<detail::EventQueue> queue_;
  std::vector<Placement> placements_;
  bool initialized_ = false;
};

// --- the engine module ---------------------------------------------------------------------

// Owns both SDKs and delivers their events at EndOfFrame. Ads outlive scene loads.
class AdSdkModule : public EngineModule {
 public:
  explicit AdSdkModule(Engine& engine);
  ~AdSdkModule() override;
  void runPhase(ModulePhase phase, float dt) override;

  const std::shared_ptr<MobileAdsSdk>& mobile() const { return mobile_; }
  const std::shared_ptr<VideoAdsSdk>& video() const { return video_; }
  // Events waiting for a boundary.
  std::size_t pendingEvents() const;

 private:
  std::shared_ptr<detail::EventQueue> queue_;
  std::shared_ptr<MobileAdsSdk> mobile_;
  std::shared_ptr<VideoAdsSdk> video_;
};

// The engine's SDKs (the module is created on first use).
std::shared_ptr<MobileAdsSdk> mobileAds(Engine& engine);
std::shared_ptr<VideoAdsSdk> videoAds(Engine& engine);

}  // namespace eng::ads
