/*
 * Builds the mission's HUD and its screens from constant tables: one lists the widgets, others
 * give their places, text styles, colours and captions, and the last ties them to the controller's
 * fields. A widget's name is the only link between the tables, so a rename has to be made in every
 * one of them. The widgets are made first, since the later steps find them by name; the steps
 * written out here pass over a name they do not find. Wiring the controller is a separate call,
 * for when the HUD and the mission's own objects exist.
 */
#include "content/mission_hud.h"

#include <string_view>

#include "content/touch_controls.h"

#include "core/operation_names.h"
#include "core/pause_sound_on_off.h"
#include "core/scene_names.h"
#include "missions/game_controller.h"
#include "missions/operation_names.h"
#include "player/mini_map_feed.h"
#include "platform/ui/ui.h"

namespace {

using kit::field;
using kit::Widget;
using kit::WidgetKind;

// Buttons reach their receiver by object name: the controller for the game's operations, the sound
// toggle for the two sound ones.
constexpr const char* kController = names::GameController;
// Both a widget of the pause screen and the receiver of its two sound buttons, so the name is kept
// in one place.
constexpr const char* kSoundToggle = "SoundToggle";

// The mission HUD, notices, banners and screens, in drawing order. Where several buttons call
// one operation, the first has its bare name and the others a suffix naming their screen.
constexpr Widget kHud[] = {
    {"time", nullptr, WidgetKind::Label, true},
    {"AmmoTexting", nullptr, WidgetKind::Label, true},
    {"Coins", nullptr, WidgetKind::Label, true},
    {"Currentmission", nullptr, WidgetKind::Label, true},
    {"DeadEnemiesCount", nullptr, WidgetKind::Label, true},
    {"TotalEnemies", nullptr, WidgetKind::Label, true},
    {"HEALTHbAR", nullptr, WidgetKind::Picture, true},
    {"MiniMap", nullptr, WidgetKind::Picture, true},
    {"CrosshairCanvs", nullptr, WidgetKind::Group, true},
    {"Crosshair", "CrosshairCanvs", WidgetKind::Picture, true},
    {"ControllerPanel", nullptr, WidgetKind::Group, true},
    {"PauseGame", nullptr, WidgetKind::Button, true, kController, ops::PauseGame},
    {"Killeffects 0", nullptr, WidgetKind::Picture, false},
    {"Killeffects 1", nullptr, WidgetKind::Picture, false},
    {"Killeffects 2", nullptr, WidgetKind::Picture, false},
    {"Killeffects 3", nullptr, WidgetKind::Picture, false},
    {"Coins500", nullptr, WidgetKind::Picture, false},
    {"LowAmmo", nullptr, WidgetKind::Picture, false},
    {"CompanionDeatheffect", nullptr, WidgetKind::Picture, false},
    {"HeadshotImage", nullptr, WidgetKind::Picture, false},
    {"VictoryEffect", nullptr, WidgetKind::Picture, false},
    {"DefeatEffect", nullptr, WidgetKind::Picture, false},

    {"SuccessScreen", nullptr, WidgetKind::Group, false},
    {"Victrykills", "SuccessScreen", WidgetKind::Label, true},
    {"VictoryHead", "SuccessScreen", WidgetKind::Label, true},
    {"VictoryCoins", "SuccessScreen", WidgetKind::Label, true},
    {"replay", "SuccessScreen", WidgetKind::Button, true, kController, ops::replay},
    {"moveToNextLevel", "SuccessScreen", WidgetKind::Button, true, kController, ops::moveToNextLevel},
    {"ShowStore", "SuccessScreen", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome", "SuccessScreen", WidgetKind::Button, true, kController, ops::moveToHome},

    {"LevelFail", nullptr, WidgetKind::Group, false},
    {"FailedKills", "LevelFail", WidgetKind::Label, true},
    {"FailedHead", "LevelFail", WidgetKind::Label, true},
    {"FailedCoins", "LevelFail", WidgetKind::Label, true},
    {"replay (fail)", "LevelFail", WidgetKind::Button, true, kController, ops::replay},
    {"ShowStore (fail)", "LevelFail", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome (fail)", "LevelFail", WidgetKind::Button, true, kController, ops::moveToHome},

    {"PauseScreen", nullptr, WidgetKind::Group, false},
    {"ResumeGame", "PauseScreen", WidgetKind::Button, true, kController, ops::ResumeGame},
    {"replay (pause)", "PauseScreen", WidgetKind::Button, true, kController, ops::replay},
    {"ShowStore (pause)", "PauseScreen", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome (pause)", "PauseScreen", WidgetKind::Button, true, kController, ops::moveToHome},
    {kSoundToggle, "PauseScreen", WidgetKind::Group, true},
    {"SoundOn", kSoundToggle, WidgetKind::Picture, true},
    {"SoundOFFF", "SoundOn", WidgetKind::Button, true, kSoundToggle, ops::SoundOFFF},
    {"SoundOff", kSoundToggle, WidgetKind::Picture, false},
    {"SoundOnn", "SoundOff", WidgetKind::Button, true, kSoundToggle, ops::SoundOnn},

    // Drawn over everything while the mission is set up.
    {"BlankSscreen", nullptr, WidgetKind::Picture, true},
};

// Where the widgets sit on a phone held sideways (1280 x 720 reference units): the timer and
// the kill count top centre, the mini-map and mission number top left, coins and the pause
// button top right, the health bar bottom left (above the player's health), notices under the
// timer, banners and screens centred. Groups span the screen, so that what they hold is placed
// against the whole screen.
constexpr eng::Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kCentre{0.5f, 0.5f};
// Positions run from the anchor to the widget's centre, with y upward. The pause button, 76 wide
// and 56 in from the top right corner, therefore leaves 18 units free on both sides. The success
// screen's buttons are 240 wide with centres 260 apart, so 20 lies between neighbours; with three
// buttons the fail screen uses 270 and leaves 30. The four kill notices share one spot, and so do
// the two banners, so two of a kind shown together would overlap.
constexpr kit::Placement kLayout[] = {
    kit::pinned("time", kTop, {0, -36}, {260, 52}),
    kit::pinned("DeadEnemiesCount", kTop, {-44, -84}, {60, 34}),
    kit::pinned("TotalEnemies", kTop, {44, -84}, {60, 34}),
    kit::pinned("MiniMap", kTopLeft, {100, -100}, {170, 170}),
    kit::pinned("Currentmission", kTopLeft, {160, -206}, {60, 34}),
    kit::pinned("Coins", kTopRight, {-190, -44}, {140, 40}),
    kit::pinned("AmmoTexting", kTopRight, {-190, -86}, {140, 36}),
    kit::pinned("PauseGame", kTopRight, {-56, -56}, {76, 76}),
    kit::pinned("HEALTHbAR", kBottomLeft, {150, 66}, {260, 14}),
    kit::spanning("CrosshairCanvs"),
    kit::pinned("Crosshair", kCentre, {0, 0}, {6, 6}),
    kit::spanning("ControllerPanel"),
    kit::pinned("Killeffects 0", kTop, {0, -150}, {320, 56}),
    kit::pinned("Killeffects 1", kTop, {0, -150}, {320, 56}),
    kit::pinned("Killeffects 2", kTop, {0, -150}, {320, 56}),
    kit::pinned("Killeffects 3", kTop, {0, -150}, {320, 56}),
    kit::pinned("HeadshotImage", kTop, {0, -214}, {280, 48}),
    kit::pinned("Coins500", kTop, {0, -270}, {220, 44}),
    kit::pinned("LowAmmo", {0.5f, 0}, {0, 120}, {240, 44}),
    kit::pinned("CompanionDeatheffect", kTop, {0, -320}, {360, 44}),
    kit::pinned("VictoryEffect", kCentre, {0, 60}, {720, 150}),
    kit::pinned("DefeatEffect", kCentre, {0, 60}, {720, 150}),

    kit::spanning("SuccessScreen"),
    kit::pinned("Victrykills", kCentre, {120, 150}, {200, 44}),
    kit::pinned("VictoryHead", kCentre, {120, 100}, {200, 44}),
    kit::pinned("VictoryCoins", kCentre, {120, 50}, {200, 44}),
    kit::pinned("replay", kCentre, {-390, -130}, {240, 80}),
    kit::pinned("moveToNextLevel", kCentre, {-130, -130}, {240, 80}),
    kit::pinned("ShowStore", kCentre, {130, -130}, {240, 80}),
    kit::pinned("moveToHome", kCentre, {390, -130}, {240, 80}),

    kit::spanning("LevelFail"),
    kit::pinned("FailedKills", kCentre, {120, 150}, {200, 44}),
    kit::pinned("FailedHead", kCentre, {120, 100}, {200, 44}),
    kit::pinned("FailedCoins", kCentre, {120, 50}, {200, 44}),
    kit::pinned("replay (fail)", kCentre, {-270, -130}, {240, 80}),
    kit::pinned("ShowStore (fail)", kCentre, {0, -130}, {240, 80}),
    kit::pinned("moveToHome (fail)", kCentre, {270, -130}, {240, 80}),

    kit::spanning("PauseScreen"),
    kit::pinned("ResumeGame", kCentre, {0, 130}, {340, 76}),
    kit::pinned("replay (pause)", kCentre, {0, 40}, {340, 76}),
    kit::pinned("ShowStore (pause)", kCentre, {0, -50}, {340, 76}),
    kit::pinned("moveToHome (pause)", kCentre, {0, -140}, {340, 76}),
    kit::pinned(kSoundToggle, kCentre, {0, -235}, {240, 70}),
    kit::spanning("SoundOn"),
    kit::spanning("SoundOFFF"),
    kit::spanning("SoundOff"),
    kit::spanning("SoundOnn"),
    kit::spanning("BlankSscreen"),
};

// How the labels read: size and alignment in their rectangles.
struct LabelStyle {
  // The widget this row styles. It must carry a text component, or the row has no effect.
  const char* name;
  int fontSize;
  // Decides which edge stays put as a number gains digits: the left one for MiddleLeft, the right
  // one for MiddleRight.
  eng::TextAnchor alignment;
};
// The two kill numbers lean toward each other. The dead count spans -74 to -14 and is set to the
// right, the total spans 14 to 74 and is set to the left, and the slash caption fills -10 to 10
// between them, so the three read as one figure however many digits they have.
constexpr LabelStyle kLabelStyles[] = {
    {"time", 36, eng::TextAnchor::MiddleCenter},
    {"DeadEnemiesCount", 26, eng::TextAnchor::MiddleRight},
    {"TotalEnemies", 26, eng::TextAnchor::MiddleLeft},
    {"Currentmission", 24, eng::TextAnchor::MiddleLeft},
    {"Coins", 28, eng::TextAnchor::MiddleLeft},
    {"AmmoTexting", 24, eng::TextAnchor::MiddleLeft},
    {"Victrykills", 32, eng::TextAnchor::MiddleLeft},
    {"VictoryHead", 32, eng::TextAnchor::MiddleLeft},
    {"VictoryCoins", 32, eng::TextAnchor::MiddleLeft},
    {"FailedKills", 32, eng::TextAnchor::MiddleLeft},
    {"FailedHead", 32, eng::TextAnchor::MiddleLeft},
    {"FailedCoins", 32, eng::TextAnchor::MiddleLeft},
};

// The pictures' looks: a colour, and a caption drawn on them.
struct Look {
  // The widget to colour; a row whose widget is not found is skipped.
  const char* name;
  eng::Color color;
  // With nullptr the widget gets its colour but no text component, as with the mini-map and the
  // crosshair.
  const char* caption;
  // Rows that leave this out get 26; only the two end banners ask for more.
  int captionSize = 26;
};
// Every colour here has an alpha below 1, so the game shows through the notices. The health bar
// and the black cover are not listed, because buildHudCanvas colours them for every HUD that it
// makes.
const Look kLooks[] = {
    {"MiniMap", {0.05f, 0.1f, 0.05f, 0.45f}, nullptr},
    {"Crosshair", {1, 1, 1, 0.85f}, nullptr},
    {"Killeffects 0", {0.6f, 0.05f, 0.05f, 0.7f}, "ENEMY DOWN"},
    {"Killeffects 1", {0.6f, 0.05f, 0.05f, 0.7f}, "ENEMY KILLED"},
    {"Killeffects 2", {0.6f, 0.05f, 0.05f, 0.7f}, "TARGET DOWN"},
    {"Killeffects 3", {0.6f, 0.05f, 0.05f, 0.7f}, "ELIMINATED"},
    {"HeadshotImage", {0.7f, 0.35f, 0.0f, 0.75f}, "HEADSHOT"},
    {"Coins500", {0.75f, 0.6f, 0.05f, 0.75f}, "+500 COINS"},
    {"LowAmmo", {0.7f, 0.1f, 0.1f, 0.6f}, "LOW AMMO"},
    {"CompanionDeatheffect", {0.3f, 0.3f, 0.3f, 0.75f}, "YOUR PARTNER IS DOWN"},
    {"VictoryEffect", {0.05f, 0.35f, 0.1f, 0.8f}, "MISSION COMPLETE", 56},
    {"DefeatEffect", {0.45f, 0.05f, 0.05f, 0.8f}, "MISSION FAILED", 56},
    {"PauseGame", {1, 1, 1, 0.3f}, "II"},
};

// Captions beside the bare numbers (placed like the widgets, under the HUD canvas or a screen).
struct Caption {
  // The name of the new object. Unlike the rows of the other tables, a caption is made here, not
  // looked up among the widgets.
  const char* name;
  const char* parent;  // nullptr: the HUD canvas
  const char* text;
  // Only the anchor, the position and the size are read from this; the object takes its name from
  // the field above.
  kit::Placement place;
  // Also helps to choose the font size: a centred caption on a screen is treated as its heading.
  eng::TextAnchor alignment;
};
// Captions on the result screens share the heights of their figures (150, 100 and 50), so both
// must move together. Each spans -210 to 10 and is set to the right, which puts its last letter
// just before the figure's rectangle that begins at 20. In the corner, the coins caption ends 268
// from the right edge and its number begins at 260.
const Caption kCaptions[] = {
    {"KillsCaption", nullptr, "/", kit::pinned("", kTop, {0, -84}, {20, 34}), eng::TextAnchor::MiddleCenter},
    {"MissionCaption", nullptr, "MISSION", kit::pinned("", kTopLeft, {70, -206}, {100, 34}), eng::TextAnchor::MiddleRight},
    {"CoinsCaption", nullptr, "COINS", kit::pinned("", kTopRight, {-318, -44}, {100, 40}), eng::TextAnchor::MiddleRight},
    {"AmmoCaption", nullptr, "AMMO", kit::pinned("", kTopRight, {-318, -86}, {100, 36}), eng::TextAnchor::MiddleRight},
    {"VictoryCaption 0", "SuccessScreen", "KILLS", kit::pinned("", kCentre, {-100, 150}, {220, 44}), eng::TextAnchor::MiddleRight},
    {"VictoryCaption 1", "SuccessScreen", "HEADSHOTS", kit::pinned("", kCentre, {-100, 100}, {220, 44}), eng::TextAnchor::MiddleRight},
    {"VictoryCaption 2", "SuccessScreen", "COINS", kit::pinned("", kCentre, {-100, 50}, {220, 44}), eng::TextAnchor::MiddleRight},
    {"FailedCaption 0", "LevelFail", "KILLS", kit::pinned("", kCentre, {-100, 150}, {220, 44}), eng::TextAnchor::MiddleRight},
    {"FailedCaption 1", "LevelFail", "HEADSHOTS", kit::pinned("", kCentre, {-100, 100}, {220, 44}), eng::TextAnchor::MiddleRight},
    {"FailedCaption 2", "LevelFail", "COINS", kit::pinned("", kCentre, {-100, 50}, {220, 44}), eng::TextAnchor::MiddleRight},
    // Each screen's heading.
    {"SuccessHeading", "SuccessScreen", "MISSION COMPLETE", kit::pinned("", kCentre, {0, 250}, {760, 80}), eng::TextAnchor::MiddleCenter},
    {"FailHeading", "LevelFail", "MISSION FAILED", kit::pinned("", kCentre, {0, 250}, {760, 80}), eng::TextAnchor::MiddleCenter},
    {"PauseHeading", "PauseScreen", "PAUSED", kit::pinned("", kCentre, {0, 215}, {760, 70}), eng::TextAnchor::MiddleCenter},
};

// The words on the screens' buttons.
constexpr kit::Caption kButtonCaptions[] = {
    {"replay", "RETRY", 28},
    {"moveToNextLevel", "NEXT MISSION", 26},
    {"ShowStore", "STORE", 28},
    {"moveToHome", "HOME", 28},
    {"replay (fail)", "RETRY", 28},
    {"ShowStore (fail)", "STORE", 28},
    {"moveToHome (fail)", "HOME", 28},
    {"ResumeGame", "RESUME", 30},
    {"replay (pause)", "RETRY", 30},
    {"ShowStore (pause)", "STORE", 30},
    {"moveToHome (pause)", "HOME", 30},
    {"SoundOFFF", "SOUND: ON", 26},
    {"SoundOnn", "SOUND: OFF", 26},
};

// Every object field of the controller but the player's parts and the mission lists; the
// object behind a field carries the field's name unless the game names it otherwise.
constexpr kit::Wire<GameController> kControllerWiring[] = {
    field<&GameController::Killeffects>("Killeffects 0"),
    field<&GameController::Killeffects>("Killeffects 1"),
    field<&GameController::Killeffects>("Killeffects 2"),
    field<&GameController::Killeffects>("Killeffects 3"),
    field<&GameController::Eaglesound>("Eaglesound"),
    field<&GameController::BlankSscreen>("BlankSscreen"),
    field<&GameController::InstanceObjects>("Instaniateobjects"),
    field<&GameController::Coins500>("Coins500"),
    field<&GameController::LowAmmo>("LowAmmo"),
    field<&GameController::CompanionDeatheffect>("CompanionDeatheffect"),
    field<&GameController::DefeatEffect>("DefeatEffect"),
    field<&GameController::ControllerPanel>("ControllerPanel"),
    field<&GameController::VictoryEffect>("VictoryEffect"),
    field<&GameController::CompanionAi>("CompanionAi"),
    field<&GameController::HeadshotImage>("HeadshotImage"),
    field<&GameController::CrosshairCanvs>("CrosshairCanvs"),
    field<&GameController::time>("time"),
    field<&GameController::SuccessScreen>("SuccessScreen"),
    field<&GameController::LevelFail>("LevelFail"),
    field<&GameController::PauseScreen>("PauseScreen"),
    field<&GameController::MiniMap>("MiniMap"),
    field<&GameController::AmmoTexting>("AmmoTexting"),
    field<&GameController::Coins>("Coins"),
    field<&GameController::Currentmission>("Currentmission"),
    field<&GameController::FailedKills>("FailedKills"),
    field<&GameController::FailedHead>("FailedHead"),
    field<&GameController::FailedCoins>("FailedCoins"),
    field<&GameController::Victrykills>("Victrykills"),
    field<&GameController::VictoryHead>("VictoryHead"),
    field<&GameController::VictoryCoins>("VictoryCoins"),
    field<&GameController::DeadEnemiesCount>("DeadEnemiesCount"),
    field<&GameController::TotalEnemies>("TotalEnemies"),
    field<&GameController::HEALTHbAR>("HEALTHbAR"),
};

}  // namespace

// Takes the widget table as an argument, so that different HUDs can share the canvas, the bar and
// the cover. The bar and the cover are optional: a table without them simply skips their set-up.
eng::GameObject& buildHudCanvas(kit::SceneMaker& m, std::span<const kit::Widget> table) {
  eng::GameObject& hud = m.make("HUD");
  // Over the player's own labels (the pick-up help among them) and the briefing, so that the
  // pause and result screens cover them.
  hud.addComponent<eng::Canvas>().sortingOrder = 11;
  // Must come before the lookups below, which find the bar and the cover by name.
  kit::buildWidgets(m, hud, table);
  if (auto* bar = m.get<eng::Image>("HEALTHbAR")) {
    // A filled image draws only a part of itself, so the bar can shorten from one side while its
    // rectangle keeps its size.
    bar->type = eng::ImageType::Filled;
    bar->fillMethod = eng::FillMethod::Horizontal;
    bar->color = eng::Color::green();
  }
  // The mission's table makes this widget active, so the scene opens on black until the cover is
  // switched off.
  if (auto* blank = m.get<eng::Image>("BlankSscreen")) blank->color = eng::Color::black();
  return hud;
}

// Call this once for a scene: the captions are new objects, and the looks, the dimming and the
// sound toggle add components on every run instead of reusing those already there.
void buildMissionHud(kit::SceneMaker& m) {
  eng::GameObject& hud = buildHudCanvas(m, kHud);

  kit::placeWidgets(m, kLayout);
  for (const LabelStyle& l : kLabelStyles)
    if (auto* t = m.get<eng::Text>(l.name)) {
      // Only size and alignment are set. The words are left to the controller, whose wired fields
      // include every label of this table.
      t->fontSize = l.fontSize;
      t->alignment = l.alignment;
    }
  // The widget table makes the mini-map a plain picture; the feed is attached to that same object.
  if (eng::GameObject* map = m.find("MiniMap")) MiniMapFeed::attachTo(*map);
  for (const Look& l : kLooks) {
    eng::GameObject* o = m.find(l.name);
    if (!o) continue;
    // The image is asked for, not assumed, because the table also holds the pause button beside
    // the pictures.
    if (auto* image = o->getComponent<eng::Image>()) image->color = l.color;
    if (l.caption) {
      // The words go on the same object as the picture, so switching a notice on or off takes both
      // together.
      auto& t = o->addComponent<eng::Text>();
      t.text = l.caption;
      t.fontSize = l.captionSize;
      t.alignment = eng::TextAnchor::MiddleCenter;
    }
  }
  // Captions that say what the bare numbers count.
  for (const Caption& cap : kCaptions) {
    // A caption whose screen is not found ends up on the canvas, so it is made in any case.
    eng::GameObject* parent = cap.parent ? m.find(cap.parent) : &hud;
    // A new object comes last among its siblings and would be drawn over the screens. A HUD
    // caption therefore takes the sibling index of the first result screen, which pushes that
    // screen one further. With the screen at 21, the first caption takes 21, the screen moves to
    // 22, and the next caption takes 22, so the captions also keep their order in the table.
    eng::GameObject& o = m.make(cap.name, parent ? parent : &hud);
    // The HUD's own captions go in before the screens, which cover them.
    if (!cap.parent)
      if (eng::GameObject* first = m.find("SuccessScreen")) o.transform().setSiblingIndex(first->transform().siblingIndex());
    auto& rt = o.addComponent<eng::RectTransform>();
    // Both anchors take the same corner of the placement, so a caption here has to be pinned to a
    // point; one that spans its parent would lose its upper anchor.
    rt.anchorMin = rt.anchorMax = cap.place.anchorMin;
    rt.anchoredPosition = cap.place.position;
    rt.sizeDelta = cap.place.size;
    auto& t = o.addComponent<eng::Text>();
    t.text = cap.text;
    // Three cases: "PAUSED" is centred on a screen, so it is a heading at 56; "KILLS" is on a
    // screen but set to the right, so it gets 28; the slash is centred but lies on the HUD itself,
    // so it gets 20. A centred caption added to a screen will therefore come out at heading size.
    t.fontSize = cap.alignment == eng::TextAnchor::MiddleCenter && cap.parent ? 56 : cap.parent ? 28 : 20;
    t.alignment = cap.alignment;
    t.color = eng::Color(1, 1, 1, 0.75f);
  }
  kit::captionWidgets(m, kButtonCaptions);
  // The caption table also decides which buttons get the common colour. The pause button is not in
  // it and so keeps the faint white given by its look above.
  for (const kit::Caption& c : kButtonCaptions)
    if (auto* image = m.get<eng::Image>(c.name)) image->color = kit::kPlayButtonColour;
  // The result and pause screens dim the view behind them.
  for (const char* screen : {"SuccessScreen", "LevelFail", "PauseScreen"})
    if (eng::GameObject* o = m.find(screen)) o->addComponent<eng::Image>().color = eng::Color(0, 0, 0, 0.8f);

  // The controls are built for the panel that the controller and the briefing both refer to, so
  // switching that one object shows or hides them all.
  if (eng::GameObject* panel = m.find("ControllerPanel")) buildTouchControls(m, *panel);

  if (eng::GameObject* toggleObj = m.find(kSoundToggle)) {
    // The component has to sit on this very object, because the two sound buttons are bound to it
    // by name.
    auto& toggle = toggleObj->addComponent<PauseSoundOnOff>();
    // The two pictures are siblings, each with its own full-size button, and the widget table
    // starts with the first shown and the second hidden. A button's caption tells the present
    // state, not what a press does: "SOUND: ON" lies on the button that calls SoundOFFF.
    toggle.SoundOn = m.ref("SoundOn");
    toggle.SoundOff = m.ref("SoundOff");
  }
}

// Binds by name and makes nothing itself, so every object in the wiring table must exist before
// this call. The text passed along tells which wiring this is.
void wireMissionController(const kit::SceneMaker& m, GameController& gc) {
  kit::wire(m, gc, kControllerWiring, "mission controller");
}
