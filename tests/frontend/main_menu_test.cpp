// The splash, the main menu's first-run marker, its pop-ups and links, the rating, the team
// members' switches, the carousel and the sky switcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "build_config.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/carousel.h"
#include "frontend/device_links.h"
#include "frontend/rate_us.h"
#include "frontend/sky_switcher.h"
#include "frontend/splash_screen.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"
#include "tests/frontend/front_end_fixture.h"

namespace front_end_testing {
namespace {

// Opens the menu scenes, clicks named buttons and compares labels, stored keys and what the
// in-memory device recorded, while the link tests compare plain strings without an engine. The
// carousel and the sky switcher are assembled from bare objects so that their number of items can
// vary. Keys and device records last through a test, which is why visits build on each other and
// opened addresses are checked in click order. Click effects are mostly read at once; scene
// changes and easing need frames first.
bool hasEvent(const eng::Engine& e, const char* name) {
  // Only an event with Start status counts. The cast drops const just to reach the accessor; the
  // loop changes nothing.
  for (const auto& ev : const_cast<eng::Engine&>(e).analytics().events())
    if (ev.name == name && ev.status == eng::ProgressionStatus::Start) return true;
  return false;
}

TEST_F(FrontEndTest, TheSplashShowsTheVersionStartsAnalyticsAndTheTopBanner) {
  open(scenes::Splash);
  EXPECT_EQ(text("Game_Version"), std::string("V") + eng::Device::version());
  EXPECT_EQ(splashscreen::versionLabel("1.2"), "V1.2");
  EXPECT_TRUE(engine.analytics().initialized());
  EXPECT_TRUE(hasEvent(engine, "Splash_Screen"));
  ASSERT_NE(AdManager::Instance.get(), nullptr);
  EXPECT_TRUE(AdManager::Instance->NativeBanner);
  EXPECT_EQ(SoundManager::instance->BgSound->volume, 0.0f);
}

// ("GiveVal", "IsForFirstTime"): (0, 0) before, (1, 1) on the first visit, (1, 0) on every
// later one; only the first visit's play button goes to the intro.
TEST_F(FrontEndTest, TheFirstRunMarkerLastsOneVisit) {
  const struct {
    int giveVal, firstTime;
    const char* play;
  } visits[] = {{1, 1, scenes::CutScene}, {1, 0, scenes::LevelSelection}, {1, 0, scenes::LevelSelection}};
  for (const auto& v : visits) {
    // Opened without keys on purpose: each visit must find what the one before stored, so the
    // second sees GiveVal at 1 and drops the first-run mark.
    open(scenes::MainMenu);
    EXPECT_EQ(key(keys::GiveVal), v.giveVal);
    EXPECT_EQ(key(keys::IsForFirstTime), v.firstTime);
    EXPECT_EQ(SoundManager::instance->BgSound->volume, 1.0f) << "the menu's music";
    click("PlayGame");
    frames(1);
    EXPECT_EQ(engine.sceneName(), v.play);
  }
  EXPECT_EQ(engine.device().vibrationCount(), 3);
  EXPECT_TRUE(hasEvent(engine, "Main Menu"));
}

TEST_F(FrontEndTest, TheCoinCounterFollowsTheBalance) {
  open(scenes::MainMenu, {{keys::GameCurrency, 1250}});
  EXPECT_EQ(text("InGameCurreny"), "1250");
  // Written straight to the store with no call to the menu, so the label must pick it up by the
  // next frame.
  engine.settings().setInt(keys::GameCurrency, 40);
  frames(1);
  EXPECT_EQ(text("InGameCurreny"), "40");
}

TEST_F(FrontEndTest, PopUpsOpenAndCloseAndTheSettingsHideTheCharacter) {
  open(scenes::MainMenu, {{keys::GiveVal, 1}});
  ASSERT_TRUE(active("chARACHTER"));
  click("showsettingpopup");
  EXPECT_TRUE(active("settingpopup"));
  EXPECT_FALSE(active("chARACHTER"));
  click("ClosePopUp");
  EXPECT_FALSE(active("settingpopup"));
  EXPECT_TRUE(active("chARACHTER"));

  click("OnExit");
  EXPECT_TRUE(active("ExitopopUp"));
  click("exitNo");
  EXPECT_FALSE(active("ExitopopUp"));
  EXPECT_FALSE(engine.device().quitRequested());
  click("OnExit");
  click("exitYes");
  // The device only records the request, so the test runs on after it.
  EXPECT_TRUE(engine.device().quitRequested());
}

// The settings pop-up's look bars: they open on the stored values, their middle is the default,
// and a moved bar is stored and applied to the mouse at once.
TEST_F(FrontEndTest, TheSettingsBarsStoreAndApplyTheLookSensitivities) {
  open(scenes::MainMenu, {{keys::GiveVal, 1}, {keys::MouseSensitivity, 280}});
  click("showsettingpopup");
  ASSERT_TRUE(active("MouseSensitivity"));
  ASSERT_TRUE(active("TouchSensitivity"));
  auto* mouse = engine.find("MouseSensitivity")->getComponent<eng::Scrollbar>();
  auto* touch = engine.find("TouchSensitivity")->getComponent<eng::Scrollbar>();
  EXPECT_NEAR(mouse->value, 1, 1e-4) << "four times the default: the bar's end";
  EXPECT_NEAR(touch->value, 0.5f, 1e-4) << "nothing stored: the default, in the middle";

  mouse->setValue(0.5f);
  EXPECT_EQ(engine.settings().getInt(keys::MouseSensitivity), look::kDefaultMouse);
  // No frame runs after the bar moves, so the input module must hold the new scale, 0.0175,
  // already.
  EXPECT_NEAR(engine.input().mouseScale(), 0.07f / 4, 1e-6);
  // The bar runs from a quarter to four times the default. A quarter of 70 is 17.5, stored as 18;
  // integer division gives 17, hence the added 1.
  mouse->setValue(0);
  EXPECT_EQ(engine.settings().getInt(keys::MouseSensitivity), look::kDefaultMouse / 4 + 1) << "17.5 rounded";
  touch->setValue(1);
  EXPECT_EQ(engine.settings().getInt(keys::TouchSensitivity), look::kDefaultTouch * 4);
}

// The rating pop-up, by the star pressed (a zero-based index).
TEST_F(FrontEndTest, StarsLightUpToThePressedOneAndChooseThePath) {
  struct Case {
    int star;
    int lit;
    bool good;
  };
  // The lit count is the index plus one, kept within 0 and 5: -1 lights none and 9 lights five.
  // The good path starts at index 3, the fourth star.
  const Case cases[] = {{-1, 0, false}, {0, 1, false}, {2, 3, false}, {3, 4, true}, {4, 5, true}, {9, 5, true}};
  open(scenes::MainMenu, {{keys::GiveVal, 1}});
  click("OnExit");
  RateUsScript& rate = *engine.findComponent<RateUsScript>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.star);
    rate.ShowStars(c.star);
    int lit = 0;
    for (const auto& s : rate.GoldenStars) lit += s->activeSelf();
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(active("GoodText"), c.good);
    EXPECT_EQ(active("BadText"), !c.good);
    EXPECT_EQ(active("GoodRatingButton"), c.good);
    EXPECT_EQ(active("BadRatingButtons"), !c.good);
  }
  // The buttons stay shut until a star says which way to go.
  click("ShowStars (1)");
  // A low star offers Yes, which opens the feedback mail; the high star after it offers Rateus,
  // which opens the store page, so the addresses are recorded in that order.
  click("Yes");
  click("ShowStars (4)");
  click("Rateus");
  const auto& urls = engine.device().openedUrls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], links::feedbackMail(eng::Device::productName()));
  EXPECT_EQ(urls[1], links::storePage());
}

TEST(DeviceLinks, AddressesComeFromTheBuildSettings) {
  EXPECT_EQ(links::storePage(), std::string(eng::build::kStoreUrl) + "details?id=" + eng::build::kApplicationId);
  EXPECT_EQ(links::privacyPage(), eng::build::kPrivacyUrl);
  EXPECT_EQ(links::feedbackMail("Breachline"),
            std::string("mailto:") + eng::build::kSupportEmail + "?subject=Breachline&body=");
  // The last name carries a space, & and ?, to show that an escaped subject still gives an address
  // the device will open.
  for (const std::string& url : {links::storePage(), links::privacyPage(), links::feedbackMail("A & B?")})
    EXPECT_TRUE(eng::Device::isOpenableUrl(url)) << url;
}

// The product name goes into the subject escaped, so that it cannot end the subject or add
// fields of its own, and a space reads as a space.
TEST(DeviceLinks, TheFeedbackSubjectIsEscaped) {
  // Characters outside ASCII are escaped byte by byte in UTF-8: é is the two bytes C3 A9 and
  // becomes %C3%A9. A plus sign becomes %2B, as some readers take a bare one for a space.
  const struct {
    const char* name;
    const char* subject;
  } cases[] = {
      {"Breachline Ops", "Breachline%20Ops"},
      {"A&B", "A%26B"},
      {"Why?", "Why%3F"},
      {"No #1", "No%20%231"},
      {"C++ Strike", "C%2B%2B%20Strike"},
      {"Opération Ω", "Op%C3%A9ration%20%CE%A9"},
      {"x&body=spam&cc=a@b", "x%26body%3Dspam%26cc%3Da%40b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RateUsScript::MyEscapeURL(c.name), c.subject);
    EXPECT_EQ(links::feedbackMail(c.name),
              std::string("mailto:") + eng::build::kSupportEmail + "?subject=" + c.subject + "&body=");
  }
}

TEST_F(FrontEndTest, TheMenuOpensTheStorePageAndTheTeamScreenThePrivacyPolicy) {
  open(scenes::MainMenu, {{keys::GiveVal, 1}});
  click("RateOurGames");
  open(scenes::CharacterSelect);
  click("ShowPrivacypolicy");
  // The device's list spans both scenes, so the menu's address comes first and the team screen's
  // second.
  const auto& urls = engine.device().openedUrls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], links::storePage());
  EXPECT_EQ(urls[1], links::privacyPage());
}

TEST_F(FrontEndTest, TheTeamScreenSwitchesCharactersAndSound) {
  open(scenes::CharacterSelect, {{keys::GameCurrency, 77}});
  EXPECT_EQ(text("CoinsText"), "77");
  click("SelectChar2");
  EXPECT_TRUE(active("Chacater2"));
  EXPECT_TRUE(active("CharStats2"));
  EXPECT_FALSE(active("Character1"));
  EXPECT_FALSE(active("CharStats1"));
  click("SelectChar1");
  EXPECT_TRUE(active("Character1"));
  EXPECT_FALSE(active("Chacater2"));

  auto& audio = engine.ensureModule<eng::AudioSystem>();
  // The listener's volume, the manager's flag and the marker shown must change together on each
  // click.
  click("SoundOFFF");
  EXPECT_EQ(static_cast<float>(audio.listenerVolume), 0.0f);
  EXPECT_FALSE(GameManager::Instance().IsSoundPlaying);
  EXPECT_TRUE(active("SoundOff"));
  click("SoundOnn");
  EXPECT_EQ(static_cast<float>(audio.listenerVolume), 1.0f);
  EXPECT_TRUE(GameManager::Instance().IsSoundPlaying);
  EXPECT_TRUE(active("SoundOn"));
  EXPECT_FALSE(active("SoundOff"));
}

// --- the carousel ------------------------------------------------------------------------------

class Carousel : public eng::testing::GameTest {
 protected:
  // An empty scene to load between cases, which clears the objects of the last carousel.
  Carousel() { engine.registerScene("Empty", [](eng::Engine&) {}); }
  // A carousel of n items with their images, over a scroll bar.
  swipe& build(int n) {
    eng::GameObject& bar = engine.createObject("Bar");
    scrollbar = &bar.addComponent<eng::Scrollbar>();
    eng::GameObject& images = engine.createObject("Images");
    eng::GameObject& content = engine.createObject("Content");
    auto& c = content.addComponent<swipe>();
    c.colors = {eng::Color(0.5f, 0.5f, 0.5f, 1), eng::Color(1, 1, 0, 1)};
    c.scrollbar = &bar;
    c.imageContent = &images;
    for (int i = 0; i < n; ++i) {
      eng::GameObject& item = engine.createObject("Item " + std::to_string(i), &content);
      // The click calls WhichBtnClicked on the content object and passes the item itself, so the
      // handler can tell which was pressed.
      item.addComponent<eng::Button>().onClick.push_back({&content, "WhichBtnClicked", eng::Value(&item)});
      engine.createObject("Image " + std::to_string(i), &images).addComponent<eng::Image>();
    }
    return c;
  }
  eng::Image& image(int i) { return *engine.find("Image " + std::to_string(i))->getComponent<eng::Image>(); }
  eng::Scrollbar* scrollbar = nullptr;
};

// Let go between items, the bar eases onto the nearest one, which grows and lights up.
TEST_F(Carousel, EasesOntoTheNearestItemOnceLetGo) {
  struct Case {
    int items;
    float released;  // where the finger let go
    float settles;   // where the bar comes to rest
    int selected;    // -1: none
  };
  // Items rest at i / (n - 1): five stand at 0, 0.25, 0.5, 0.75 and 1. A release at 0.6 is below
  // 0.625, the midpoint between items 2 and 3, so it settles on 0.5; 0.9 is above 0.875 and goes
  // to 1.
  const Case cases[] = {
      {1, 0.7f, 0.0f, 0},  // one item owns the whole bar
      {2, 0.3f, 0.0f, 0},   {2, 0.8f, 1.0f, 1},
      {2, 0.5f, 0.5f, -1},  // exactly between the two: neither
      {5, 0.3f, 0.25f, 1},  {5, 0.9f, 1.0f, 4}, {5, 0.6f, 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, let go at " + std::to_string(c.released));
    engine.loadSceneNow("Empty");
    swipe& carousel = build(c.items);
    // While the pointer is held scroll_pos follows the bar without easing; letting go below starts
    // the pull to an item.
    engine.input().setPointerHeld(true);
    scrollbar->setValue(c.released);
    frames(2);
    EXPECT_FLOAT_EQ(carousel.scroll_pos, c.released);
    engine.input().setPointerHeld(false);
    frames(120);
    EXPECT_NEAR(scrollbar->value, c.settles, 1e-3f);
    EXPECT_EQ(carousel.itemAt(carousel.scroll_pos), c.selected);
    for (int i = 0; i < c.items; ++i) {
      // The chosen item is at full scale and the others at 0.8; with -1 no index matches, so all
      // must be small and unlit.
      const float grown = engine.find("Item " + std::to_string(i))->transform().localScale().x;
      EXPECT_NEAR(grown, i == c.selected ? 1.0f : 0.8f, 1e-3f) << i;
      EXPECT_EQ(image(i).color == carousel.colors[1], i == c.selected) << i;
    }
  }
}

TEST_F(Carousel, ClickingAnItemEasesOntoIt) {
  swipe& carousel = build(5);
  frames(1);
  // The pointer is taken before the click because the item ends up named "." and could not be
  // found by its old name.
  eng::GameObject* item = engine.find("Item 3");
  ASSERT_TRUE(item->getComponent<eng::Button>()->click());
  EXPECT_EQ(carousel.btnNumber, 3);
  EXPECT_TRUE(carousel.runIt);
  frames(120);
  // Item 3 of five rests at 3 / 4; runIt is on while the bar travels there and off after arrival.
  EXPECT_NEAR(scrollbar->value, 0.75f, 1e-3f);
  EXPECT_FALSE(carousel.runIt);
  EXPECT_EQ(item->name(), ".");
  // Something that is not one of its items is no click of the carousel's.
  eng::GameObject& stranger = engine.createObject("Stranger");
  carousel.WhichBtnClicked(&stranger);
  carousel.WhichBtnClicked(nullptr);
  EXPECT_EQ(carousel.btnNumber, 3);
}

TEST_F(Carousel, AnEmptyCarouselDoesNothing) {
  swipe& carousel = build(0);
  // There is no position to ease to, so the frames must pass without reading an element of pos.
  frames(3);
  EXPECT_TRUE(carousel.pos.empty());
}

// --- the sky switcher --------------------------------------------------------------------------

TEST_F(FrontEndTest, TheSkySwitcherDrawsAmongTheSkiesThereAre) {
  eng::GameObject& o = engine.createObject("Sky");
  auto& sky = o.addComponent<skyboxController>();
  sky.skyboxx();  // no skies: nothing happens
  EXPECT_EQ(eng::RenderSettings::of(engine).skybox, nullptr);
  // kSkies caps the draw: entries at or past it must never come up, and a list shorter than it
  // must be drawn only from what it holds.
  for (int count : {3, 7}) {
    sky.skybox.clear();
    for (int i = 0; i < count; ++i) sky.skybox.push_back(eng::Material::create("Sky " + std::to_string(i)));
    std::vector<int> seen(static_cast<std::size_t>(count), 0);
    // Enough draws that a miss cannot be put down to luck: with seven equally likely skies, a
    // given one stays out of 400 draws with a chance below 1 in 10^26.
    for (int k = 0; k < 400; ++k) {
      sky.skyboxx();
      for (int i = 0; i < count; ++i) seen[static_cast<std::size_t>(i)] += eng::RenderSettings::of(engine).skybox == sky.skybox[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)] > 0, i < skyboxController::kSkies) << i;
  }
}

}  // namespace
}  // namespace front_end_testing
