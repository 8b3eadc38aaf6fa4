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

// One network paired with one way a video can end. The amount in `paid` is expected on top of both
// coin keys, so a row with 500 expects 1700 in the one that starts at 1200 and 507 in the one that
// starts at 7.
struct RewardCase {
  // Becomes the last part of the test's name, so keep it to letters and digits and unique within
  // the suite.
  const char* name;
  AdNetwork network;
  VideoOutcome outcome;
  int paid;
  // Must not be null: the test reads its first character to decide whether to look for a log line.
  const char* logged;  // may be empty
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideo : public AdsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideo, PaysOnlyWhenWatchedToTheEnd) {
  const RewardCase& c = GetParam();
  // The two keys start from different amounts, so a payment that copied one balance over the other
  // would show.
  engine.settings().setInt(keys::GameCurrency, 1200);
  engine.settings().setInt(keys::GameCoins, 7);
  mobile->rewardedVideos.outcome = c.outcome;
  // Both networks get the outcome because the case's own network decides which of the two settings
  // is used.
  video->placement(VideoAdsSdk::kRewardedPlacement).outcome = c.outcome;
  start([&](AdManager& a) { a.adSequences = {sequence({c.network})}; });

  // Read after start(), which has already asked for the first video, so the difference below
  // counts just the reload that follows closing.
  const int loadsBefore = mobile->stats.rewardedLoads;
  // request() runs kSettleFrames frames before it returns, so the video has ended and any payment
  // is stored when the balances are read.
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
  // A reward callback arriving twice would leave 2200 here instead of 1700.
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
  // With no fill, the request made at start brings no video. The show call is therefore refused
  // and has to ask again, which takes the load count from 1 to 2.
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
  // The refused call is still useful: it initialises the network, so a frame later a video can be
  // shown.
  EXPECT_FALSE(m.ShowTolvoRewardedVideo(""));
  EXPECT_TRUE(video->isInitialized());
  EXPECT_EQ(video->stats.gameId, adunits::kTolvoGameId);
  frames(1);
  EXPECT_TRUE(m.ShowTolvoRewardedVideo(VideoAdsSdk::kRewardedPlacement));
}

// The manager's object is destroyed while its video is on screen, so the payment must not depend
// on the manager still being there.
TEST_F(AdsTest, AVideoThatEndsAfterItsManagerIsGoneStillPays) {
  struct Case {
    const char* name;
    bool mobileSdk;
  };
  for (const Case& c : {Case{"mobile", true}, Case{"network", false}}) {
    SCOPED_TRACE(c.name);
    AdManager& m = start();
    // Read again in each round, because the second round begins with the coins that the first one
    // paid.
    const int before = stored(keys::GameCurrency);
    if (c.mobileSdk) ASSERT_TRUE(m.ShowKestroRewardedVideo());
    else ASSERT_TRUE(m.ShowTolvoRewardedVideo(VideoAdsSdk::kRewardedPlacement));
    engine.destroyNow(&m.gameObject());
    frames(5);
    EXPECT_EQ(stored(keys::GameCurrency), before + AdManager::kRewardCoins);
  }
}

TEST_F(AdsTest, RewardSaturatesInsteadOfWrapping) {
  // Ten below the maximum, so a plain addition of the reward would overflow, which is undefined
  // for a signed int. The other key is already at the maximum and must stay there.
  engine.settings().setInt(keys::GameCurrency, INT_MAX - 10);
  engine.settings().setInt(keys::GameCoins, INT_MAX);
  AdManager::creditReward(engine.settings());
  EXPECT_EQ(stored(keys::GameCurrency), INT_MAX);
  EXPECT_EQ(stored(keys::GameCoins), INT_MAX);
}

// Guards the overflow check itself: computing the remaining room as INT_MAX minus the balance
// would overflow for a negative balance such as -1. The expected sums fit in an int, so nothing
// may be clamped here.
TEST_F(AdsTest, RewardOnANegativeStoredBalanceAddsUp) {
  engine.settings().setInt(keys::GameCurrency, -1);
  engine.settings().setInt(keys::GameCoins, INT_MIN);
  AdManager::creditReward(engine.settings());
  EXPECT_EQ(stored(keys::GameCurrency), AdManager::kRewardCoins - 1);
  EXPECT_EQ(stored(keys::GameCoins), INT_MIN + AdManager::kRewardCoins);
}

// A video watched for something of the game's (a store weapon) tells its caller how it went
// and pays no coins; a second one cannot start while the first is on screen.
TEST_F(AdsTest, AVideoForTheGameReportsItsOutcomeAndPaysNoCoins) {
  struct Case {
    const char* name;
    bool mobileReady;
    VideoOutcome outcome;
    bool watched;
  };
  const Case cases[] = {
      {"mobile watched", true, VideoOutcome::Finished, true},
      {"mobile skipped", true, VideoOutcome::Skipped, false},
      {"network watched", false, VideoOutcome::Finished, true},
      {"network skipped", false, VideoOutcome::Skipped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Chooses the network under test: with no mobile video to show, the request falls through to
    // the video network.
    mobile->rewardedVideos.fill = c.mobileReady;
    mobile->rewardedVideos.outcome = c.outcome;
    video->placement(VideoAdsSdk::kRewardedPlacement).outcome = c.outcome;
    AdManager& m = start();
    const int coins = stored(keys::GameCurrency);
    int calls = 0;
    // Starts as the opposite of the expected answer, so a callback that does not set it fails the
    // check.
    bool result = !c.watched;
    ASSERT_TRUE(m.ShowRewardedVideoFor([&](bool watched) {
      ++calls;
      result = watched;
    }));
    if (c.mobileReady) {
      // The refused callback bumps the same counter, so the single call expected below also shows
      // that it was dropped rather than queued.
      EXPECT_FALSE(m.ShowRewardedVideoFor([&](bool) { ++calls; })) << "one at a time";
    }
    frames(kSettleFrames);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, c.watched);
    EXPECT_EQ(stored(keys::GameCurrency), coins);
    // The next case starts from a new manager and reset game state, so no outcome carries over.
    engine.destroyNow(&m.gameObject());
    eng::testing::resetGameState();
  }
}

// Neither network has a video. The caller learns this from the return value alone, and its
// callback must stay silent even after the frames in which an ad would have finished.
TEST_F(AdsTest, AVideoForTheGameWithNothingReadyAsksForOne) {
  mobile->rewardedVideos.fill = false;
  video->placement(VideoAdsSdk::kRewardedPlacement).fill = false;
  AdManager& m = start();
  const int loads = mobile->stats.rewardedLoads;
  bool called = false;
  EXPECT_FALSE(m.ShowRewardedVideoFor([&](bool) { called = true; }));
  frames(kSettleFrames);
  EXPECT_FALSE(called);
  EXPECT_EQ(mobile->stats.rewardedLoads, loads + 1);
}

}  // namespace
}  // namespace ads_testing
