// The match lobby "EnviromentSelection" and the arena cutscene "TDMCutScene_Building_v2".
#include <string>

#include "content/arena.h"
#include "content/kit.h"
#include "content/scenes.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "deathmatch/name_tags.h"
#include "deathmatch/operation_names.h"
#include "deathmatch/tdm_cutscene.h"
#include "deathmatch/tdm_env_selection.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace arena {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

constexpr const char* kLobby = "TDM_EnvSelection";
constexpr const char* kCutscene = "TDMCutScene";

// Each slot label draws from its own pool.
const std::vector<std::string> kNamePools[2] = {
    {"Rook", "Kestrel", "Marlow", "Vanta", "Osprey", "Tamsin", "Drayke", "Quill", "Sable", "Jory"},
    {"Havoc", "Nettle", "Brand", "Cinder", "Wraith", "Mako", "Sten", "Ivo", "Rusk", "Talon"},
};

constexpr Widget kLobbyScreen[] = {
    {"InGameCurreny", nullptr, WidgetKind::Label, true},
    {"BackToModes", nullptr, WidgetKind::Button, true, kLobby, ops::BackToModes},
    {"CounterScreen", nullptr, WidgetKind::Group, true},
    {"Counter", "CounterScreen", WidgetKind::Picture, true},
    {"Matchmaking", nullptr, WidgetKind::Group, false},
    {"Waiting", "Matchmaking", WidgetKind::Label, false},
    {"Joining", "Matchmaking", WidgetKind::Label, false},
    {"Player 0", "Matchmaking", WidgetKind::Label, false},
    {"Player 1", "Matchmaking", WidgetKind::Label, false},
    {"Player 2", "Matchmaking", WidgetKind::Label, false},
    {"Player 3", "Matchmaking", WidgetKind::Label, false},
    {"Enemy 0", "Matchmaking", WidgetKind::Label, false},
    {"Enemy 1", "Matchmaking", WidgetKind::Label, false},
    {"Enemy 2", "Matchmaking", WidgetKind::Label, false},
    {"Enemy 3", "Matchmaking", WidgetKind::Label, false},
    {"Loaading", nullptr, WidgetKind::Picture, false},
};

constexpr Widget kCutsceneScreen[] = {
    {"tapToStart", nullptr, WidgetKind::Button, false, kCutscene, ops::Gotogameplay},
    {"Loaading", nullptr, WidgetKind::Picture, false},
};

void buildLobby(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& obj = m.make(kLobby);
  auto& lobby = obj.addComponent<TDM_EnvSelection>();
  GameObject& canvas = m.make("Lobby");
  canvas.addComponent<eng::Canvas>();
  kit::buildWidgets(m, canvas, kLobbyScreen);
  if (auto* t = m.get<eng::Text>("Waiting")) t->text = "Gathering players...";
  if (auto* t = m.get<eng::Text>("Joining")) t->text = "Joining match...";

  for (int i = 0; i < TDM_EnvSelection::kSlots; ++i) {
    for (int team = 0; team < 2; ++team) {
      const std::string name = (team == 0 ? "Player " : "Enemy ") + std::to_string(i);
      GameObject* slot = m.find(name);
      if (!slot) continue;
      auto& draw = slot->addComponent<Showrandomnames>();
      draw.RandomNames = kNamePools[team];
      draw.IsPlayer = team == 0;
      draw.isplayer1 = team == 0 && i == 0;
      draw.isplayer2 = team == 0 && i == 1;
      draw.isplayer3 = team == 0 && i == 2;
      draw.isplayer4 = team == 0 && i == 3;
      (team == 0 ? lobby.Player : lobby.Enemy).emplace_back(slot);
    }
  }
  lobby.Loaading = m.ref("Loaading");
  lobby.Waiting = m.ref("Waiting");
  lobby.Joining = m.ref("Joining");
  lobby.CounterScreen = m.ref("CounterScreen");
  lobby.Matchmaking = m.ref("Matchmaking");
  if (auto* t = m.get<eng::Text>("InGameCurreny")) lobby.InGameCurreny = t;
}

void buildCutscene(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& cam = m.make("Outsidecamera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  cam.transform().setPosition({0, 12, -45});
  GameObject& obj = m.make(kCutscene);
  auto& cut = obj.addComponent<TDMCutScene>();
  GameObject& canvas = m.make("Cutscene UI");
  canvas.addComponent<eng::Canvas>();
  kit::buildWidgets(m, canvas, kCutsceneScreen);
  cut.tapToStart = m.ref("tapToStart");
  cut.Loaading = m.ref("Loaading");
}

}  // namespace

void registerLobby(eng::Engine& engine) {
  registerGameScene(engine, scenes::EnviromentSelection, buildLobby);
  registerGameScene(engine, scenes::TDMCutScene_Building_v2, buildCutscene);
}

}  // namespace arena
