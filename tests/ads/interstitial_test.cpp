// The interstitial's life: one showing per load, reloading after each showing, and the retries
// after failed loads that stop for good after the twenty-first failure.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ad_config.h"
#include "tests/ads/ads_fixture.h"

namespace ads_testing {
namespace {

constexpr AdNetwork I = AdNetwork::KESTROINTERSTITIAL;
constexpr AdNetwork V = AdNetwork::TOLVOADS;

struct RetryCase {
  int failures;  // failed loads before the network fills again
  bool stopped;
  int loads;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << "after " << c.failures; }

// The failure counter lives for the process, so each case gets an engine of its own.
class InterstitialRetries : public AdsTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(InterstitialRetries, StopForGoodAfterTheTwentyFirstFailure) {
  const RetryCase& c = GetParam();
  mobile->interstitials.fill = false;
  mobile->interstitials.failMessage = "No fill";
  AdManager& m = start([](AdManager& a) { a.adSequences = {sequence({I}, V)}; });
  for (int guard = 0; m.kestro.interstitialFailedCounter < c.failures && guard < 100; ++guard) frames(1);
  mobile->interstitials.fill = true;
  frames(3);

  EXPECT_EQ(m.kestro.interstitialFailedCounter, c.failures);
  EXPECT_EQ(m.kestro.interstitialStopped, c.stopped);
  EXPECT_EQ(mobile->stats.interstitialLoads, c.loads);
  ASSERT_TRUE(m.kestro.interstitial);
  EXPECT_EQ(m.kestro.interstitial->isLoaded(), !c.stopped);
  EXPECT_TRUE(logs.contains("HandleInterstitialFailedToLoad event received with message: No fill"));
  frames(60);
  EXPECT_EQ(mobile->stats.interstitialLoads, c.loads) << "stopped retrying";

  logs.clear();
  EXPECT_EQ(request(), c.stopped ? "V" : "I");
  EXPECT_EQ(logs.contains("Interstitial already showed"), c.stopped);
}

INSTANTIATE_TEST_SUITE_P(Failures, InterstitialRetries,
                         ::testing::Values(RetryCase{1, false, 2}, RetryCase{5, false, 6}, RetryCase{20, false, 21},
                                           RetryCase{21, true, 21}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) {
                           return "After" + std::to_string(info.param.failures);
                         });

TEST_F(AdsTest, AFailingInterstitialNeverAnswersInsideARequest) {
  mobile->interstitials.fill = false;
  // A request before the manager's first frame: the interstitial is requested by it and is
  // not there yet, and its failure comes a frame later, not from inside the call.
  AdManager& m = load([](AdManager& a) { a.adSequences = {sequence({I}, V)}; });
  m.ShowSequence(0);
  EXPECT_TRUE(logs.contains("Interstitial is not ready yet."));
  EXPECT_EQ(mobile->stats.interstitialShows + videoShows(VideoAdsSdk::kDefaultPlacement), 0);
  EXPECT_EQ(m.kestro.interstitialFailedCounter, 0);
  frames(1);
  EXPECT_EQ(m.kestro.interstitialFailedCounter, 1);
  frames(4);
  EXPECT_EQ(m.kestro.interstitialFailedCounter, 5) << "one failure per frame";
  frames(100);
  EXPECT_EQ(m.kestro.interstitialFailedCounter, 21);
  EXPECT_EQ(mobile->stats.interstitialLoads, 21);
}

TEST_F(AdsTest, InterstitialShowsOncePerLoadAndReloadsAfterClosing) {
  mobile->interstitials.watchFrames = 10;
  AdManager& m = start([](AdManager& a) { a.adSequences = {sequence({I}, V)}; });
  ASSERT_TRUE(m.kestro.interstitial);
  EXPECT_EQ(m.kestro.interstitial->adUnitId(), adunits::kKestroInterstitialId);
  EXPECT_EQ(m.kestroInterstitialID, adunits::kKestroInterstitialId);
  EXPECT_TRUE(logs.contains("HandleInterstitialLoaded event received."));

  m.ShowSequence(0);
  EXPECT_EQ(mobile->stats.interstitialShows, 1);
  frames(1);
  EXPECT_TRUE(logs.contains("HandleInterstitialOpened event received"));

  // While it is on screen, a request falls over.
  logs.clear();
  EXPECT_EQ(request(), "V");
  EXPECT_TRUE(logs.contains("Interstitial already showed"));

  // Closed: the replacement starts loading at once and is slow to arrive.
  mobile->interstitials.lateFrames = 6;
  for (int guard = 0; m.kestro.interstitialShowed && guard < 30; ++guard) frames(1);
  ASSERT_FALSE(m.kestro.interstitialShowed);
  const auto& lines = logs.lines();
  auto at = [&](const char* text) {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k].text == text) return static_cast<int>(k);
    return -1;
  };
  EXPECT_GE(at("HandleInterstitialClosing event received"), 0);
  EXPECT_LT(at("HandleInterstitialClosing event received"), at("HandleInterstitialClosed event received"));
  EXPECT_EQ(mobile->stats.interstitialLoads, 2);
  EXPECT_EQ(mobile->stats.lastRequest.extra("color_bg"), "0C01LE");

  logs.clear();
  manager().ShowSequence(0);  // no frames in between: the replacement is still on its way
  EXPECT_TRUE(logs.contains("Interstitial is not ready yet."));
  EXPECT_EQ(videoShows(VideoAdsSdk::kDefaultPlacement), 2);
  frames(10);
  EXPECT_EQ(request(), "I");
  EXPECT_EQ(m.kestro.interstitialFailedCounter, 0);
}

}  // namespace
}  // namespace ads_testing
