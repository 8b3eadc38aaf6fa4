// The splash, the main menu with its pop-ups, the team members and the mode selection.
#include <memory>
#include <string>

#include "content/agent_templates.h"
#include "content/front_end.h"
#include "content/kit.h"
#include "content/weapon_models.h"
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
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui.h"

namespace front_end {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Caption;
using kit::pinned;
using kit::spanning;
using kit::Widget;
using kit::WidgetKind;
using eng::TextAnchor;

// Makes the root that the widget tables hang from: a row with a null parent goes directly under
// this object.
GameObject& canvas(SceneMaker& m, const char* name) {
  GameObject& c = m.make(name);
  c.addComponent<eng::Canvas>();
  c.addComponent<eng::RectTransform>();
  return c;
}

// A name that is not found is skipped without a message, so a misspelt one shows only as an empty
// label.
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

// A soldier of the player's side standing at `feet`, turned to the camera, in a uniform of the
// given colour and with a rifle.
GameObject& figure(SceneMaker& m, const char* name, eng::Vec3 feet, eng::Color colour, bool active = true) {
  GameObject& o = m.make(name, nullptr, active);
  // A half turn would face the camera squarely; the 20 degrees beyond it show the figure slightly
  // from the side.
  o.transform().setPositionAndRotation(feet, eng::Quat::euler(0, 200, 0));
  auto& f = o.addComponent<eng::Figure>();
  f.colors = agent_templates::figureColors(true);
  // The uniform has to be set after the whole colour set is assigned, or the side's default would
  // overwrite it.
  f.colors.uniform = colour;
  weapon_models::holdIn(f, weapon_models::Shape::Rifle);
  return o;
}

// Buttons drawn as dark slate panels with light words, so that each reads as something to press.
void menuLooks(SceneMaker& m) {
  // Goes through the buttons alive in the engine at this moment, so it has to run after the widget
  // tables are built. Buttons made later, such as the rating stars, keep the look they are given.
  for (eng::Component* c : m.engine().liveComponents(eng::TypeInfo::of<eng::Button>())) {
    auto* image = c->gameObject().getComponent<eng::Image>();
    // Opaque white is taken to mean that no colour was chosen. A button that already has a colour,
    // like those of the settings pop-up, is left as it is, and one meant to be plain white would
    // be recoloured.
    if (image && image->color.r == 1 && image->color.g == 1 && image->color.b == 1 && image->color.a == 1)
      image->color = kit::kButtonColour;
  }
}

// --- splash ------------------------------------------------------------------------------------

constexpr const char* kSplash = "splashscreen";
constexpr Widget kSplashWidgets[] = {
    {"Logo", nullptr, WidgetKind::Picture, true},
    {"Title", nullptr, WidgetKind::Label, true},
    {"Game_Version", nullptr, WidgetKind::Label, true},
};

// Every screen is laid out on a 1280 x 720 reference canvas held sideways; the canvas scales
// with the window's area, so its width runs from about 1100 units (4:3) to 1470 (21:9) and its
// height from 830 to 630. Widgets pin to the corner or edge they belong to, 24 units or more
// inside it, and nothing a finger presses is under 64 units on a side.
constexpr kit::Placement kSplashLayout[] = {
    pinned("Logo", kit::kCentre, {0, 80}, {180, 180}),
    pinned("Title", kit::kCentre, {0, -70}, {900, 100}),
    pinned("Game_Version", kit::kBottomRight, {-130, 36}, {220, 40}),
};
// A null text marks words that come from elsewhere: buildSplash hands the version label to the
// splash script.
constexpr Caption kSplashCaptions[] = {
    {"Title", "BREACHLINE", 80},
    {"Game_Version", nullptr, 20, TextAnchor::MiddleRight},
};

// --- main menu ---------------------------------------------------------------------------------

constexpr const char* kMenu = "mainmenuscreen";
// Used both as the name of the rating group and as the target of the buttons inside it, so
// RateUsScript has to sit on that very object.
constexpr const char* kRating = "RateUs";
constexpr const char* kSky = "skyboxController";
// Parents stand above their children: "ExitopopUp" before the rating group, and that group before
// its stars and buttons. The fourth column is the active flag at the start. The stars, both
// answers and both answer buttons begin hidden, as does the whole exit pop-up around them.
constexpr Widget kMenuWidgets[] = {
    {"Title", nullptr, WidgetKind::Label, true},
    {"Logo", nullptr, WidgetKind::Picture, true},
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

// The title top centre, the coin balance top right, the ways to play in a column on the left,
// the lesser choices in a block bottom right (clear of the figure), the exit pop-up centred.
constexpr float kColumnX = 200, kSmallW = 160, kSmallH = 64;
// The column on the left steps by 92 with buttons 80 high, leaving 12 between them. The block on
// the right steps by 170 and 74 with buttons of 160 x 64, leaving 10 each way. The good and the
// bad answer share one place, and so do their buttons, so only one pair should be active at a
// time.
constexpr kit::Placement kMenuLayout[] = {
    pinned("Title", kit::kTop, {0, -60}, {700, 84}),
    pinned("Logo", kit::kTop, {-250, -60}, {88, 88}),
    pinned("InGameCurreny", kit::kTopRight, {-150, -48}, {250, 56}),
    pinned("PlayGame", kit::kLeft, {kColumnX, 170}, {330, 80}),
    pinned("PlayDeathmatch", kit::kLeft, {kColumnX, 78}, {330, 80}),
    pinned("ShowStore", kit::kLeft, {kColumnX, -14}, {330, 80}),
    pinned("GunStore", kit::kLeft, {kColumnX, -106}, {330, 80}),
    pinned("GunSelection", kit::kLeft, {kColumnX, -198}, {330, 80}),
    pinned("ShowGifts", kit::kBottomRight, {-110, 228}, {kSmallW, kSmallH}),
    pinned("ShowTeamMembers", kit::kBottomRight, {-280, 228}, {kSmallW, kSmallH}),
    pinned("WatchVideoAd", kit::kBottomRight, {-450, 228}, {kSmallW, kSmallH}),
    pinned("RateOurGames", kit::kBottomRight, {-110, 154}, {kSmallW, kSmallH}),
    pinned("OurMoregames", kit::kBottomRight, {-280, 154}, {kSmallW, kSmallH}),
    pinned("skyboxx", kit::kBottomRight, {-450, 154}, {kSmallW, kSmallH}),
    pinned("showsettingpopup", kit::kBottomRight, {-110, 80}, {kSmallW, kSmallH}),
    pinned("OnExit", kit::kBottomRight, {-280, 80}, {kSmallW, kSmallH}),
    pinned("QuitGame", kit::kBottomRight, {-450, 80}, {kSmallW, kSmallH}),
    // The exit pop-up covers the whole screen (dimming it) and holds its panel in the middle.
    spanning("ExitopopUp"),
    pinned("ExitQuestion", kit::kCentre, {0, 150}, {640, 80}),
    pinned(kRating, kit::kCentre, {0, -10}, {640, 220}),
    pinned("RatingQuestion", kit::kTop, {0, -30}, {600, 44}),
    pinned("GoldenStars 0", kit::kTop, {-200, -100}, {72, 72}),
    pinned("GoldenStars 1", kit::kTop, {-100, -100}, {72, 72}),
    pinned("GoldenStars 2", kit::kTop, {0, -100}, {72, 72}),
    pinned("GoldenStars 3", kit::kTop, {100, -100}, {72, 72}),
    pinned("GoldenStars 4", kit::kTop, {200, -100}, {72, 72}),
    pinned("GoodText", kit::kBottom, {-90, 40}, {400, 56}),
    pinned("BadText", kit::kBottom, {-90, 40}, {400, 56}),
    pinned("GoodRatingButton", kit::kBottomRight, {-100, 40}, {180, 64}),
    spanning("Rateus"),
    pinned("BadRatingButtons", kit::kBottomRight, {-100, 40}, {180, 64}),
    spanning("Yes"),
    pinned("exitYes", kit::kCentre, {-130, -190}, {220, 72}),
    pinned("exitNo", kit::kCentre, {130, -190}, {220, 72}),
};
// Rows without words are the questions and answers written by setText in buildMainMenu, and the
// coin balance, whose label is wired to the menu script.
constexpr Caption kMenuCaptions[] = {
    {"Title", "BREACHLINE", 64},
    {"InGameCurreny", nullptr, 30, TextAnchor::MiddleRight},
    {"PlayGame", "PLAY", 36},
    {"PlayDeathmatch", "TEAM DEATHMATCH", 28},
    {"ShowStore", "STORE", 30},
    {"GunStore", "WEAPONS", 30},
    {"GunSelection", "LOADOUT", 30},
    {"ShowGifts", "GIFTS", 22},
    {"ShowTeamMembers", "TEAM", 22},
    {"WatchVideoAd", "FREE COINS", 20},
    {"RateOurGames", "RATE US", 22},
    {"OurMoregames", "MORE GAMES", 20},
    {"skyboxx", "CHANGE SKY", 20},
    {"showsettingpopup", "SETTINGS", 22},
    {"OnExit", "EXIT", 22},
    {"QuitGame", "QUIT", 22},
    {"ExitQuestion", nullptr, 28},
    {"RatingQuestion", nullptr, 26},
    {"GoodText", nullptr, 22},
    {"BadText", nullptr, 22},
    {"Rateus", "RATE", 26},
    {"Yes", "SEND", 26},
    {"exitYes", "LEAVE", 28},
    {"exitNo", "STAY", 28},
};

// "settingpopup" is not a row of the widget table: settingsPopup makes it, and it must exist under
// this name before the wiring runs.
constexpr kit::Wire<mainmenuscreen> kMenuWiring[] = {
    kit::field<&mainmenuscreen::settingpopup>("settingpopup"),
    kit::field<&mainmenuscreen::InGameCurreny>("InGameCurreny"),
    kit::field<&mainmenuscreen::ExitopopUp>("ExitopopUp"),
};

// Five rows fill the one field GoldenStars. They are kept in number order to agree with the star
// buttons, which pass 0 to 4.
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
  // This object must exist before the menu's widgets are built, because the "skyboxx" button names
  // it as its target.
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
  // Index 1 is "Sky Noon", the sky the menu opens with. Putting another sky in front of it in the
  // list would change that.
  eng::RenderSettings::of(m.engine()).skybox = sky.skybox[1];
}

// --- team members ------------------------------------------------------------------------------

constexpr const char* kTeam = "CharacterSelect";
// The second member's stats start hidden, to match the second figure, which is also made inactive.
// Each sound button is a child of its picture, so switching from one picture to the other switches
// the button too.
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

// The two stats labels share one place, as do the two sound pictures, because just one of each
// pair is active at the start. The sound buttons span their pictures, which makes the whole
// picture the area to press.
constexpr kit::Placement kTeamLayout[] = {
    pinned("CoinsText", kit::kTopRight, {-150, -48}, {250, 56}),
    pinned("CharStats1", kit::kLeft, {230, 40}, {400, 200}),
    pinned("CharStats2", kit::kLeft, {230, 40}, {400, 200}),
    pinned("SelectChar1", kit::kBottom, {-130, 70}, {220, 72}),
    pinned("SelectChar2", kit::kBottom, {130, 70}, {220, 72}),
    pinned("MainMenu", kit::kTopLeft, {110, -48}, {170, 64}),
    pinned("ShowPrivacypolicy", kit::kBottomLeft, {130, 56}, {210, 64}),
    pinned("SoundOn", kit::kBottomRight, {-130, 56}, {210, 64}),
    spanning("SoundOFFF"),
    pinned("SoundOff", kit::kBottomRight, {-130, 56}, {210, 64}),
    spanning("SoundOnn"),
};
// The sound captions name the present state and not the action: "SOUND: ON" is on the button that
// calls SoundOFFF.
constexpr Caption kTeamCaptions[] = {
    {"CoinsText", nullptr, 30, TextAnchor::MiddleRight},
    {"CharStats1", nullptr, 26, TextAnchor::MiddleLeft},
    {"CharStats2", nullptr, 26, TextAnchor::MiddleLeft},
    {"SelectChar1", "RANGER VOS", 24},
    {"SelectChar2", "SGT OKAFOR", 24},
    {"MainMenu", "BACK", 26},
    {"ShowPrivacypolicy", "PRIVACY", 24},
    {"SoundOFFF", "SOUND: ON", 24},
    {"SoundOnn", "SOUND: OFF", 24},
};

// Character1 and Chacater2 are figures standing in the scene, the rest are widgets, but all are
// found by name alike. The odd spelling is used for both the field and the object, so change both
// or neither.
constexpr kit::Wire<CharacterSelect> kTeamWiring[] = {
    kit::field<&CharacterSelect::Character1>("Character1"), kit::field<&CharacterSelect::Chacater2>("Chacater2"),
    kit::field<&CharacterSelect::CharStats1>("CharStats1"), kit::field<&CharacterSelect::CharStats2>("CharStats2"),
    kit::field<&CharacterSelect::CoinsText>("CoinsText"),   kit::field<&CharacterSelect::SoundOn>("SoundOn"),
    kit::field<&CharacterSelect::SoundOff>("SoundOff"),
};

// --- mode selection ----------------------------------------------------------------------------

constexpr const char* kModes = "ModeSelection";
// The three parts of the scroll view are plain groups here. buildModeSelection finds them by name
// afterwards and adds the scroll bar, the carousel and the cards.
constexpr Widget kModeWidgets[] = {
    {"MainMenu", nullptr, WidgetKind::Button, true, kModes, ops::MainMenu},
    {"GunSelcetion", nullptr, WidgetKind::Button, true, kModes, ops::GunSelcetion},
    {"Scroll View", nullptr, WidgetKind::Group, true},
    {"scrollbar", "Scroll View", WidgetKind::Group, true},
    {"Content", "Scroll View", WidgetKind::Group, true},
    {"imageContent", "Scroll View", WidgetKind::Group, true},
};
// "Content" and "imageContent" have the same box, so equal x values put a card and its strip in
// one line.
constexpr kit::Placement kModeLayout[] = {
    pinned("MainMenu", kit::kTopLeft, {110, -48}, {170, 64}),
    pinned("GunSelcetion", kit::kBottomRight, {-140, 56}, {230, 64}),
    pinned("Scroll View", kit::kCentre, {0, 10}, {1000, 400}),
    pinned("Content", kit::kCentre, {0, 30}, {1000, 300}),
    pinned("scrollbar", kit::kBottom, {0, 36}, {600, 64}),
    pinned("imageContent", kit::kCentre, {0, 30}, {1000, 300}),
};
// The cards are missing here because buildModeSelection makes them and sets their words itself.
constexpr Caption kModeCaptions[] = {
    {"MainMenu", "BACK", 26},
    {"GunSelcetion", "WEAPONS", 26},
};

// The carousel's cards: the ways to play.
constexpr const char* kModeCards[] = {"Assault", "Battle Royale", "Team Deathmatch"};

}  // namespace

void buildSplash(eng::Engine& engine) {
  SceneMaker m(engine);
  // This object is made before its widgets, but the script goes on only at the end, when the
  // version label it needs exists.
  GameObject& screenObj = m.make(kSplash);
  kit::buildWidgets(m, canvas(m, "Splash UI"), kSplashWidgets);
  kit::placeWidgets(m, kSplashLayout);
  kit::captionWidgets(m, kSplashCaptions);
  if (auto* logo = m.get<eng::Image>("Logo")) {
    logo->color = {0.75f, 0.55f, 0.15f, 1};
    logo->sprite = eng::sprites::kLogo;
  }
  auto& splash = screenObj.addComponent<splashscreen>();
  splash.Game_Version = m.get<eng::Text>("Game_Version");
}

void buildMainMenu(eng::Engine& engine) {
  SceneMaker m(engine);
  // Made first because most menu buttons name it as their target. Its mainmenuscreen component
  // comes last, once the pop-ups and labels in its wiring table are there to be found.
  GameObject& screenObj = m.make(kMenu);
  backdropCamera(m, {0, 1.5f, -4});
  // Between the main column and the block of lesser choices, clear of both.
  figure(m, "chARACHTER", {-0.45f, 0, 0}, {0.25f, 0.35f, 0.25f, 1});
  buildSkies(m);
  GameObject& ui = canvas(m, "Main Menu UI");
  // The settings pop-up first: the table's rows after it may not reuse its names.
  settingsPopup(m, "settingpopup", ui).getComponent<settingspopupscript>()->chARACHTER = m.ref("chARACHTER");
  // The rating group is made by the table; its component goes on before the buttons bind.
  kit::buildWidgets(m, ui, kMenuWidgets);
  setText(m, "ExitQuestion", "Leaving already? Rate the game before you go.");
  setText(m, "RatingQuestion", "How do you like it so far?");
  setText(m, "GoodText", "Thanks, soldier! Tell the store.");
  setText(m, "BadText", "Tell us what to fix.");
  // Made first for its names, drawn last: over the menu it pops up on.
  if (GameObject* popup = m.find("settingpopup")) popup->transform().setAsLastSibling();
  kit::placeWidgets(m, kMenuLayout);
  kit::captionWidgets(m, kMenuCaptions);
  kit::captionBeside(m, "InGameCurreny", "COINS");
  if (auto* logo = m.get<eng::Image>("Logo")) {
    logo->color = {0.75f, 0.55f, 0.15f, 1};
    logo->sprite = eng::sprites::kLogo;
  }
  // Runs before the rating stars are made below, so it does not touch them.
  menuLooks(m);
  // The exit pop-up is a bare group until now. This image, black at 0.8 alpha over the whole
  // screen, is what dims the menu behind it.
  if (GameObject* dim = m.find("ExitopopUp")) dim->addComponent<eng::Image>().color = {0, 0, 0, 0.8f};
  if (GameObject* panel = m.find(kRating)) panel->addComponent<eng::Image>().color = {0.15f, 0.17f, 0.2f, 0.95f};
  // Both answer buttons start locked. The rating script gets a reference to each through its
  // wiring table.
  for (const char* locked : {"Rateus", "Yes"})
    if (auto* b = m.get<eng::Button>(locked)) b->interactable = false;

  GameObject* rating = m.find(kRating);
  // If the group is missing, the rating is left out and the rest of the menu is still finished.
  if (rating) {
    auto& rate = rating->addComponent<RateUsScript>();
    kit::wire(m, rate, kRatingWiring, "rating pop-up");
    // Five stars to tap, over the golden ones that light up.
    for (int i = 0; i < 5; ++i) {
      // The first button is named "ShowStars" and the others "ShowStars (1)" to "ShowStars (4)".
      // The argument counts from 0 while the number written on the star counts from 1.
      GameObject& star =
          argumentButton(m, i == 0 ? "ShowStars" : "ShowStars (" + std::to_string(i) + ")", *rating, *rating, ops::ShowStars, i);
      auto& rt = *star.getComponent<eng::RectTransform>();
      rt.anchorMin = rt.anchorMax = kit::kTop;
      // Gives x = -200, -100, 0, 100 and 200 for i = 0 to 4, the same places as the golden stars
      // in kMenuLayout. Moving one set means moving the other.
      rt.anchoredPosition = {-200.0f + 100.0f * static_cast<float>(i), -100};
      rt.sizeDelta = {72, 72};
      auto& starLook = *star.getComponent<eng::Image>();
      // Almost transparent, because this star lies over the golden one and has to let it show
      // through.
      starLook.color = {1, 1, 1, 0.15f};
      starLook.sprite = eng::sprites::kStar;
      auto& t = star.addComponent<eng::Text>();
      t.text = std::to_string(i + 1);
      t.fontSize = 28;
      t.alignment = TextAnchor::MiddleCenter;
    }
    for (int i = 0; i < 5; ++i)
      if (auto* gold = m.get<eng::Image>("GoldenStars " + std::to_string(i))) {
        gold->color = {1, 0.8f, 0.1f, 0.9f};
        gold->sprite = eng::sprites::kStar;
      }
  }
  auto& menu = screenObj.addComponent<mainmenuscreen>();
  kit::wire(m, menu, kMenuWiring, "main menu");
}

void buildCharacterSelect(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kTeam);
  backdropCamera(m, {0, 1.5f, -4});
  figure(m, "Character1", {0, 0, 0}, {0.3f, 0.4f, 0.3f, 1});
  // Stands on the same spot as the first figure and starts inactive, so that one can take the
  // other's place without moving the camera.
  figure(m, "Chacater2", {0, 0, 0}, {0.4f, 0.32f, 0.25f, 1}, false);
  kit::buildWidgets(m, canvas(m, "Team UI"), kTeamWidgets);
  setText(m, "CharStats1", "Ranger Vos\nAssault specialist\nHealth 100  Speed 7  Accuracy 82");
  setText(m, "CharStats2", "Sergeant Okafor\nDemolitions\nHealth 120  Speed 6  Accuracy 74");
  kit::placeWidgets(m, kTeamLayout);
  kit::captionWidgets(m, kTeamCaptions);
  kit::captionBeside(m, "CoinsText", "COINS");
  menuLooks(m);
  // Added after the figures and widgets, since the wiring looks up both by name.
  auto& team = screenObj.addComponent<CharacterSelect>();
  kit::wire(m, team, kTeamWiring, "team members");
}

void buildModeSelection(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kModes);
  screenObj.addComponent<ModeSelection>();
  kit::buildWidgets(m, canvas(m, "Modes UI"), kModeWidgets);
  kit::placeWidgets(m, kModeLayout);
  kit::captionWidgets(m, kModeCaptions);
  // The cards are made after this call and bring their own colour, so only the back and weapons
  // buttons are changed here.
  menuLooks(m);
  if (GameObject* ui = m.find("Modes UI")) {
    GameObject& heading = m.make("ModesHeading", ui);
    kit::place(heading, kit::kTop, {0, -48}, {700, 64});
    kit::words(heading, "CHOOSE A MODE", 44);
  }
  GameObject* content = m.find("Content");
  GameObject* images = m.find("imageContent");
  GameObject* bar = m.find("scrollbar");
  // Without one of these three there is no carousel, but the back and weapons buttons are already
  // in place by then.
  if (!content || !images || !bar) return;
  bar->addComponent<eng::Scrollbar>();
  auto& carousel = content->addComponent<swipe>();
  carousel.colors = {{0.55f, 0.55f, 0.55f, 1}, {1, 0.85f, 0.3f, 1}};
  carousel.scrollbar = bar;
  carousel.imageContent = images;
  // Runs parallel to kModeCards: entry n is the text on card n. A new mode needs an entry in both
  // lists and a higher loop bound.
  const char* const captions[] = {"ASSAULT", "BATTLE ROYALE", "TEAM DEATHMATCH"};
  for (int n = 0; n < 3; ++n) {
    const char* card = kModeCards[n];
    GameObject& item = m.make(card, content);
    auto& rt = item.addComponent<eng::RectTransform>();
    rt.anchorMin = rt.anchorMax = kit::kCentre;
    // The cards stand at x = -330, 0 and 330. At 300 wide they leave gaps of 30 and reach from
    // -480 to 480, inside the 1000 units of "Content".
    rt.anchoredPosition = {-330.0f + 330.0f * static_cast<float>(n), 0};
    rt.sizeDelta = {300, 260};
    item.addComponent<eng::Image>().color = {0.2f, 0.24f, 0.3f, 0.95f};
    auto& words = item.addComponent<eng::Text>();
    words.text = captions[n];
    words.fontSize = 28;
    words.alignment = TextAnchor::MiddleCenter;
    // The cards share one target and one operation, so each passes itself along to tell the
    // carousel which card was pressed.
    item.addComponent<eng::Button>().onClick.push_back({content, ops::WhichBtnClicked, eng::Value(&item)});
    GameObject& picture = m.make(std::string(card) + " Image", images);
    auto& pr = picture.addComponent<eng::RectTransform>();
    pr.anchorMin = pr.anchorMax = kit::kCentre;
    // Uses the card's x so that the strip sits under it. The card ends at y = -130 and the strip,
    // 12 high around -150, begins at -144. Strips are made in card order, so child n of one group
    // belongs to child n of the other.
    pr.anchoredPosition = {-330.0f + 330.0f * static_cast<float>(n), -150};
    pr.sizeDelta = {300, 12};
    picture.addComponent<eng::Image>();
  }
}

}  // namespace front_end
