// The splash, the main menu with its pop-ups, the team members and the mode selection.
#include <memory>
#include <string>

#include "content/front_end.h"
#include "content/kit.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "frontend/carousel.h"
#include "frontend/character_select.h"
#include "frontend/main_menu.h"
#include "frontend/operation_names.h"
#include "frontend/rate_us.h"
#include "frontend/settings_popup.h"
#include "frontend/sky_switcher.h"
#include "frontend/splash_screen.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace front_end {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

GameObject& canvas(SceneMaker& m, const char* name) {
  GameObject& c = m.make(name);
  c.addComponent<eng::Canvas>();
  c.addComponent<eng::RectTransform>();
  return c;
}

void setText(SceneMaker& m, const char* name, const char* text) {
  if (auto* t = m.get<eng::Text>(name)) t->text = text;
}

// A camera looking at the menu's 3D backdrop.
void backdropCamera(SceneMaker& m, eng::Vec3 at) {
  GameObject& cam = m.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  cam.transform().setPosition(at);
}

// A stand-in 3D character: a capsule of the given colour.
GameObject& figure(SceneMaker& m, const char* name, eng::Vec3 at, eng::Color colour, bool active = true) {
  GameObject& o = m.make(name, nullptr, active);
  o.transform().setPosition(at);
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = eng::MeshKind::Capsule;
  r.size = {0.6f, 1.8f, 0.6f};
  r.setSharedMaterial(eng::Material::create(std::string(name) + " Material", colour));
  return o;
}

// --- splash ------------------------------------------------------------------------------------

constexpr const char* kSplash = "splashscreen";
constexpr Widget kSplashWidgets[] = {
    {"Logo", nullptr, WidgetKind::Picture, true},
    {"Title", nullptr, WidgetKind::Label, true},
    {"Game_Version", nullptr, WidgetKind::Label, true},
};

// --- main menu ---------------------------------------------------------------------------------

constexpr const char* kMenu = "mainmenuscreen";
constexpr const char* kRating = "RateUs";
constexpr const char* kSky = "skyboxController";
constexpr Widget kMenuWidgets[] = {
    {"Title", nullptr, WidgetKind::Label, true},
    {"InGameCurreny", nullptr, WidgetKind::Label, true},
    {"PlayGame", nullptr, WidgetKind::Button, true, kMenu, ops::PlayGame},
    {"PlayDeathmatch", nullptr, WidgetKind::Button, true, kMenu, ops::PlayDeathmatch},
    {"GunSelection", nullptr, WidgetKind::Button, true, kMenu, ops::GunSelection},
    {"GunStore", nullptr, WidgetKind::Button, true, kMenu, ops::GunStore},
    {"ShowStore", nullptr, WidgetKind::Button, true, kMenu, ops::ShowStore},
    {"ShowGifts", nullptr, WidgetKind::Button, true, kMenu, ops::ShowGifts},
    {"ShowTeamMembers", nullptr, WidgetKind::Button, true, kMenu, ops::ShowTeamMembers},
    {"RateOurGames", nullptr, WidgetKind::Button, true, kMenu, ops::RateOurGames},
    {"showsettingpopup", nullptr, WidgetKind::Button, true, kMenu, ops::showsettingpopup},
    {"OnExit", nullptr, WidgetKind::Button, true, kMenu, ops::OnExit},
    {"QuitGame", nullptr, WidgetKind::Button, true, kMenu, ops::QuitGame},
    {"WatchVideoAd", nullptr, WidgetKind::Button, true, kMenu, ops::WatchVideoAd},
    {"OurMoregames", nullptr, WidgetKind::Button, true, kMenu, ops::OurMoregames},
    {"skyboxx", nullptr, WidgetKind::Button, true, kSky, ops::skyboxx},

    // Leaving: rate the game first, or just go.
    {"ExitopopUp", nullptr, WidgetKind::Group, false},
    {"ExitQuestion", "ExitopopUp", WidgetKind::Label, true},
    {"exitYes", "ExitopopUp", WidgetKind::Button, true, kMenu, ops::exitYes},
    {"exitNo", "ExitopopUp", WidgetKind::Button, true, kMenu, ops::exitNo},
    {kRating, "ExitopopUp", WidgetKind::Group, true},
    {"RatingQuestion", kRating, WidgetKind::Label, true},
    {"GoldenStars 0", kRating, WidgetKind::Picture, false},
    {"GoldenStars 1", kRating, WidgetKind::Picture, false},
    {"GoldenStars 2", kRating, WidgetKind::Picture, false},
    {"GoldenStars 3", kRating, WidgetKind::Picture, false},
    {"GoldenStars 4", kRating, WidgetKind::Picture, false},
    {"GoodText", kRating, WidgetKind::Label, false},
    {"BadText", kRating, WidgetKind::Label, false},
    {"GoodRatingButton", kRating, WidgetKind::Group, false},
    {"Rateus", "GoodRatingButton", WidgetKind::Button, true, kRating, ops::RateUs},
    {"BadRatingButtons", kRating, WidgetKind::Group, false},
    {"Yes", "BadRatingButtons", WidgetKind::Button, true, kRating, ops::SendEmail},
};

constexpr kit::Wire<mainmenuscreen> kMenuWiring[] = {
    kit::field<&mainmenuscreen::settingpopup>("settingpopup"),
    kit::field<&mainmenuscreen::InGameCurreny>("InGameCurreny"),
    kit::field<&mainmenuscreen::ExitopopUp>("ExitopopUp"),
};

constexpr kit::Wire<RateUsScript> kRatingWiring[] = {
    kit::field<&RateUsScript::GoldenStars>("GoldenStars 0"), kit::field<&RateUsScript::GoldenStars>("GoldenStars 1"),
    kit::field<&RateUsScript::GoldenStars>("GoldenStars 2"), kit::field<&RateUsScript::GoldenStars>("GoldenStars 3"),
    kit::field<&RateUsScript::GoldenStars>("GoldenStars 4"), kit::field<&RateUsScript::GoodText>("GoodText"),
    kit::field<&RateUsScript::BadText>("BadText"),
    kit::field<&RateUsScript::GoodRatingButton>("GoodRatingButton"),
    kit::field<&RateUsScript::BadRatingButtons>("BadRatingButtons"),
    kit::field<&RateUsScript::Yes>("Yes"),
    kit::field<&RateUsScript::Rateus>("Rateus"),
};

// Five skies for the sky switcher, dawn to night.
void buildSkies(SceneMaker& m) {
  auto& sky = m.make(kSky).addComponent<skyboxController>();
  const struct {
    const char* name;
    eng::Color colour;
  } skies[] = {
      {"Sky Dawn", {0.95f, 0.62f, 0.45f, 1}},     {"Sky Noon", {0.45f, 0.7f, 0.95f, 1}},
      {"Sky Overcast", {0.6f, 0.63f, 0.66f, 1}}, {"Sky Dusk", {0.55f, 0.35f, 0.55f, 1}},
      {"Sky Night", {0.05f, 0.07f, 0.15f, 1}},
  };
  for (const auto& s : skies) sky.skybox.push_back(eng::Material::create(s.name, s.colour));
  eng::RenderSettings::of(m.engine()).skybox = sky.skybox[1];
}

// --- team members ------------------------------------------------------------------------------

constexpr const char* kTeam = "CharacterSelect";
constexpr Widget kTeamWidgets[] = {
    {"CoinsText", nullptr, WidgetKind::Label, true},
    {"CharStats1", nullptr, WidgetKind::Label, true},
    {"CharStats2", nullptr, WidgetKind::Label, false},
    {"SelectChar1", nullptr, WidgetKind::Button, true, kTeam, ops::SelectChar1},
    {"SelectChar2", nullptr, WidgetKind::Button, true, kTeam, ops::SelectChar2},
    {"MainMenu", nullptr, WidgetKind::Button, true, kTeam, ops::MainMenu},
    {"ShowPrivacypolicy", nullptr, WidgetKind::Button, true, kTeam, ops::ShowPrivacypolicy},
    {"SoundOn", nullptr, WidgetKind::Picture, true},
    {"SoundOFFF", "SoundOn", WidgetKind::Button, true, kTeam, ops::SoundOFFF},
    {"SoundOff", nullptr, WidgetKind::Picture, false},
    {"SoundOnn", "SoundOff", WidgetKind::Button, true, kTeam, ops::SoundOnn},
};

constexpr kit::Wire<CharacterSelect> kTeamWiring[] = {
    kit::field<&CharacterSelect::Character1>("Character1"), kit::field<&CharacterSelect::Chacater2>("Chacater2"),
    kit::field<&CharacterSelect::CharStats1>("CharStats1"), kit::field<&CharacterSelect::CharStats2>("CharStats2"),
    kit::field<&CharacterSelect::CoinsText>("CoinsText"),   kit::field<&CharacterSelect::SoundOn>("SoundOn"),
    kit::field<&CharacterSelect::SoundOff>("SoundOff"),
};

// --- mode selection ----------------------------------------------------------------------------

constexpr const char* kModes = "ModeSelection";
constexpr Widget kModeWidgets[] = {
    {"MainMenu", nullptr, WidgetKind::Button, true, kModes, ops::MainMenu},
    {"GunSelcetion", nullptr, WidgetKind::Button, true, kModes, ops::GunSelcetion},
    {"Scroll View", nullptr, WidgetKind::Group, true},
    {"scrollbar", "Scroll View", WidgetKind::Group, true},
    {"Content", "Scroll View", WidgetKind::Group, true},
    {"imageContent", "Scroll View", WidgetKind::Group, true},
};
// The carousel's cards: the ways to play.
constexpr const char* kModeCards[] = {"Assault", "Battle Royale", "Team Deathmatch"};

}  // namespace

void buildSplash(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kSplash);
  kit::buildWidgets(m, canvas(m, "Splash UI"), kSplashWidgets);
  setText(m, "Title", "BREACHLINE");
  auto& splash = screenObj.addComponent<splashscreen>();
  splash.Game_Version = m.get<eng::Text>("Game_Version");
}

void buildMainMenu(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kMenu);
  backdropCamera(m, {0, 1.5f, -4});
  figure(m, "chARACHTER", {0.8f, 0.9f, 0}, {0.25f, 0.35f, 0.25f, 1});
  buildSkies(m);
  GameObject& ui = canvas(m, "Main Menu UI");
  // The settings pop-up first: the table's rows after it may not reuse its names.
  settingsPopup(m, "settingpopup", ui).getComponent<settingspopupscript>()->chARACHTER = m.ref("chARACHTER");
  // The rating group is made by the table; its component goes on before the buttons bind.
  kit::buildWidgets(m, ui, kMenuWidgets);
  setText(m, "Title", "BREACHLINE");
  setText(m, "ExitQuestion", "Leaving already? Rate the game before you go.");
  setText(m, "RatingQuestion", "How do you like it so far?");
  setText(m, "GoodText", "Thanks, soldier! Tell the store.");
  setText(m, "BadText", "Tell us what to fix.");
  for (const char* locked : {"Rateus", "Yes"})
    if (auto* b = m.get<eng::Button>(locked)) b->interactable = false;

  GameObject* rating = m.find(kRating);
  if (rating) {
    auto& rate = rating->addComponent<RateUsScript>();
    kit::wire(m, rate, kRatingWiring, "rating pop-up");
    for (int i = 0; i < 5; ++i)
      argumentButton(m, i == 0 ? "ShowStars" : "ShowStars (" + std::to_string(i) + ")", *rating, *rating, ops::ShowStars, i);
  }
  auto& menu = screenObj.addComponent<mainmenuscreen>();
  kit::wire(m, menu, kMenuWiring, "main menu");
}

void buildCharacterSelect(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kTeam);
  backdropCamera(m, {0, 1.5f, -4});
  figure(m, "Character1", {0, 0.9f, 0}, {0.3f, 0.4f, 0.3f, 1});
  figure(m, "Chacater2", {0, 0.9f, 0}, {0.4f, 0.32f, 0.25f, 1}, false);
  kit::buildWidgets(m, canvas(m, "Team UI"), kTeamWidgets);
  setText(m, "CharStats1", "Ranger Vos\nAssault specialist\nHealth 100  Speed 7  Accuracy 82");
  setText(m, "CharStats2", "Sergeant Okafor\nDemolitions\nHealth 120  Speed 6  Accuracy 74");
  auto& team = screenObj.addComponent<CharacterSelect>();
  kit::wire(m, team, kTeamWiring, "team members");
}

void buildModeSelection(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kModes);
  screenObj.addComponent<ModeSelection>();
  kit::buildWidgets(m, canvas(m, "Modes UI"), kModeWidgets);
  GameObject* content = m.find("Content");
  GameObject* images = m.find("imageContent");
  GameObject* bar = m.find("scrollbar");
  if (!content || !images || !bar) return;
  bar->addComponent<eng::Scrollbar>();
  auto& carousel = content->addComponent<swipe>();
  carousel.colors = {{0.55f, 0.55f, 0.55f, 1}, {1, 0.85f, 0.3f, 1}};
  carousel.scrollbar = bar;
  carousel.imageContent = images;
  for (const char* card : kModeCards) {
    GameObject& item = m.make(card, content);
    item.addComponent<eng::RectTransform>();
    item.addComponent<eng::Image>();
    item.addComponent<eng::Button>().onClick.push_back({content, ops::WhichBtnClicked, eng::Value(&item)});
    GameObject& picture = m.make(std::string(card) + " Image", images);
    picture.addComponent<eng::RectTransform>();
    picture.addComponent<eng::Image>();
  }
}

}  // namespace front_end
