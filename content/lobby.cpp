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

// The name of the object that holds the lobby script. The BACK button names it as its target, so
// the object must be made under this same constant.
constexpr const char* kLobby = "TDM_EnvSelection";
constexpr const char* kCutscene = "TDMCutScene";

// Each slot label draws from its own pool.
const std::vector<std::string> kNamePools[2] = {
    {"Rook", "Kestrel", "Marlow", "Vanta", "Osprey", "Tamsin", "Drayke", "Quill", "Sable", "Jory"},
    {"Havoc", "Nettle", "Brand", "Cinder", "Wraith", "Mako", "Sten", "Ivo", "Rusk", "Talon"},
};

// A child names its parent in the second field, and the parent stands earlier in the table. The
// countdown group starts shown and the matchmaking group hidden, with its labels hidden one by one
// as well, so turning on the group does not by itself show a name.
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

// Both widgets start hidden, so the scene opens with nothing over the camera's picture until one
// of them is turned on.
constexpr Widget kCutsceneScreen[] = {
    {"tapToStart", nullptr, WidgetKind::Button, false, kCutscene, ops::Gotogameplay},
    {"Loaading", nullptr, WidgetKind::Picture, false},
};

// Back and the coin balance along the top; the countdown panel in the middle; then the two
// teams' names in columns, ours on the left, under the matchmaking line.
using kit::pinned;
// Waiting and Joining take the same spot, so they are meant to be shown one at a time. The name
// rows are 66 apart and 56 high, which leaves a gap of 10: 60, -6, -72, -138. The columns sit at x
// = -260 and 260, each 360 wide, with 160 between them.
constexpr kit::Placement kLobbyLayout[] = {
    pinned("BackToModes", kit::kTopLeft, {110, -48}, {170, 64}),
    pinned("InGameCurreny", kit::kTopRight, {-150, -48}, {250, 56}),
    kit::spanning("CounterScreen"),
    pinned("Counter", kit::kCentre, {0, 0}, {520, 160}),
    kit::spanning("Matchmaking"),
    pinned("Waiting", kit::kTop, {0, -130}, {700, 56}),
    pinned("Joining", kit::kTop, {0, -130}, {700, 56}),
    pinned("Player 0", kit::kCentre, {-260, 60}, {360, 56}),
    pinned("Player 1", kit::kCentre, {-260, -6}, {360, 56}),
    pinned("Player 2", kit::kCentre, {-260, -72}, {360, 56}),
    pinned("Player 3", kit::kCentre, {-260, -138}, {360, 56}),
    pinned("Enemy 0", kit::kCentre, {260, 60}, {360, 56}),
    pinned("Enemy 1", kit::kCentre, {260, -6}, {360, 56}),
    pinned("Enemy 2", kit::kCentre, {260, -72}, {360, 56}),
    pinned("Enemy 3", kit::kCentre, {260, -138}, {360, 56}),
    kit::spanning("Loaading"),
};
// A null text sets the look only; the words come from elsewhere. Waiting and Joining get theirs in
// buildLobby, and the slot labels are filled from the name pools.
constexpr kit::Caption kLobbyCaptions[] = {
    {"BackToModes", "BACK", 26},
    {"InGameCurreny", nullptr, 30, eng::TextAnchor::MiddleRight},
    {"Counter", "MATCH STARTING", 44},
    {"Waiting", nullptr, 32},
    {"Joining", nullptr, 32},
    {"Player 0", nullptr, 28},
    {"Player 1", nullptr, 28},
    {"Player 2", nullptr, 28},
    {"Player 3", nullptr, 28},
    {"Enemy 0", nullptr, 28},
    {"Enemy 1", nullptr, 28},
    {"Enemy 2", nullptr, 28},
    {"Enemy 3", nullptr, 28},
    {"Loaading", "LOADING...", 48},
};

// Names must match those in kCutsceneScreen, since the tables for widgets, layout and captions are
// tied together by name alone.
constexpr kit::Placement kCutsceneLayout[] = {
    pinned("tapToStart", kit::kBottom, {0, 90}, {380, 84}),
    kit::spanning("Loaading"),
};
constexpr kit::Caption kCutsceneCaptions[] = {
    {"tapToStart", "TAP TO START", 34},
    {"Loaading", "LOADING...", 48},
};

// Serves both scenes, and each has only some of these widgets: the lobby has no tapToStart, the
// cutscene no BackToModes or Counter. The null checks make that work. Call it after buildWidgets,
// as there are no images to colour before.
void dress(SceneMaker& m) {
  if (auto* b = m.get<eng::Image>("BackToModes")) b->color = kit::kButtonColour;
  if (auto* b = m.get<eng::Image>("tapToStart")) b->color = kit::kButtonColour;
  if (auto* c = m.get<eng::Image>("Counter")) c->color = {0.12f, 0.14f, 0.17f, 0.9f};
  if (auto* l = m.get<eng::Image>("Loaading")) l->color = {0, 0, 0, 0.85f};
}

// The script component is added first, but its references are filled at the end, once the widgets
// they name exist. A widget renamed in the tables must be renamed in the lookups here too.
void buildLobby(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& obj = m.make(kLobby);
  auto& lobby = obj.addComponent<TDM_EnvSelection>();
  GameObject& canvas = m.make("Lobby");
  canvas.addComponent<eng::Canvas>();
  kit::buildWidgets(m, canvas, kLobbyScreen);
  if (auto* t = m.get<eng::Text>("Waiting")) t->text = "Gathering players...";
  if (auto* t = m.get<eng::Text>("Joining")) t->text = "Joining match...";
  kit::placeWidgets(m, kLobbyLayout);
  kit::captionWidgets(m, kLobbyCaptions);
  kit::captionBeside(m, "InGameCurreny", "COINS");
  dress(m);
  // The headings are children of the matchmaking group, so they appear and vanish with it and need
  // no reference in the script.
  if (GameObject* match = m.find("Matchmaking")) {
    const struct {
      const char* name;
      const char* text;
      float x;
    } headings[] = {{"OurTeamHeading", "YOUR TEAM", -260}, {"EnemyTeamHeading", "ENEMY TEAM", 260}};
    for (const auto& h : headings) {
      GameObject& o = m.make(h.name, match);
      kit::place(o, kit::kCentre, {h.x, 130}, {360, 56});
      // The sign of x picks the colour as well as the side: -260 is our team in blue, 260 the
      // enemy in red. Moving a heading across the middle would change its colour.
      kit::words(o, h.text, 32).color = h.x < 0 ? eng::Color(0.5f, 0.8f, 1, 1) : eng::Color(1, 0.5f, 0.45f, 1);
    }
  }

  // Slots are appended in rising order, so lobby.Player[2] is "Player 2" as long as every label is
  // found. A missing label is skipped, and the later ones of that team then move down one index.
  for (int i = 0; i < TDM_EnvSelection::kSlots; ++i) {
    for (int team = 0; team < 2; ++team) {
      const std::string name = (team == 0 ? "Player " : "Enemy ") + std::to_string(i);
      GameObject* slot = m.find(name);
      if (!slot) continue;
      auto& draw = slot->addComponent<Showrandomnames>();
      // The pool goes by team, not by slot: all Player labels share list 0 and all Enemy labels
      // list 1.
      draw.RandomNames = kNamePools[team];
      draw.IsPlayer = team == 0;
      // At most one of the four flags is set, and the slot counts from 0 while the flag counts
      // from 1: team 0 with i = 2 sets isplayer3 alone. For an enemy slot all four stay false.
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
  // Stores the text component instead of the object, and leaves the field at its default if the
  // label is not found.
  if (auto* t = m.get<eng::Text>("InGameCurreny")) lobby.InGameCurreny = t;
}

// Follows the same order as the lobby: script object, canvas, widgets, layout, captions, colours,
// and the references last.
void buildCutscene(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& cam = m.make("Outsidecamera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  // No rotation is set, so the camera keeps its default heading along +z and looks from z = -45
  // toward the origin, 12 units up.
  cam.transform().setPosition({0, 12, -45});
  GameObject& obj = m.make(kCutscene);
  auto& cut = obj.addComponent<TDMCutScene>();
  GameObject& canvas = m.make("Cutscene UI");
  canvas.addComponent<eng::Canvas>();
  kit::buildWidgets(m, canvas, kCutsceneScreen);
  kit::placeWidgets(m, kCutsceneLayout);
  kit::captionWidgets(m, kCutsceneCaptions);
  dress(m);
  cut.tapToStart = m.ref("tapToStart");
  cut.Loaading = m.ref("Loaading");
}

}  // namespace

// Passes the builders as functions instead of running them, which ties each scene name to the code
// that fills that scene.
void registerLobby(eng::Engine& engine) {
  registerGameScene(engine, scenes::EnviromentSelection, buildLobby);
  registerGameScene(engine, scenes::TDMCutScene_Building_v2, buildCutscene);
}

}  // namespace arena
