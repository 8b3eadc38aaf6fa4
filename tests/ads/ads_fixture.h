#pragma once
// An engine whose first scene carries the ad manager, and a way to see which ad a request
// showed.
#include <functional>
#include <memory>
#include <string>

#include "ads/ad_manager.h"
#include "core/scene_names.h"
#include "platform/ad_sdk/ad_sdk.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"

namespace ads_testing {

using eng::ads::MobileAdsSdk;
using eng::ads::VideoAdsSdk;

// Frames after a request for a shown ad to close and the next one to arrive.
inline constexpr int kSettleFrames = 5;

class AdsTest : public eng::testing::GameTest {
 protected:
  std::shared_ptr<MobileAdsSdk> mobile = eng::ads::mobileAds(engine);
  std::shared_ptr<VideoAdsSdk> video = eng::ads::videoAds(engine);

  // Loads a scene "Splash" whose object "AdManager" carries a manager set up by `configure`
  // (fields are set before its creation hook, as a scene's are). No frame has run yet.
  AdManager& load(const std::function<void(AdManager&)>& configure = {}) {
    engine.registerScene("Splash", [configure](eng::Engine& e) {
      auto& m = e.createObject(names::AdManager).addComponent<AdManager>();
      if (configure) configure(m);
    });
    engine.loadSceneNow("Splash");
    return manager();
  }
  // As load(), then one frame: the manager has started and the first ads have arrived.
  AdManager& start(const std::function<void(AdManager&)>& configure = {}) {
    load(configure);
    frames(1);
    return manager();
  }
  AdManager& manager() {
    AdManager* m = AdManager::Instance.get();
    EXPECT_NE(m, nullptr);
    return *m;
  }

  int videoShows(const char* placement) { return video->stats.showsByPlacement[placement]; }

  // What one request showed: "I" interstitial, "V" video ad, "R" the mobile SDK's rewarded
  // video, "Z" the video network's rewarded video, "-" nothing. Then lets the ad finish.
  std::string request(int sequence = 0) {
    const int i = mobile->stats.interstitialShows, r = mobile->stats.rewardedShows;
    const int v = videoShows(VideoAdsSdk::kDefaultPlacement), z = videoShows(VideoAdsSdk::kRewardedPlacement);
    AdManager* m = AdManager::Instance.get();
    if (!m) return "no manager";
    m->ShowSequence(sequence);
    std::string shown;
    if (mobile->stats.interstitialShows > i) shown += 'I';
    if (videoShows(VideoAdsSdk::kDefaultPlacement) > v) shown += 'V';
    if (mobile->stats.rewardedShows > r) shown += 'R';
    if (videoShows(VideoAdsSdk::kRewardedPlacement) > z) shown += 'Z';
    frames(kSettleFrames);
    return shown.empty() ? "-" : shown;
  }
  // Several requests, their results joined by spaces.
  std::string requests(int n, int sequence = 0) {
    std::string out;
    for (int k = 0; k < n; ++k) out += (k ? " " : "") + request(sequence);
    return out;
  }

  int stored(const char* key) { return engine.settings().getInt(key, 0); }
};

inline AdSequence sequence(std::vector<AdNetwork> networks, AdNetwork failOver = AdNetwork::EMPTY,
                           bool skipFirst = false) {
  AdSequence s;
  s.adSequence = std::move(networks);
  s.failOver = failOver;
  s.skipFirst = skipFirst;
  return s;
}

}  // namespace ads_testing
