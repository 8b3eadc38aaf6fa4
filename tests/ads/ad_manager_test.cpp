// The one ad manager of the process: later copies remove themselves, the instance outlives
// scene loads, and it owns the banners.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ad_config.h"
#include "ads/big_banner_ad.h"
#include "tests/ads/ads_fixture.h"

namespace ads_testing {
namespace {

using eng::ads::AdPosition;
using eng::ads::AdSize;

// One place where a second manager can turn up. A null result from add means that no object has to
// survive the copy's removal.
struct CopyCase {
  const char* name;
  // Adds a second manager next to the instance `first`; returns an object that must live on.
  std::function<eng::GameObject*(eng::Engine&, AdManager& first)> add;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class SecondManager : public AdsTest, public ::testing::WithParamInterface<CopyCase> {};

// The first manager is already running when the copy arrives, so a change in the load count or a
// second reward listener can only come from the copy.
TEST_P(SecondManager, RemovesItselfAndLeavesTheInstanceAlone) {
  AdManager& first = start([](AdManager& a) { a.configureDefaultSequences(); });
  const int loads = mobile->stats.rewardedLoads;
  eng::GameObject* keeps = GetParam().add(engine, first);
  // Gives the copy time to start and remove itself before the scene is searched.
  frames(2);
  EXPECT_EQ(AdManager::Instance.get(), &first);
  EXPECT_FALSE(first.destroyed());
  std::vector<AdManager*> all;
  engine.findComponents(all);
  EXPECT_EQ(all, std::vector<AdManager*>{&first});
  if (keeps) {
    EXPECT_FALSE(keeps->destroyed());
  }
  EXPECT_EQ(mobile->stats.rewardedLoads, loads) << "the copy started nothing";
  EXPECT_EQ(mobile->rewardBasedVideo()->OnAdRewarded.size(), 1u) << "and listens to nothing";
  // The default sequence skips its first request and then shows the interstitial. Getting both
  // results in that order shows that the copy did not use up or reset the instance's place.
  EXPECT_EQ(request(), "-");
  EXPECT_EQ(request(), "I") << "the instance still serves";
}

INSTANTIATE_TEST_SUITE_P(
    Places, SecondManager,
    ::testing::Values(
        CopyCase{"OwnObject",
                 [](eng::Engine& e, AdManager&) {
                   e.createObject("AdManager").addComponent<AdManager>();
                   return static_cast<eng::GameObject*>(nullptr);
                 }},
        CopyCase{"CopyOfTheInstancesObject",
                 [](eng::Engine& e, AdManager& first) {
                   // The clone brings a manager along with the object, already carrying the
                   // instance's settings.
                   e.instantiate(first.gameObject());
                   return static_cast<eng::GameObject*>(nullptr);
                 }},
        CopyCase{"InstancesObject",
                 [](eng::Engine&, AdManager& first) {
                   // Both managers share one object here, so the copy may remove only its
                   // component: destroying the object would take the instance with it.
                   first.gameObject().addComponent<AdManager>();
                   return &first.gameObject();
                 }},
        CopyCase{"InstancesParent",
                 [](eng::Engine& e, AdManager& first) {
                   auto& parent = e.createObject("Managers");
                   // The copy sits on the instance's parent, where destroying the object would
                   // destroy the instance as its child.
                   first.transform().setParent(&parent.transform());
                   parent.addComponent<AdManager>();
                   return &parent;
                 }}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// The walk runs across two scene loads as skip, interstitial, video. A manager that started afresh
// in either scene would skip again and break that order.
TEST_F(AdsTest, TheInstanceSurvivesSceneLoadsWithItsPlaceInTheSequence) {
  AdManager& first = start([](AdManager& a) { a.configureDefaultSequences(); });
  // The next scene carries a manager of its own, as every front-end scene might.
  engine.registerScene("MainMenu", [](eng::Engine& e) {
    e.createObject("AdManager").addComponent<AdManager>().configureDefaultSequences();
  });
  // This scene has no manager, so the instance has to come through the load by itself.
  engine.registerScene("Empty", [](eng::Engine& e) { e.createObject("Nothing"); });

  EXPECT_EQ(request(), "-");  // the skipped first request
  engine.loadScene("MainMenu");
  frames(2);
  EXPECT_EQ(AdManager::Instance.get(), &first);
  // Finding the first object under the shared name shows that the scene's own manager object is
  // gone too.
  EXPECT_EQ(engine.find("AdManager"), &first.gameObject());
  EXPECT_EQ(request(), "I") << "the first request was not skipped twice";
  engine.loadScene("Empty");
  frames(2);
  EXPECT_EQ(AdManager::Instance.get(), &first);
  EXPECT_EQ(request(), "V");
}

TEST_F(AdsTest, ConfigurableBannerFollowsItsBigBannerObject) {
  AdManager& m = start([](AdManager& a) {
    a.kestroBanner = true;
    a.kestroBannerSize = BannerSize::Leaderboard;
    a.kestroBannerPosition = AdPosition::TopRight;
  });
  ASSERT_TRUE(m.kestro.bannerView) << "requested by initialize";
  const auto& banner = *m.kestro.bannerView;
  EXPECT_EQ(banner.adUnitId(), adunits::kKestroBannerId);
  EXPECT_EQ(banner.size(), AdSize::Leaderboard());
  EXPECT_EQ(banner.position(), AdPosition::TopRight);
  EXPECT_TRUE(logs.contains("HandleAdLoaded event received."));

  auto& big = engine.createObject("BigBanner");
  // Made inactive before the component is added, so the first step of the loop below is its first
  // activation.
  big.setActive(false);
  big.addComponent<BigBannerAd>();
  m.HideBanner();  // as the splash screen does
  EXPECT_FALSE(banner.isVisible());
  struct Step {
    bool active;
    bool visible;
  };
  // The last step repeats the first to show that a hidden banner can come back.
  for (const Step& s : {Step{true, true}, Step{false, false}, Step{true, true}}) {
    big.setActive(s.active);
    frames(1);
    EXPECT_EQ(banner.isVisible(), s.visible) << "active " << s.active;
  }
  // Three changes of state still cost one load, so the banner is shown and hidden without a new
  // request.
  EXPECT_EQ(mobile->stats.bannerLoads, 1) << "requested once";
}

// The big banner object is active here, yet with the banner left unconfigured its activation must
// not request one.
TEST_F(AdsTest, NoConfigurableBannerUnlessConfigured) {
  AdManager& m = start();
  auto& big = engine.createObject("BigBanner");
  big.addComponent<BigBannerAd>();
  frames(1);
  EXPECT_FALSE(m.kestro.bannerView);
  EXPECT_EQ(mobile->stats.bannerLoads, 0);
}

TEST_F(AdsTest, TopBannerReplacesThePreviousOneAndHides) {
  // The configurable banner is switched on as well, so that the end of the test can tell the two
  // hide calls apart.
  AdManager& m = start([](AdManager& a) { a.kestroBanner = true; });
  m.RequestBanner();
  ASSERT_TRUE(m.NativeBanner);
  EXPECT_EQ(m.NativeBanner->adUnitId(), adunits::kKestroTopBannerId);
  EXPECT_EQ(m.NativeBanner->size(), AdSize::Banner());
  EXPECT_EQ(m.NativeBanner->position(), AdPosition::Top);
  // The banner stays hidden at the request and appears only after a frame has run.
  EXPECT_FALSE(m.NativeBanner->isVisible());
  frames(1);
  EXPECT_TRUE(m.NativeBanner->isVisible());

  // Holding a shared reference keeps the old banner alive after the manager replaces it, so its
  // destroyed state can still be read.
  const std::shared_ptr<eng::ads::BannerView> old = m.NativeBanner.shared();
  EXPECT_TRUE(m.call("RequestBanner"));
  EXPECT_NE(m.NativeBanner.get(), old.get());
  EXPECT_TRUE(old->isDestroyed());
  frames(1);
  EXPECT_TRUE(m.NativeBanner->isVisible());
  // Each hide call reaches one banner: the top banner stays visible here until its own call below.
  m.HideBanner();  // the configurable banner only
  EXPECT_TRUE(m.NativeBanner->isVisible());
  EXPECT_FALSE(m.kestro.bannerView->isVisible());
  m.HideNativeBanner();
  EXPECT_FALSE(m.NativeBanner->isVisible());
}

}  // namespace
}  // namespace ads_testing
