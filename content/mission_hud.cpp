#include "content/mission_hud.h"

#include "core/pause_sound_on_off.h"
#include "core/scene_names.h"
#include "missions/game_controller.h"
#include "platform/ui/ui.h"

namespace {

using kit::field;
using kit::Widget;
using kit::WidgetKind;

constexpr const char* kController = names::GameController;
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
    {"PauseGame", nullptr, WidgetKind::Button, true, kController},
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
    {"replay", "SuccessScreen", WidgetKind::Button, true, kController},
    {"moveToNextLevel", "SuccessScreen", WidgetKind::Button, true, kController},
    {"ShowStore", "SuccessScreen", WidgetKind::Button, true, kController},
    {"moveToHome", "SuccessScreen", WidgetKind::Button, true, kController},

    {"LevelFail", nullptr, WidgetKind::Group, false},
    {"FailedKills", "LevelFail", WidgetKind::Label, true},
    {"FailedHead", "LevelFail", WidgetKind::Label, true},
    {"FailedCoins", "LevelFail", WidgetKind::Label, true},
    {"replay (fail)", "LevelFail", WidgetKind::Button, true, kController},
    {"ShowStore (fail)", "LevelFail", WidgetKind::Button, true, kController},
    {"moveToHome (fail)", "LevelFail", WidgetKind::Button, true, kController},

    {"PauseScreen", nullptr, WidgetKind::Group, false},
    {"ResumeGame", "PauseScreen", WidgetKind::Button, true, kController},
    {"replay (pause)", "PauseScreen", WidgetKind::Button, true, kController},
    {"ShowStore (pause)", "PauseScreen", WidgetKind::Button, true, kController},
    {"moveToHome (pause)", "PauseScreen", WidgetKind::Button, true, kController},
    {kSoundToggle, "PauseScreen", WidgetKind::Group, true},
    {"SoundOn", kSoundToggle, WidgetKind::Picture, true},
    {"SoundOFFF", "SoundOn", WidgetKind::Button, true, kSoundToggle},
    {"SoundOff", kSoundToggle, WidgetKind::Picture, false},
    {"SoundOnn", "SoundOff", WidgetKind::Button, true, kSoundToggle},

    // Drawn over everything while the mission is set up.
    {"BlankSscreen", nullptr, WidgetKind::Picture, true},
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

void buildMissionHud(kit::SceneMaker& m) {
  eng::GameObject& hud = m.make("HUD");
  hud.addComponent<eng::Canvas>();
  kit::buildWidgets(m, hud, kHud);

  if (auto* bar = m.get<eng::Image>("HEALTHbAR")) {
    bar->type = eng::ImageType::Filled;
    bar->fillMethod = eng::FillMethod::Horizontal;
    bar->color = eng::Color::green();
  }
  if (auto* blank = m.get<eng::Image>("BlankSscreen")) blank->color = eng::Color::black();

  if (eng::GameObject* toggleObj = m.find(kSoundToggle)) {
    auto& toggle = toggleObj->addComponent<PauseSoundOnOff>();
    toggle.SoundOn = m.ref("SoundOn");
    toggle.SoundOff = m.ref("SoundOff");
  }
}

void wireMissionController(const kit::SceneMaker& m, GameController& gc) {
  kit::wire(m, gc, kControllerWiring, "mission controller");
}
