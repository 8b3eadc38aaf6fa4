/*
 * Simulates two ad networks on top of one queue of delayed callbacks. Loads and shows on the
 * mobile SDK post closures tagged with a future boundary number, and the module's EndOfFrame phase
 * advances that number and fires what is due. Video placements instead run a small state machine
 * (empty, loading, ready, showing), which is stepped right after the queue in the same phase. Both
 * SDKs share the queue, so their events interleave in posting order. Closures hold weak pointers
 * and look their object up again when they fire.
 */
#include "platform/ad_sdk/ad_sdk.h"

#include <algorithm>
#include <utility>

#include "platform/base/log.h"

namespace eng::ads {

namespace detail {

// Answers waiting for their frame boundary. Entries hold only weak references to the ads and
// SDKs they touch, so nothing here keeps an ad alive.
class EventQueue {
 public:
  // Queues `fire` for the boundary `lateFrames` after the next one.
  void post(int lateFrames, std::function<void()> fire) {
    // deliver() advances boundary_ before comparing, hence the + 1: posted at boundary 4 with
    // lateFrames 0, an item is due at 5 and fires in the very next deliver(). Negative lateness
    // counts as 0.
    items_.push_back({boundary_ + 1 + static_cast<uint64_t>(std::max(lateFrames, 0)), std::move(fire)});
  }
  // One frame boundary: everything due fires, in the order it was posted. Whatever the handlers
  // post lands in items_ for a later boundary.
  void deliver() {
    // Advanced before anything fires, so a handler that posts gets a due number of at least
    // boundary_ + 1 and cannot run in this pass.
    ++boundary_;
    if (items_.empty()) return;
    // Normally empty already; entries remain only if a handler threw during an earlier delivery,
    // and those are dropped here rather than fired twice.
    firing_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].due <= boundary_) {
        // Due items leave items_ before any of them runs, because a handler may post and make
        // items_ reallocate. The others are compacted towards the front in their old order.
        firing_.push_back(std::move(items_[i]));
      } else {
        // An item already in its place is left alone: moving a std::function onto itself
        // empties it in some standard libraries (the web build's), and it would then throw
        // when its boundary comes.
        if (kept != i) items_[kept] = std::move(items_[i]);
        ++kept;
      }
    }
    items_.resize(kept);
    // Handlers must not call deliver() themselves: the nested call would clear firing_ under this
    // loop.
    for (auto& item : firing_) item.fire();
    firing_.clear();
  }
  uint64_t boundary() const { return boundary_; }
  std::size_t size() const { return items_.size(); }

 private:
  struct Item {
    uint64_t due;
    std::function<void()> fire;
  };
  std::vector<Item> items_;
  std::vector<Item> firing_;  // kept between boundaries so delivery does not allocate
  uint64_t boundary_ = 0;
};

}  // namespace detail

// A missing key and a key stored with an empty value both read as empty; extras() tells them
// apart.
std::string AdRequest::extra(std::string_view key) const {
  auto it = extras_.find(key);
  return it == extras_.end() ? std::string() : it->second;
}

// --- loading, the same for every kind of mobile ad -----------------------------------------

namespace {
// Whether an ad hears no more events. The SDK's one rewarded video is never destroyed.
bool gone(const BannerView& ad) { return ad.isDestroyed(); }
bool gone(const InterstitialAd& ad) { return ad.isDestroyed(); }
bool gone(const RewardBasedVideoAd&) { return false; }
// Views keep their SDK alive; the SDK owns the rewarded video, which only looks at it.
std::shared_ptr<MobileAdsSdk> lockSdk(const std::shared_ptr<MobileAdsSdk>& sdk) { return sdk; }
// The two overloads let simulateLoad treat an owning and a non-owning SDK pointer alike; this one
// gives null once the SDK is gone.
std::shared_ptr<MobileAdsSdk> lockSdk(const std::weak_ptr<MobileAdsSdk>& sdk) { return sdk.lock(); }
}  // namespace

template <class Ad>
void MobileAdsSdk::simulateLoad(Ad& ad, int& loads, const AdRequest& request, std::string_view adUnitId,
                                AdUnitBehaviour MobileAdsSdk::*unit, LoadRules rules) {
  // Counted and recorded before the checks below, so the stats include loads that are then
  // ignored.
  ++loads;
  stats.lastRequest = request;
  stats.lastAdUnitId = std::string(adUnitId);
  if (ad.loading_ || (rules.waitingAdKept && ad.loaded_)) return;
  ad.loading_ = true;
  // Lateness is fixed here, but the unit travels as a member pointer, so its other settings are
  // looked up in the SDK when the answer fires.
  queue_->post((this->*unit).lateFrames, [weak = ad.self_, unit, rules] {
    auto self = weak.lock();
    if (!self || gone(*self)) return;
    const std::shared_ptr<MobileAdsSdk> sdk = lockSdk(self->sdk_);
    if (!sdk) return;
    // Cleared before the handlers run; otherwise a retry from inside OnAdFailedToLoad would be
    // ignored as a load already under way.
    self->loading_ = false;
    auto alive = [&] { return !gone(*self); };
    const AdUnitBehaviour& b = (*sdk).*unit;
    if (b.fill) {
      self->loaded_ = true;
      self->OnAdLoaded.fire(alive);
    } else {
      if (rules.failureUnloads) self->loaded_ = false;
      // The text is copied so that a handler changing failMessage does not alter what the handlers
      // after it receive.
      self->OnAdFailedToLoad.fire(alive, std::string(b.failMessage));
    }
  });
}

// --- banners -------------------------------------------------------------------------------

BannerView::BannerView(std::shared_ptr<MobileAdsSdk> sdk, std::string id, AdSize size, AdPosition pos)
    : sdk_(std::move(sdk)), adUnitId_(std::move(id)), size_(size), position_(pos) {}

void BannerView::loadAd(const AdRequest& request) {
  if (destroyed_) {
    log::warning("ads: load of a destroyed banner ignored");
    return;
  }
  // A banner that fails to refresh keeps showing the ad it has.
  sdk_->simulateLoad(*this, sdk_->stats.bannerLoads, request, adUnitId_, &MobileAdsSdk::banners, {});
}

void BannerView::show() {
  if (!destroyed_) shown_ = true;
}

// Hiding before the load finishes also works: shown_ is separate from loaded_, so the banner then
// loads without appearing until show().
void BannerView::hide() { shown_ = false; }

// Events already queued are not removed; their closures check the destroyed flag and do nothing.
void BannerView::destroy() {
  destroyed_ = true;
  loaded_ = false;
}

// --- interstitials -------------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::shared_ptr<MobileAdsSdk> sdk, std::string id)
    : sdk_(std::move(sdk)), adUnitId_(std::move(id)) {}

void InterstitialAd::loadAd(const AdRequest& request) {
  if (destroyed_) {
    log::warning("ads: load of a destroyed interstitial ignored");
    return;
  }
  // Unlike a banner, an interstitial whose reload fails loses the ad it had, so isLoaded() turns
  // false.
  sdk_->simulateLoad(*this, sdk_->stats.interstitialLoads, request, adUnitId_, &MobileAdsSdk::interstitials,
                     {.failureUnloads = true});
}

void InterstitialAd::show() {
  if (!isLoaded()) {
    log::warning("ads: interstitial shown before it loaded");
    return;
  }
  MobileAdsSdk& sdk = *sdk_;
  ++sdk.stats.interstitialShows;
  // The ad is used up at the call, not at closing: a second show() is refused at once, and a new
  // load may start while this ad is still up.
  loaded_ = false;
  const AdUnitBehaviour b = sdk.interstitials;
  sdk.queue().post(b.lateFrames, [weak = self_] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->OnAdOpening.fire([&] { return !self->destroyed_; });
  });
  // With boundary 10, lateFrames 0 and watchFrames 1, opening comes at 11 and closed at 12. With
  // watchFrames 0 both fall on 11, and posting order keeps opening first.
  sdk.queue().post(b.lateFrames + std::max(b.watchFrames, 0), [weak = self_] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->OnAdClosed.fire([&] { return !self->destroyed_; });
  });
}

void InterstitialAd::destroy() {
  destroyed_ = true;
  loaded_ = false;
}

// --- the rewarded video --------------------------------------------------------------------

void RewardBasedVideoAd::loadAd(const AdRequest& request, std::string_view adUnitId) {
  if (auto sdk = sdk_.lock())
    sdk->simulateLoad(*this, sdk->stats.rewardedLoads, request, adUnitId, &MobileAdsSdk::rewardedVideos,
                      {.waitingAdKept = true});
}

void RewardBasedVideoAd::show() {
  auto sdk = sdk_.lock();
  if (!sdk) return;
  if (!loaded_) {
    log::warning("ads: rewarded video shown before it loaded");
    return;
  }
  ++sdk->stats.rewardedShows;
  loaded_ = false;
  const AdUnitBehaviour b = sdk->rewardedVideos;
  sdk->queue().post(b.lateFrames, [weak = self_] {
    if (auto self = weak.lock()) self->OnAdOpening.fire([] { return true; });
  });
  // The outcome is captured at the show, so later changes to the settings do not affect this
  // video. The reward precedes the close; a skipped or failed video only closes.
  sdk->queue().post(b.lateFrames + std::max(b.watchFrames, 0), [weak = self_, outcome = b.outcome] {
    auto self = weak.lock();
    if (!self) return;
    auto always = [] { return true; };
    if (outcome == VideoOutcome::Finished) self->OnAdRewarded.fire(always, Reward{"coins", 1});
    self->OnAdClosed.fire(always);
  });
}

// --- the mobile ads SDK --------------------------------------------------------------------

MobileAdsSdk::MobileAdsSdk(std::shared_ptr<detail::EventQueue> queue) : queue_(std::move(queue)) {}

void MobileAdsSdk::initialize(std::function<void()> onComplete) {
  ++stats.initializeCalls;
  // The onComplete of an ignored call is dropped, not queued behind the first one.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  queue_->post(0, [weak = weak_from_this(), done = std::move(onComplete)] {
    auto self = weak.lock();
    if (!self) return;
    // Set before the callback, so code inside it already sees isInitialized() as true.
    self->initialized_ = true;
    self->initializing_ = false;
    if (done) done();
  });
}

std::shared_ptr<BannerView> MobileAdsSdk::createBanner(std::string adUnitId, AdSize size, AdPosition position) {
  // The constructor is private to the SDK's friends, which rules out make_shared. The SDK keeps no
  // reference to the banner: the caller must hold the pointer, or its events are silently dropped.
  std::shared_ptr<BannerView> b(new BannerView(shared_from_this(), std::move(adUnitId), size, position));
  // Can only be set once a shared_ptr exists. Queued events find the view through self_, so
  // without it none would arrive.
  b->self_ = b;
  return b;
}

std::shared_ptr<InterstitialAd> MobileAdsSdk::createInterstitial(std::string adUnitId) {
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(shared_from_this(), std::move(adUnitId)));
  ad->self_ = ad;
  return ad;
}

std::shared_ptr<RewardBasedVideoAd> MobileAdsSdk::rewardBasedVideo() {
  if (!rewarded_) {
    // The video gets a weak pointer because the SDK owns it; a strong one would form a cycle and
    // neither would be freed.
    rewarded_.reset(new RewardBasedVideoAd(weak_from_this()));
    rewarded_->self_ = rewarded_;
  }
  return rewarded_;
}

// Only queues the two events: opening arrives at a boundary, not inside this call. Hiding the
// banner afterwards does not stop them, destroying it does.
void MobileAdsSdk::tapBanner(BannerView& banner) {
  if (!banner.isVisible()) return;
  const AdUnitBehaviour b = banners;
  auto weak = banner.self_;
  queue_->post(b.lateFrames, [weak] {
    auto self = weak.lock();
    if (self && !self->destroyed_) self->OnAdOpening.fire([&] { return !self->destroyed_; });
  });
  queue_->post(b.lateFrames + std::max(b.watchFrames, 0), [weak] {
    auto self = weak.lock();
    if (self && !self->destroyed_) self->OnAdClosed.fire([&] { return !self->destroyed_; });
  });
}

// --- the second network --------------------------------------------------------------------

VideoAdsSdk::VideoAdsSdk(std::shared_ptr<detail::EventQueue> queue) : queue_(std::move(queue)) {
  placements_.push_back({kDefaultPlacement, {}, Fill::Empty, 0});
  placements_.push_back({kRewardedPlacement, {}, Fill::Empty, 0});
}

// The pointer is good only until a placement is added, since growing the vector may move its
// elements.
VideoAdsSdk::Placement* VideoAdsSdk::find(std::string_view name) {
  if (name.empty()) name = kDefaultPlacement;
  for (auto& p : placements_)
    if (p.name == name) return &p;
  return nullptr;
}

const VideoAdsSdk::Placement* VideoAdsSdk::find(std::string_view name) const {
  return const_cast<VideoAdsSdk*>(this)->find(name);
}

// The reference lasts until another placement is added. One added after initialize() starts empty,
// and refill() begins its loading at the next boundary.
AdUnitBehaviour& VideoAdsSdk::placement(std::string_view name) {
  if (Placement* p = find(name)) return p->behaviour;
  placements_.push_back({std::string(name), {}, Fill::Empty, 0});
  return placements_.back().behaviour;
}

void VideoAdsSdk::startLoading(Placement& p, uint64_t afterFrames) {
  p.state = Fill::Loading;
  // At boundary 7 with no lateness this gives 8. A load started by a callback or by refill()
  // during boundary 8 gives 9, so an ad is never ready in the pass that requested it.
  p.readyAt = queue_->boundary() + 1 + afterFrames;
}

void VideoAdsSdk::initialize(std::string_view gameId) {
  ++stats.initializeCalls;
  // initialized_ stays false here, so a later call can still succeed once supported is set.
  if (!supported) {
    log::warning("ads: the video network is not supported on this device");
    return;
  }
  if (initialized_) return;
  initialized_ = true;
  stats.gameId = std::string(gameId);
  for (auto& p : placements_)
    if (p.behaviour.fill) startLoading(p, static_cast<uint64_t>(std::max(p.behaviour.lateFrames, 0)));
}

bool VideoAdsSdk::isReady(std::string_view placement) const {
  if (!supported || !initialized_) return false;
  const Placement* p = find(placement);
  return p && p->state == Fill::Ready;
}

void VideoAdsSdk::show(std::string_view placement, std::function<void(ShowResult)> callback) {
  Placement* p = find(placement);
  if (!isReady(placement) || !p) {
    log::warning("ads: video placement '" + std::string(placement) + "' shown while not ready");
    // The failure is queued too, so the callback never runs inside show().
    if (callback) queue_->post(0, [cb = std::move(callback)] { cb(ShowResult::Failed); });
    return;
  }
  ++stats.shows;
  // Counted under the stored name, so a show with an empty placement is counted as the default
  // one.
  ++stats.showsByPlacement[p->name];
  p->state = Fill::Showing;
  const AdUnitBehaviour& b = p->behaviour;
  // A Failed outcome is still a showing: it uses up the ad and counts in the stats, unlike the
  // not-ready case above.
  const ShowResult result = b.outcome == VideoOutcome::Finished  ? ShowResult::Finished
                            : b.outcome == VideoOutcome::Skipped ? ShowResult::Skipped
                                                                 : ShowResult::Failed;
  // Placements are found again by name: the list may have grown in the meantime.
  queue_->post(std::max(b.lateFrames, 0) + std::max(b.watchFrames, 0),
               [weak = weak_from_this(), name = p->name, result, cb = std::move(callback)] {
                 if (auto self = weak.lock())
                   if (Placement* q = self->find(name)) {
                     // The next fetch starts before the callback, which therefore still finds the
                     // placement not ready. Shown at boundary 3 with lateFrames 0 and watchFrames
                     // 1, the result comes at 5 and the next ad is ready at 6.
                     q->state = Fill::Empty;
                     if (q->behaviour.fill)
                       self->startLoading(*q, static_cast<uint64_t>(std::max(q->behaviour.lateFrames, 0)));
                   }
                 // Outside the lookup above, so the caller hears the result even if the SDK no
                 // longer exists.
                 if (cb) cb(result);
               });
}

void VideoAdsSdk::refill(uint64_t boundary) {
  if (!initialized_) return;
  for (auto& p : placements_) {
    // Fill is judged on arrival: a load that started with fill on ends empty if it is off by then.
    // An empty placement is tried again at each boundary and starts loading once fill is back; a
    // showing one is left to its queued closure.
    if (p.state == Fill::Loading && boundary >= p.readyAt) p.state = p.behaviour.fill ? Fill::Ready : Fill::Empty;
    else if (p.state == Fill::Empty && p.behaviour.fill) startLoading(p, static_cast<uint64_t>(std::max(p.behaviour.lateFrames, 0)));
  }
}

// --- the module ----------------------------------------------------------------------------

AdSdkModule::AdSdkModule(Engine&)
    : queue_(std::make_shared<detail::EventQueue>()),
      mobile_(std::make_shared<MobileAdsSdk>(queue_)),
      video_(std::make_shared<VideoAdsSdk>(queue_)) {}

AdSdkModule::~AdSdkModule() = default;

void AdSdkModule::runPhase(ModulePhase phase, float) {
  if (phase != ModulePhase::EndOfFrame) return;
  // deliver() must come first, as it advances the boundary number refill() compares with. Handlers
  // firing at boundary 5 thus do not yet see an ad that becomes ready at 5.
  queue_->deliver();
  video_->refill(queue_->boundary());
}

// Counts queued closures only; video placements that are loading wait in their own state and do
// not appear here.
std::size_t AdSdkModule::pendingEvents() const { return queue_->size(); }

// The caller shares ownership, so the SDK may outlive the module, but only the module's phase
// delivers, so no events arrive after that.
std::shared_ptr<MobileAdsSdk> mobileAds(Engine& engine) { return engine.ensureModule<AdSdkModule>().mobile(); }

std::shared_ptr<VideoAdsSdk> videoAds(Engine& engine) { return engine.ensureModule<AdSdkModule>().video(); }

}  // namespace eng::ads
