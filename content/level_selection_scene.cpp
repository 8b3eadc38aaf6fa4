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
// family is shown only the first mission is open.
constexpr const char* kLooks[] = {"CurrentMarker", "UnlockedLook", "LockedLook"};

void buildMissions(SceneMaker& m, GameObject& view, GameObject& screenObj) {
  for (int i = 0; i < progress::kMissionsPerFamily; ++i) {
    GameObject& mission = argumentButton(m, "Mission" + std::to_string(i), view, screenObj, ops::SelectedLevel, i);
    mission.getComponent<eng::Button>()->interactable = i == 0;
    for (int look = 0; look < 3; ++look) {
      const bool shown = i == 0 ? look != LevelSelectionScript::kLockedLook : look == LevelSelectionScript::kLockedLook;
      GameObject& child = m.make(kLooks[look], &mission, shown);
      child.addComponent<eng::RectTransform>();
      child.addComponent<eng::Image>();
    }
    GameObject& number = m.make("Number", &mission);
    number.addComponent<eng::RectTransform>();
    number.addComponent<eng::Text>().text = std::to_string(i + 1);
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
  for (const char* view : {"Episode1view 0", "Episode1view 1", "Episode1view 2"})
    if (GameObject* v = m.find(view)) buildMissions(m, *v, screenObj);
  settingsPopup(m, "SETTINGSPANEL", ui);
  auto& list = screenObj.addComponent<LevelSelectionScript>();
  kit::wire(m, list, kWiring, "level list");
}

}  // namespace front_end
