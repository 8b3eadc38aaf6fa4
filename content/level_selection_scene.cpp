// The level list "LevelSelection": three family views of 20 mission buttons each, the family
// tabs and their highlights, the store, back and settings buttons and the loading overlay.
#include <string>

#include "content/front_end.h"
#include "content/kit.h"
#include "core/settings_keys.h"
#include "frontend/level_selection.h"
#include "frontend/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui.h"

namespace front_end {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

constexpr const char* kScreen = "LevelSelectionScript";
constexpr Widget kWidgets[] = {
    {"Title", nullptr, WidgetKind::Label, true},
    {"InGameCurreny", nullptr, WidgetKind::Label, true},
    {"ShowBattleRoyaleMission", nullptr, WidgetKind::Button, true, kScreen, ops::ShowBattleRoyaleMission},
    {"ShowTdmMission", nullptr, WidgetKind::Button, true, kScreen, ops::ShowTdmMission},
    {"ShowAssaultMissions", nullptr, WidgetKind::Button, true, kScreen, ops::ShowAssaultMissions},
    {"MapsGlow 0", nullptr, WidgetKind::Picture, false},
    {"MapsGlow 1", nullptr, WidgetKind::Picture, false},
    {"MapsGlow 2", nullptr, WidgetKind::Picture, true},
    {"Episode1view 0", nullptr, WidgetKind::Group, false},
    {"Episode1view 1", nullptr, WidgetKind::Group, false},
    {"Episode1view 2", nullptr, WidgetKind::Group, true},
    {"Store", nullptr, WidgetKind::Button, true, kScreen, ops::Store},
    {"BacktoMenu", nullptr, WidgetKind::Button, true, kScreen, ops::BacktoMenu},
    {"SHOWSETTINGSPOPUP", nullptr, WidgetKind::Button, true, kScreen, ops::SHOWSETTINGSPOPUP},
    {"Loading", nullptr, WidgetKind::Picture, false},
};

// The title and coin balance along the top, the three family tabs under them (a bar under the
// shown family's tab), the family's twenty missions as a grid of four rows of five, back, the
// store and the settings along the bottom.
using kit::pinned;
constexpr float kTabY = -130, kTabW = 300, kTabGap = 330;
constexpr kit::Placement kLayout[] = {
    pinned("Title", kit::kTop, {0, -48}, {560, 64}),
    pinned("InGameCurreny", kit::kTopRight, {-150, -48}, {250, 56}),
    pinned("ShowAssaultMissions", kit::kTop, {-kTabGap, kTabY}, {kTabW, 68}),
    pinned("ShowBattleRoyaleMission", kit::kTop, {0, kTabY}, {kTabW, 68}),
    pinned("ShowTdmMission", kit::kTop, {kTabGap, kTabY}, {kTabW, 68}),
    // Element 0 is battle royale's, 1 team deathmatch's, 2 assault's.
    pinned("MapsGlow 0", kit::kTop, {0, kTabY - 42}, {kTabW, 8}),
    pinned("MapsGlow 1", kit::kTop, {kTabGap, kTabY - 42}, {kTabW, 8}),
    pinned("MapsGlow 2", kit::kTop, {-kTabGap, kTabY - 42}, {kTabW, 8}),
    pinned("Episode1view 0", kit::kCentre, {0, -40}, {880, 340}),
    pinned("Episode1view 1", kit::kCentre, {0, -40}, {880, 340}),
    pinned("Episode1view 2", kit::kCentre, {0, -40}, {880, 340}),
    pinned("BacktoMenu", kit::kBottomLeft, {110, 48}, {180, 64}),
    pinned("SHOWSETTINGSPOPUP", kit::kBottomRight, {-320, 48}, {200, 64}),
    pinned("Store", kit::kBottomRight, {-110, 48}, {180, 64}),
    kit::spanning("Loading"),
};
constexpr kit::Caption kCaptions[] = {
    {"Title", nullptr, 40},
    {"InGameCurreny", nullptr, 30, eng::TextAnchor::MiddleRight},
    {"ShowAssaultMissions", "ASSAULT", 28},
    {"ShowBattleRoyaleMission", "BATTLE ROYALE", 28},
    {"ShowTdmMission", "TEAM DEATHMATCH", 24},
    {"BacktoMenu", "BACK", 26},
    {"SHOWSETTINGSPOPUP", "SETTINGS", 24},
    {"Store", "STORE", 26},
    {"Loading", "LOADING...", 48},
};

// The rows for MapsGlow and Episode1view append to lists, so row order gives the index that pairs
// a glow with its view. "SETTINGSPANEL" is made by settingsPopup(), not by the table.
constexpr kit::Wire<LevelSelectionScript> kWiring[] = {
    kit::field<&LevelSelectionScript::SETTINGSPANEL>("SETTINGSPANEL"),
    kit::field<&LevelSelectionScript::MapsGlow>("MapsGlow 0"),
    kit::field<&LevelSelectionScript::MapsGlow>("MapsGlow 1"),
    kit::field<&LevelSelectionScript::MapsGlow>("MapsGlow 2"),
    kit::field<&LevelSelectionScript::Episode1view>("Episode1view 0"),
    kit::field<&LevelSelectionScript::Episode1view>("Episode1view 1"),
    kit::field<&LevelSelectionScript::Episode1view>("Episode1view 2"),
    kit::field<&LevelSelectionScript::InGameCurreny>("InGameCurreny"),
    kit::field<&LevelSelectionScript::Loading>("Loading"),
};

// The looks of a mission button, by child index: current marker, unlocked, locked. Until a
// family is shown only the first mission is open. The marker rings the tile in gold, the open
// look fills it green with three stars, the locked one greys it with a padlock.
constexpr const char* kLooks[] = {"CurrentMarker", "UnlockedLook", "LockedLook"};
constexpr eng::Color kLookColours[] = {{1, 0.8f, 0.15f, 1}, {0.18f, 0.38f, 0.22f, 1}, {0.22f, 0.22f, 0.24f, 1}};
constexpr eng::Color kStarColour{1, 0.82f, 0.2f, 1}, kLockColour{0.62f, 0.62f, 0.66f, 1};
constexpr float kTileW = 150, kTileH = 72, kTileGapX = 172, kTileGapY = 84;

void buildMissions(SceneMaker& m, GameObject& view, GameObject& screenObj) {
  for (int i = 0; i < progress::kMissionsPerFamily; ++i) {
    GameObject& mission = argumentButton(m, "Mission" + std::to_string(i), view, screenObj, ops::SelectedLevel, i);
    mission.getComponent<eng::Button>()->interactable = i == 0;
    const int row = i / 5, column = i % 5;
    kit::place(mission, kit::kCentre, {kTileGapX * static_cast<float>(column - 2), kTileGapY * (1.5f - static_cast<float>(row))},
               {kTileW, kTileH});
    mission.getComponent<eng::Image>()->color = {0.1f, 0.1f, 0.12f, 0.9f};
    for (int look = 0; look < 3; ++look) {
      const bool shown = i == 0 ? look != LevelSelectionScript::kLockedLook : look == LevelSelectionScript::kLockedLook;
      GameObject& child = m.make(kLooks[look], &mission, shown);
      // The marker fills the tile, the look inset over it: the current mission is ringed in gold.
      kit::place(child, kit::kCentre, {0, 0}, look == 0 ? eng::Vec2{0, 0} : eng::Vec2{-10, -10}, {0, 0}, {1, 1});
      child.addComponent<eng::Image>().color = kLookColours[look];
      // The marks along the tile's bottom: three stars on an open one, a padlock on a locked one.
      auto mark = [&](const char* name, const char* sprite, eng::Color colour, float x) {
        GameObject& o = m.engine().createObject(name, &child);
        kit::place(o, {0.5f, 0}, {x, 14}, {24, 24});
        auto& image = o.addComponent<eng::Image>();
        image.color = colour;
        image.sprite = sprite;
        image.raycastTarget = false;
      };
      if (look == LevelSelectionScript::kLockedLook) mark("Lock", eng::sprites::kLock, kLockColour, 0);
      else if (look != 0)
        for (int s = 0; s < 3; ++s) mark(s == 0 ? "Star" : s == 1 ? "Star (1)" : "Star (2)", eng::sprites::kStar, kStarColour, 26.0f * static_cast<float>(s - 1));
    }
    GameObject& number = m.make("Number", &mission);
    kit::place(number, kit::kCentre, {0, 8}, {kTileW, 44});
    kit::words(number, std::to_string(i + 1), 30);
  }
}

}  // namespace

void buildLevelSelection(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& screenObj = m.make(kScreen);
  GameObject& ui = m.make("Level Selection UI");
  ui.addComponent<eng::Canvas>();
  ui.addComponent<eng::RectTransform>();
  kit::buildWidgets(m, ui, kWidgets);
  if (auto* title = m.get<eng::Text>("Title")) title->text = "SELECT MISSION";
  kit::placeWidgets(m, kLayout);
  kit::captionWidgets(m, kCaptions);
  kit::captionBeside(m, "InGameCurreny", "COINS");
  for (const char* glow : {"MapsGlow 0", "MapsGlow 1", "MapsGlow 2"})
    if (auto* bar = m.get<eng::Image>(glow)) bar->color = {1, 0.8f, 0.15f, 1};
  if (auto* loading = m.get<eng::Image>("Loading")) loading->color = {0, 0, 0, 0.85f};
  for (const char* view : {"Episode1view 0", "Episode1view 1", "Episode1view 2"})
    if (GameObject* v = m.find(view)) buildMissions(m, *v, screenObj);
  settingsPopup(m, "SETTINGSPANEL", ui);
  for (const char* button : {"ShowAssaultMissions", "ShowBattleRoyaleMission", "ShowTdmMission", "BacktoMenu",
                             "SHOWSETTINGSPOPUP", "Store"})
    if (auto* image = m.get<eng::Image>(button)) image->color = kit::kButtonColour;
  auto& list = screenObj.addComponent<LevelSelectionScript>();
  kit::wire(m, list, kWiring, "level list");
}

}  // namespace front_end
