// The ad sequence: the cyclic walk, skip-first, fail-over, and requests that do not fit.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ads/ads_fixture.h"

namespace ads_testing {
namespace {

// Short names that match the letters in the expected strings, where a dash stands for a request
// that showed nothing.
constexpr AdNetwork I = AdNetwork::KESTROINTERSTITIAL;
constexpr AdNetwork V = AdNetwork::TOLVOADS;

// One sequence and the results of walking it: shown has one mark per request, and countAfter is
// the position the sequence must be left at. An empty networks function leaves the default fill.
struct WalkCase {
  const char* name;
  AdSequence seq;
  std::function<void(MobileAdsSdk&, VideoAdsSdk&)> networks;  // fill set-up before the start
  int requests;
  const char* shown;
  int countAfter;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

void interstitialNoFill(MobileAdsSdk& m, VideoAdsSdk&) { m.interstitials.fill = false; }
// Turns off both the interstitial and the default video placement, so fail-over has nothing to
// show either.
void nothingFills(MobileAdsSdk& m, VideoAdsSdk& v) {
  m.interstitials.fill = false;
  v.placement(VideoAdsSdk::kDefaultPlacement).fill = false;
}
void videoNoFill(MobileAdsSdk&, VideoAdsSdk& v) { v.placement(VideoAdsSdk::kDefaultPlacement).fill = false; }

class AdSequenceWalk : public AdsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(AdSequenceWalk, ShowsOneNetworkPerRequestInTurn) {
  const WalkCase& c = GetParam();
  if (c.networks) c.networks(*mobile, *video);
  // Only one sequence is installed, which is why the position is read from index 0 afterwards.
  AdManager& m = start([&](AdManager& a) { a.adSequences = {c.seq}; });
  EXPECT_EQ(requests(c.requests), c.shown);
  EXPECT_EQ(m.adSequences[0].Count(), c.countAfter);
  EXPECT_EQ(m.currentSeqNum, 0);
}

// A skipped request does not move the position, but a request that finds no ad does. In the first
// case five requests make four moves over two entries, ending at 0; the second makes three and
// ends at 1. Fail-over is for a served network without an ad: an unserved entry uses up its turn
// and shows nothing even with a fail-over set, and a fail-over equal to the chosen network is no
// help.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdSequenceWalk,
    ::testing::Values(
        WalkCase{"GameDefaultSkipsTheFirstThenAlternates", AdManager::defaultSequence(), {}, 5, "- I V I V", 0},
        WalkCase{"GameDefaultFallsOverToTheVideoAd", AdManager::defaultSequence(), interstitialNoFill, 4,
                 "- V V V", 1},
        WalkCase{"WithoutSkipFirstTheFirstRequestShows", sequence({I, V}), {}, 4, "I V I V", 0},
        WalkCase{"NoFillFallsOverOnce", sequence({I}, V), interstitialNoFill, 3, "V V V", 0},
        WalkCase{"NothingToShowStillAdvances", sequence({I, V}), nothingFills, 3, "- - -", 1},
        WalkCase{"FailOverEqualToTheChosenNetworkShowsNothing", sequence({V, I}, V), videoNoFill, 2, "- I", 0},
        WalkCase{"NetworksNotServedCountAsShown", sequence({AdNetwork::CHARTBOOST, I}, V), {}, 4, "- I - I", 0},
        WalkCase{"EmptyFailOverIsNoNetwork", sequence({AdNetwork::EMPTY}, V), {}, 2, "- -", 0},
        WalkCase{"RewardedVideosOfBothNetworks",
                 sequence({AdNetwork::KESTROREWARDEDVIDEO, AdNetwork::TOLVOADSREWARDEDVIDEO}), {}, 3, "R Z R", 1},
        WalkCase{"SkipFirstSkipsOnlyTheFirstRequest", sequence({V, I}, AdNetwork::EMPTY, true), {}, 3, "- V I", 0}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The requests are interleaved, so a position shared between the sequences would give a different
// order. currentSeqNum follows the index last asked for.
TEST_F(AdsTest, EachSequenceKeepsItsOwnPlace) {
  start([](AdManager& a) {
    a.adSequences = {sequence({I, V}), sequence({V, I})};
  });
  EXPECT_EQ(request(0), "I");
  EXPECT_EQ(request(1), "V");
  EXPECT_EQ(manager().currentSeqNum, 1);
  EXPECT_EQ(request(0), "V");
  EXPECT_EQ(request(1), "I");
}

TEST_F(AdsTest, RequestsThatDoNotFitAreIgnored) {
  struct Case {
    const char* name;
    int index;
    AdSequence seq;
    const char* shown;
    bool warned;
  };
  // A bad index or an empty sequence is refused with a warning, while a bad position is silently
  // wrapped. With two entries, 7 wraps to 1, and so does -3, although the C++ remainder of -3 by 2
  // is -1; both therefore show the second entry.
  const Case cases[] = {
      {"index equal to the number of sequences", 1, sequence({I}), "-", true},
      {"negative index", -1, sequence({I}), "-", true},
      {"lowest index", INT_MIN, sequence({I}), "-", true},
      {"sequence without networks", 0, sequence({}, V), "-", true},
      {"position past the end wraps", 0, [] { auto s = sequence({I, V}); s.count = 7; return s; }(), "V", false},
      {"negative position wraps", 0, [] { auto s = sequence({I, V}); s.count = -3; return s; }(), "V", false},
  };
  AdManager& m = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.adSequences = {c.seq};
    m.currentSeqNum = 0;
    // Cleared for each case, so a warning from the case before cannot count for this one.
    logs.clear();
    EXPECT_EQ(request(c.index), c.shown);
    EXPECT_EQ(logs.containsWarning("ads: "), c.warned);
    // A refused index must not be stored as the current sequence.
    EXPECT_EQ(m.currentSeqNum, 0);
    const AdSequence& s = m.adSequences[0];
    // An empty sequence has no valid position, so the range is checked only where entries exist.
    if (!s.adSequence.empty()) {
      EXPECT_GE(s.count, 0);
      EXPECT_LT(s.count, static_cast<int>(s.adSequence.size()));
    }
  }
}

// Goes through the call by name with the index as its argument, and checks the network's own show
// counter.
TEST_F(AdsTest, SequencesCanBeAskedForByName) {
  start([](AdManager& a) { a.adSequences = {sequence({I})}; });
  EXPECT_TRUE(manager().call("ShowSequence", 0));
  EXPECT_EQ(mobile->stats.interstitialShows, 1);
}

TEST_F(AdsTest, GameDefaultIsSequenceZero) {
  AdManager& m = start([](AdManager& a) { a.configureDefaultSequences(); });
  ASSERT_EQ(m.adSequences.size(), 1u);
  const AdSequence& s = m.adSequences[0];
  EXPECT_EQ(s.adSequence, (std::vector<AdNetwork>{I, V}));
  EXPECT_EQ(s.failOver, V);
  EXPECT_TRUE(s.skipFirst);
  // Still set because no request has been made yet; the first one is the one to be skipped.
  EXPECT_TRUE(s.isFirst);
  EXPECT_EQ(s.count, 0);
}

}  // namespace
}  // namespace ads_testing
