// The simulated ad SDKs: when answers arrive, what they say, and what a destroyed ad hears.
#include "platform/ad_sdk/ad_sdk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

using namespace eng::ads;

// Members are public because the answer cases are plain functions that receive the test object and
// use its SDKs from outside.
class AdSdkTest : public EngineTest {
 public:
  std::shared_ptr<MobileAdsSdk> mobile = mobileAds(engine);
  std::shared_ptr<VideoAdsSdk> video = videoAds(engine);
  // An ad whose last reference is gone hears nothing more, so one made inside a case's call would
  // never answer unless it were held here. Pointers to void can hold every kind of ad.
  std::vector<std::shared_ptr<void>> keep;  // ads that must outlive the call that made them
};

// Runs a function from inside its object's per-frame hook.
class Caller : public Behaviour<Caller> {
 public:
  std::function<void()> onUpdate;
  void update() override {
    // Empties the hook before running it, so the function runs in one frame only and may set a new
    // hook while it runs.
    if (auto f = std::exchange(onUpdate, nullptr)) f();
  }
};

// One request and the delay of its answer. A right answer adds 1 to the count and a wrong one adds
// 100 where a case listens for it, so a final count of 1 means one correct answer.
struct AnswerCase {
  const char* name;
  // Frames that must pass in silence; the answer comes on the one after, so 0 means the first
  // frame and 3 means the fourth.
  int lateFrames;
  // Makes the call and counts the answer in `heard`.
  std::function<void(AdSdkTest&, int& heard)> call;
};

// Lets GoogleTest print a failing case by its name instead of by its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AdSdkAnswers : public AdSdkTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AdSdkAnswers, ArriveAtTheNextBoundaryNeverInsideTheCall) {
  const AnswerCase& c = GetParam();
  int heard = 0;
  c.call(*this, heard);
  EXPECT_EQ(heard, 0) << "answered inside the call";
  // Stops one frame before the answer is due. With no delay this runs no frame at all.
  frames(c.lateFrames);
  EXPECT_EQ(heard, 0) << "answered early";
  frames(1);
  EXPECT_EQ(heard, 1);
  // A few more frames, to catch an answer that is delivered a second time.
  frames(3);
  EXPECT_EQ(heard, 1) << "answered twice";
}

// Builds a case for an interstitial that either loads or fails, after a given number of extra
// frames.
AnswerCase interstitialLoad(const char* name, bool fill, int late) {
  // The values are captured by copy, because the returned function runs long after this one has
  // ended.
  return {name, late, [fill, late](AdSdkTest& t, int& heard) {
                        t.mobile->interstitials.fill = fill;
            t.mobile->interstitials.failMessage = "Network Error";
            t.mobile->interstitials.lateFrames = late;
            auto ad = t.mobile->createInterstitial("unit");
            // Both handlers are attached in every case, so a load that should fail is caught if it
            // succeeds, and the other way round.
            ad->OnAdLoaded.add([&heard, fill] { heard += fill ? 1 : 100; });
            ad->OnAdFailedToLoad.add([&heard, fill](const std::string& m) {
              heard += !fill && m == "Network Error" ? 1 : 100;
            });
            ad->loadAd(AdRequest());
            t.keep.push_back(ad);
          }};
}

// The last argument turns each case's name into part of its test name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AdSdk, AdSdkAnswers,
    ::testing::Values(
        interstitialLoad("InterstitialFilled", true, 0), interstitialLoad("InterstitialNoFill", false, 0),
        interstitialLoad("InterstitialLate", true, 3), interstitialLoad("InterstitialLateFailure", false, 2),
        AnswerCase{"BannerLoad", 0,
                   [](AdSdkTest& t, int& heard) {
                                          auto b = t.mobile->createBanner("unit", AdSize::Banner(), AdPosition::Top);
                     b->OnAdLoaded.add([&heard] { ++heard; });
                     b->loadAd(AdRequest());
                     t.keep.push_back(b);
                   }},
        AnswerCase{"RewardedVideoLateLoad", 2,
                   [](AdSdkTest& t, int& heard) {
                                          // Must agree with the 2 given to the case above, which
                                          // tells the test how long to expect silence.
                                          t.mobile->rewardedVideos.lateFrames = 2;
                     auto v = t.mobile->rewardBasedVideo();
                     v->OnAdLoaded.add([&heard] { ++heard; });
                     v->loadAd(AdRequest(), "unit");
                     v->loadAd(AdRequest(), "unit");  // a second load while loading is ignored
                   }},
        AnswerCase{"MobileInitialize", 0,
                   [](AdSdkTest& t, int& heard) {
                                          // Of two calls made together, only the first one's
                                          // callback may be heard; the second would push the count
                                          // past 100.
                                          t.mobile->initialize([&heard] { ++heard; });
                     t.mobile->initialize([&heard] { heard += 100; });
                   }},
        AnswerCase{"VideoShownWhileNotReady", 0,
                   [](AdSdkTest& t, int& heard) {
                                          // The video network was never initialised, so nothing
                                          // can be ready. The caller is still told, and with the
                                          // same delay as any other answer.
                                          t.video->show("", [&heard](ShowResult r) { heard += r == ShowResult::Failed ? 1 : 100; });
                   }}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(AdSdkTest, ACallInsideAFrameIsAnsweredAtThatFramesEnd) {
  auto ad = mobile->createInterstitial("unit");
  int heard = 0;
  bool heardInsideCall = false;
  ad->OnAdLoaded.add([&] { ++heard; });
  // Makes the request from within a frame's update instead of between frames, as game code does.
  auto& caller = engine.createObject("caller").addComponent<Caller>();
  caller.onUpdate = [&] {
    ad->loadAd(AdRequest());
    // Noted straight after the call, because by the time frames(1) returns the answer has already
    // come.
    heardInsideCall = heard != 0;
  };
  frames(1);
  EXPECT_FALSE(heardInsideCall);
  EXPECT_EQ(heard, 1);
}

TEST_F(AdSdkTest, AHandlerThatRetriesAFailedLoadRetriesOncePerFrame) {
  mobile->interstitials.fill = false;
  auto ad = mobile->createInterstitial("unit");
  int failures = 0;
  ad->OnAdFailedToLoad.add([&](const std::string&) {
    ++failures;
    ad->loadAd(AdRequest());  // would recurse forever if answered inside the call
  });
  ad->loadAd(AdRequest());
  EXPECT_EQ(failures, 0);
  frames(5);
  // One failure for each frame. The loads come to 6: the first one plus a retry from every
  // failure, the last of which is still waiting for its answer.
  EXPECT_EQ(failures, 5);
  EXPECT_EQ(mobile->stats.interstitialLoads, 6);
}

TEST_F(AdSdkTest, DeliveryGoesOnAtTimeScaleZero) {
  // Delivery goes by frames and not by scaled time, so ads still answer while the game is paused
  // or on a result screen.
  engine.setTimeScale(0);
  auto ad = mobile->createInterstitial("unit");
  bool loaded = false;
  ad->OnAdLoaded.add([&] { loaded = true; });
  ad->loadAd(AdRequest());
  frames(1);
  EXPECT_TRUE(loaded);
}

TEST_F(AdSdkTest, InterstitialShowsOncePerLoadThenOpensAndCloses) {
  // The showing opens on the first frame and closes three frames later, on the fourth. The checks
  // below therefore step 1, 2 and 1 frames.
  mobile->interstitials.watchFrames = 3;
  auto ad = mobile->createInterstitial("unit");
  std::vector<std::string> heard;
  ad->OnAdOpening.add([&] { heard.push_back("opening"); });
  ad->OnAdClosed.add([&] { heard.push_back("closed"); });

  ad->show();  // not loaded: nothing
  EXPECT_TRUE(logs.containsWarning("before it loaded"));
  ad->loadAd(AdRequest());
  EXPECT_FALSE(ad->isLoaded());
  frames(1);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  EXPECT_FALSE(ad->isLoaded()) << "one showing per load";
  ad->show();
  // Neither the show before loading nor the repeated one counts, as the single real showing used
  // up the load.
  EXPECT_EQ(mobile->stats.interstitialShows, 1);
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"opening"}));
  frames(2);
  EXPECT_EQ(heard.size(), 1u) << "closed before the player dismissed it";
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdSdkTest, DestroyedOrReleasedAdsHearNothingMore) {
  int heard = 0;
  auto destroyed = mobile->createInterstitial("a");
  destroyed->OnAdLoaded.add([&] { ++heard; });
  destroyed->loadAd(AdRequest());
  // Destroyed while its answer is still on the way, which must then be dropped.
  destroyed->destroy();

  auto released = mobile->createBanner("b", AdSize::Banner(), AdPosition::Bottom);
  released->OnAdLoaded.add([&] { ++heard; });
  released->loadAd(AdRequest());
  // Lets go of the only reference instead of calling destroy(). The pending answer must neither
  // keep the banner alive nor reach its handler.
  released.reset();
  frames(2);
  EXPECT_EQ(heard, 0);
  destroyed->loadAd(AdRequest());
  EXPECT_TRUE(logs.containsWarning("destroyed interstitial"));

  // A handler that destroys its own ad stops the handlers after it.
  auto ad = mobile->createInterstitial("c");
  // Runs while the ad is going through its handlers, so the handler added next must be skipped
  // even though delivery has begun.
  ad->OnAdLoaded.add([&] { ad->destroy(); });
  ad->OnAdLoaded.add([&] { ++heard; });
  ad->loadAd(AdRequest());
  frames(1);
  EXPECT_EQ(heard, 0);
}

TEST_F(AdSdkTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    VideoOutcome outcome;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {VideoOutcome::Finished, {"loaded", "opening", "rewarded", "closed"}},
      {VideoOutcome::Skipped, {"loaded", "opening", "closed"}},
      {VideoOutcome::Failed, {"loaded", "opening", "closed"}},
  };
  // The same object is returned on every call, so handlers attached once serve all three cases and
  // the list of heard events must be cleared between them.
  auto v = mobile->rewardBasedVideo();
  EXPECT_EQ(v, mobile->rewardBasedVideo()) << "one per process";
  std::vector<std::string> heard;
  v->OnAdLoaded.add([&] { heard.push_back("loaded"); });
  v->OnAdOpening.add([&] { heard.push_back("opening"); });
  v->OnAdRewarded.add([&](const Reward&) { heard.push_back("rewarded"); });
  // The returned number is the handle needed to remove this handler at the end.
  const int closed = v->OnAdClosed.add([&] { heard.push_back("closed"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    heard.clear();
    // Set before the load, so it is in place when the video is shown.
    mobile->rewardedVideos.outcome = c.outcome;
    v->loadAd(AdRequest(), "unit");
    frames(1);
    ASSERT_TRUE(v->isLoaded());
    v->show();
    EXPECT_FALSE(v->isLoaded());
    // Long enough for the whole showing, from opening to closing. The reward comes before the
    // close and only for a finished video.
    frames(3);
    EXPECT_EQ(heard, c.expected);
  }
  v->OnAdClosed.remove(closed);
  EXPECT_EQ(v->OnAdClosed.size(), 0u);
}

TEST_F(AdSdkTest, VideoNetworkFillsPlacementsAfterInitialising) {
  std::vector<ShowResult> results;
  auto record = [&](ShowResult r) { results.push_back(r); };

  EXPECT_FALSE(video->isReady());
  video->initialize("game");
  EXPECT_TRUE(video->isInitialized());
  EXPECT_EQ(video->stats.gameId, "game");
  EXPECT_FALSE(video->isReady()) << "ready inside the call";
  // Placements fill at the next frame, following the same rule as every other answer.
  frames(1);
  EXPECT_TRUE(video->isReady());
  EXPECT_TRUE(video->isReady(VideoAdsSdk::kDefaultPlacement));
  EXPECT_TRUE(video->isReady(VideoAdsSdk::kRewardedPlacement));
  EXPECT_FALSE(video->isReady("unknown"));

  const struct {
    VideoOutcome outcome;
    ShowResult result;
  } outcomes[] = {{VideoOutcome::Finished, ShowResult::Finished},
                  {VideoOutcome::Skipped, ShowResult::Skipped},
                  {VideoOutcome::Failed, ShowResult::Failed}};
  for (const auto& o : outcomes) {
    results.clear();
    // Decides how the next showing on this placement ends; the other placement is not affected.
    video->placement(VideoAdsSdk::kRewardedPlacement).outcome = o.outcome;
    ASSERT_TRUE(video->isReady(VideoAdsSdk::kRewardedPlacement));
    video->show(VideoAdsSdk::kRewardedPlacement, record);
    EXPECT_FALSE(video->isReady(VideoAdsSdk::kRewardedPlacement));
    // A showing takes three frames here: the video still plays after the first, the result comes
    // on the second and a new ad fills the placement on the third. Without that third frame the
    // next pass would find nothing ready.
    frames(1);
    EXPECT_TRUE(results.empty()) << "the video is still playing";
    frames(1);
    EXPECT_EQ(results, std::vector<ShowResult>{o.result});
    frames(1);  // the next ad arrives
  }
  EXPECT_EQ(video->stats.showsByPlacement[VideoAdsSdk::kRewardedPlacement], 3);

  // No fill: never ready until the network has ads again.
  video->placement(VideoAdsSdk::kDefaultPlacement).fill = false;
  // Uses up the ad that was already there, since turning off the fill does not take it away. The
  // empty callback means that nobody wants the result.
  video->show("", {});
  frames(4);
  EXPECT_FALSE(video->isReady());
  // Once ads are back the placement fills by itself, with no second initialize().
  video->placement(VideoAdsSdk::kDefaultPlacement).fill = true;
  frames(2);
  EXPECT_TRUE(video->isReady());
}

TEST_F(AdSdkTest, UnsupportedVideoNetworkNeverStarts) {
  // Must be set before initialize(), which then logs a warning and leaves the network not started.
  video->supported = false;
  video->initialize("game");
  frames(2);
  EXPECT_FALSE(video->isInitialized());
  EXPECT_FALSE(video->isReady());
  EXPECT_TRUE(logs.containsWarning("not supported"));
}

TEST_F(AdSdkTest, BannersShowOnceLoadedAndCanBeHiddenAndTapped) {
  auto b = mobile->createBanner("unit", AdSize::Leaderboard(), AdPosition::BottomLeft);
  EXPECT_EQ(b->size(), AdSize::Leaderboard());
  EXPECT_EQ(b->position(), AdPosition::BottomLeft);
  std::vector<std::string> heard;
  b->OnAdOpening.add([&] { heard.push_back("opening"); });
  b->OnAdClosed.add([&] { heard.push_back("closed"); });

  b->loadAd(AdRequest::Builder().addExtra("color_bg", "0C01LE").addExtra("k", "v").build());
  // The request is recorded during the call, so it can be read before any frame has run.
  EXPECT_EQ(mobile->stats.lastRequest.extra("color_bg"), "0C01LE");
  EXPECT_EQ(mobile->stats.lastRequest.extras().size(), 2u);
  EXPECT_EQ(mobile->stats.lastAdUnitId, "unit");
  EXPECT_FALSE(b->isVisible());
  frames(1);
  // A loaded banner appears without a call to show(), which is needed only after hide().
  EXPECT_TRUE(b->isVisible());
  b->hide();
  EXPECT_FALSE(b->isVisible());
  mobile->tapBanner(*b);  // hidden banners cannot be tapped
  b->show();
  EXPECT_TRUE(b->isVisible());
  mobile->tapBanner(*b);
  frames(2);
  // Exactly one pair of events, from the second tap; the tap on the hidden banner must have left
  // no trace.
  EXPECT_EQ(heard, (std::vector<std::string>{"opening", "closed"}));
  b->destroy();
  EXPECT_FALSE(b->isVisible());
  // A destroyed banner cannot be brought back by showing it.
  b->show();
  EXPECT_FALSE(b->isVisible());
}

// A second load on an ad that is already loaded, with the network now empty: what each kind
// keeps. The count is taken either way.
TEST_F(AdSdkTest, ASecondLoadOnALoadedAdFollowsItsKind) {
  // Describes one kind of ad through functions and pointers, so the same steps can run on three
  // types with different interfaces.
  struct Kind {
    const char* name;
    std::function<void()> load;
    std::function<bool()> loaded;
    AdUnitBehaviour* unit;
    // A pointer and not a copy, because the count is read after the loads have been made.
    const int* loads;
    int failuresHeard;  // after the second load
    bool loadedAfter;
  };
  // Shared by all three failure handlers, so it is cleared at the start of each pass.
  int failures = 0;
  auto banner = mobile->createBanner("unit", AdSize::Banner(), AdPosition::Top);
  auto interstitial = mobile->createInterstitial("unit");
  auto video = mobile->rewardBasedVideo();
  banner->OnAdFailedToLoad.add([&](const std::string&) { ++failures; });
  interstitial->OnAdFailedToLoad.add([&](const std::string&) { ++failures; });
  video->OnAdFailedToLoad.add([&](const std::string&) { ++failures; });
  const Kind kinds[] = {
      // A banner that fails to refresh keeps the ad it shows.
      {"banner", [&] { banner->loadAd(AdRequest()); }, [&] { return banner->isLoaded(); }, &mobile->banners,
       &mobile->stats.bannerLoads, 1, true},
      // An interstitial that fails to reload has nothing to show.
      {"interstitial", [&] { interstitial->loadAd(AdRequest()); }, [&] { return interstitial->isLoaded(); },
       &mobile->interstitials, &mobile->stats.interstitialLoads, 1, false},
      // The rewarded video waiting to be shown is kept: the load is not even tried.
      {"rewarded video", [&] { video->loadAd(AdRequest(), "unit"); }, [&] { return video->isLoaded(); },
       &mobile->rewardedVideos, &mobile->stats.rewardedLoads, 0, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    failures = 0;
    k.unit->fill = true;
    k.load();
    frames(1);
    ASSERT_TRUE(k.loaded());
    // The network runs dry only after the first load has succeeded, so the second is the only one
    // that can fail.
    k.unit->fill = false;
    k.load();
    // One frame more than an answer needs, so that a repeated failure would be counted too.
    frames(2);
    EXPECT_EQ(failures, k.failuresHeard);
    EXPECT_EQ(k.loaded(), k.loadedAfter);
    // Both calls are counted for every kind, even the rewarded video's second one, which is turned
    // away while an ad is waiting.
    EXPECT_EQ(*k.loads, 2);
  }
}

}  // namespace
}  // namespace eng::testing
