// Rewarded videos on both networks: a video watched to the end pays 500 into the coin balance
// and the older coin key; anything else pays nothing.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "ad_config.h"
#include "core/settings_keys.h"
#include "tests/ads/ads_fixture.h"

namespace ads_testing {
namespace {

using eng::ads::VideoOutcome;

struct RewardCase {
  const char* name;
  AdNetwork network;
  VideoOutcome outcome;
  int paid;
  const char* logged;  // may be empty
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideo : public AdsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideo, PaysOnlyWhenWatchedToTheEnd) {
  const RewardCase& c = GetParam();
  engine.settings().setInt(keys::GameCurrency, 1200);
  engine.settings().setInt(keys::GameCoins, 7);
  mobile->rewardedVideos.outcome = c.outcome;
  video->placement(VideoAdsSdk::kRewardedPlacement).outcome = c.outcome;
  start([&](AdManager& a) { a.adSequences = {sequence({c.network})}; });

  const int loadsBefore = mobile->stats.rewardedLoads;
  EXPECT_NE(request(), "-");
  EXPECT_EQ(stored(keys::GameCurrency), 1200 + c.paid);
  EXPECT_EQ(stored(keys::GameCoins), 7 + c.paid);
  if (*c.logged) {
    EXPECT_TRUE(logs.contains(c.logged));
  }
  if (c.network == AdNetwork::KESTROREWARDEDVIDEO) {
    // Closing asks for the next video, which has arrived by now.
    EXPECT_EQ(mobile->stats.rewardedLoads, loadsBefore + 1);
    EXPECT_TRUE(manager().rewardBasedVideo->isLoaded());
  }
  frames(10);
  EXPECT_EQ(stored(keys::GameCurrency), 1200 + c.paid) << "paid once";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedVideo,
    ::testing::Values(
        RewardCase{"MobileWatched", AdNetwork::KESTROREWARDEDVIDEO, VideoOutcome::Finished, 500, ""},
        RewardCase{"MobileSkipped", AdNetwork::KESTROREWARDEDVIDEO, VideoOutcome::Skipped, 0, ""},
        RewardCase{"MobileFailed", AdNetwork::KESTROREWARDEDVIDEO, VideoOutcome::Failed, 0, ""},
        RewardCase{"NetworkWatched", AdNetwork::TOLVOADSREWARDEDVIDEO, VideoOutcome::Finished, 500,
                   "Ad Finished. Rewarding player..."},
        RewardCase{"NetworkSkipped", AdNetwork::TOLVOADSREWARDEDVIDEO, VideoOutcome::Skipped, 0,
                   "Ad skipped. Son, I am dissapointed in you"},
        RewardCase{"NetworkFailed", AdNetwork::TOLVOADSREWARDEDVIDEO, VideoOutcome::Failed, 0,
                   "I swear this has never happened to me before"}),
    [](const ::testing::TestParamInfo<RewardCase>& info) { return std::string(info.param.name); });

TEST_F(AdsTest, MobileRewardedVideoIsRequestedAtStartAndWhenAskedForTooEarly) {
  mobile->rewardedVideos.fill = false;
  AdManager& m = start();
  EXPECT_EQ(mobile->stats.rewardedLoads, 1);
  EXPECT_FALSE(m.ShowKestroRewardedVideo());
  EXPECT_EQ(mobile->stats.rewardedLoads, 2);
  EXPECT_EQ(mobile->stats.lastAdUnitId, adunits::kKestroRewardedId);
  EXPECT_TRUE(mobile->stats.lastRequest.extras().empty()) << "a plain request";
  mobile->rewardedVideos.fill = true;
  frames(1);
  EXPECT_TRUE(m.ShowKestroRewardedVideo());
  EXPECT_TRUE(mobile->isInitialized());
}

TEST_F(AdsTest, NetworkRewardedVideoStartsTheNetworkWhenNothingElseDid) {
  AdManager& m = load();  // before the first frame: nothing has started the network
  EXPECT_FALSE(video->isInitialized());
  EXPECT_FALSE(m.ShowTolvoRewardedVideo(""));
  EXPECT_TRUE(video->isInitialized());
  EXPECT_EQ(video->stats.gameId, adunits::kTolvoGameId);
  frames(1);
  EXPECT_TRUE(m.ShowTolvoRewardedVideo(VideoAdsSdk::kRewardedPlacement));
}

TEST_F(AdsTest, AVideoThatEndsAfterItsManagerIsGoneStillPays) {
  struct Case {
    const char* name;
    bool mobileSdk;
  };
  for (const Case& c : {Case{"mobile", true}, Case{"network", false}}) {
    SCOPED_TRACE(c.name);
    AdManager& m = start();
    const int before = stored(keys::GameCurrency);
    if (c.mobileSdk) ASSERT_TRUE(m.ShowKestroRewardedVideo());
    else ASSERT_TRUE(m.ShowTolvoRewardedVideo(VideoAdsSdk::kRewardedPlacement));
    engine.destroyNow(&m.gameObject());
    frames(5);
    EXPECT_EQ(stored(keys::GameCurrency), before + AdManager::kRewardCoins);
  }
}

TEST_F(AdsTest, RewardSaturatesInsteadOfWrapping) {
  engine.settings().setInt(keys::GameCurrency, INT_MAX - 10);
  engine.settings().setInt(keys::GameCoins, INT_MAX);
  AdManager::creditReward(engine.settings());
  EXPECT_EQ(stored(keys::GameCurrency), INT_MAX);
  EXPECT_EQ(stored(keys::GameCoins), INT_MAX);
}

TEST_F(AdsTest, RewardOnANegativeStoredBalanceAddsUp) {
  engine.settings().setInt(keys::GameCurrency, -1);
  engine.settings().setInt(keys::GameCoins, INT_MIN);
  AdManager::creditReward(engine.settings());
  EXPECT_EQ(stored(keys::GameCurrency), AdManager::kRewardCoins - 1);
  EXPECT_EQ(stored(keys::GameCoins), INT_MIN + AdManager::kRewardCoins);
}

}  // namespace
}  // namespace ads_testing
