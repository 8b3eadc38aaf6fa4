#include "content/building_v2.h"

#include <string>
#include <unordered_map>

#include "content/bootstrap.h"
#include "core/pause_sound_on_off.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics_colliders.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "player/fps_player.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

using eng::GameObject;

constexpr int kMissions = 20;
constexpr int kWeaponSlots = 25;  // empty hands, 1..14 fixed slots, 15..24 the store weapons
constexpr int kKillEffects = 4;

// Where the player starts each mission; the companion appears 3 m to the side.
constexpr eng::Vec3 kSpawnpoints[kMissions] = {
    {0, 0, 0},      {12, 0, 4},    {24, 0, -6},  {36, 0, 2},    {-10, 0, 18},
    {4, 3.2f, 20},  {18, 3.2f, 26}, {30, 3.2f, 16}, {-20, 0, -12}, {-6, 0, -24},
    {10, 6.4f, -18}, {26, 6.4f, -28}, {40, 0, -14}, {-30, 0, 8},   {-26, 3.2f, 30},
    {0, 9.6f, 36},  {16, 9.6f, 40}, {34, 6.4f, 34}, {-38, 0, -30}, {44, 9.6f, 0},
};
// The bomb of a bomb mission, relative to its spawn point.
constexpr eng::Vec3 kBombOffset{8, 0, 12};

enum class Kind { Group, Label, Picture, Button };

struct Widget {
  const char* name;
  const char* parent;  // nullptr: under the HUD canvas
  Kind kind;
  bool active;
  const char* target = nullptr;  // buttons: the object whose operation `name`'s click calls
  const char* op = nullptr;      // buttons: the operation, when it differs from the name
};

constexpr const char* kController = "GameController";
constexpr const char* kSoundToggle = "SoundToggle";

// The mission HUD, notices, banners and screens, in drawing order.
constexpr Widget kHud[] = {
    {"time", nullptr, Kind::Label, true},
    {"AmmoTexting", nullptr, Kind::Label, true},
    {"Coins", nullptr, Kind::Label, true},
    {"Currentmission", nullptr, Kind::Label, true},
    {"DeadEnemiesCount", nullptr, Kind::Label, true},
    {"TotalEnemies", nullptr, Kind::Label, true},
    {"HEALTHbAR", nullptr, Kind::Picture, true},
    {"MiniMap", nullptr, Kind::Picture, true},
    {"CrosshairCanvs", nullptr, Kind::Group, true},
    {"Crosshair", "CrosshairCanvs", Kind::Picture, true},
    {"ControllerPanel", nullptr, Kind::Group, true},
    {"PauseGame", nullptr, Kind::Button, true, kController},
    {"Killeffects 0", nullptr, Kind::Picture, false},
    {"Killeffects 1", nullptr, Kind::Picture, false},
    {"Killeffects 2", nullptr, Kind::Picture, false},
    {"Killeffects 3", nullptr, Kind::Picture, false},
    {"Coins500", nullptr, Kind::Picture, false},
    {"LowAmmo", nullptr, Kind::Picture, false},
    {"CompanionDeatheffect", nullptr, Kind::Picture, false},
    {"HeadshotImage", nullptr, Kind::Picture, false},
    {"VictoryEffect", nullptr, Kind::Picture, false},
    {"DefeatEffect", nullptr, Kind::Picture, false},

    {"SuccessScreen", nullptr, Kind::Group, false},
    {"Victrykills", "SuccessScreen", Kind::Label, true},
    {"VictoryHead", "SuccessScreen", Kind::Label, true},
    {"VictoryCoins", "SuccessScreen", Kind::Label, true},
    {"replay", "SuccessScreen", Kind::Button, true, kController},
    {"moveToNextLevel", "SuccessScreen", Kind::Button, true, kController},
    {"ShowStore", "SuccessScreen", Kind::Button, true, kController},
    {"moveToHome", "SuccessScreen", Kind::Button, true, kController},

    {"LevelFail", nullptr, Kind::Group, false},
    {"FailedKills", "LevelFail", Kind::Label, true},
    {"FailedHead", "LevelFail", Kind::Label, true},
    {"FailedCoins", "LevelFail", Kind::Label, true},
    {"replay (fail)", "LevelFail", Kind::Button, true, kController, "replay"},
    {"ShowStore (fail)", "LevelFail", Kind::Button, true, kController, "ShowStore"},
    {"moveToHome (fail)", "LevelFail", Kind::Button, true, kController, "moveToHome"},

    {"PauseScreen", nullptr, Kind::Group, false},
    {"ResumeGame", "PauseScreen", Kind::Button, true, kController},
    {"replay (pause)", "PauseScreen", Kind::Button, true, kController, "replay"},
    {"ShowStore (pause)", "PauseScreen", Kind::Button, true, kController, "ShowStore"},
    {"moveToHome (pause)", "PauseScreen", Kind::Button, true, kController, "moveToHome"},
    {kSoundToggle, "PauseScreen", Kind::Group, true},
    {"SoundOn", kSoundToggle, Kind::Picture, true},
    {"SoundOFFF", "SoundOn", Kind::Button, true, kSoundToggle},
    {"SoundOff", kSoundToggle, Kind::Picture, false},
    {"SoundOnn", "SoundOff", Kind::Button, true, kSoundToggle},

    // Drawn over everything while the mission is set up.
    {"BlankSscreen", nullptr, Kind::Picture, true},
};

// Builds one scene, keeping what it made by name for the wiring.
class SceneMaker {
 public:
  explicit SceneMaker(eng::Engine& e) : engine_(e) {}

  GameObject& make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject& o = engine_.createObject(name, parent);
    o.setActive(active);
    byName_.try_emplace(name, &o);  // the first of equal names, as find() has it
    return o;
  }
  GameObject& at(const std::string& name) const { return *byName_.at(name); }
  eng::ObjectRef ref(const std::string& name) const { return eng::ObjectRef(byName_.at(name)); }
  eng::Text* text(const std::string& name) const { return at(name).getComponent<eng::Text>(); }
  eng::Engine& engine() const { return engine_; }

 private:
  eng::Engine& engine_;
  std::unordered_map<std::string, GameObject*> byName_;
};

void buildHud(SceneMaker& m) {
  GameObject& hud = m.make("HUD");
  hud.addComponent<eng::Canvas>();
  for (const Widget& w : kHud) {
    GameObject& o = m.make(w.name, w.parent ? &m.at(w.parent) : &hud, w.active);
    o.addComponent<eng::RectTransform>();
    switch (w.kind) {
      case Kind::Group: break;
      case Kind::Label: o.addComponent<eng::Text>(); break;
      case Kind::Picture: o.addComponent<eng::Image>(); break;
      case Kind::Button:
        o.addComponent<eng::Image>();
        o.addComponent<eng::Button>();
        break;
    }
  }
  // Bindings once every target exists.
  for (const Widget& w : kHud)
    if (w.kind == Kind::Button)
      m.at(w.name).getComponent<eng::Button>()->onClick.push_back(
          eng::UiBinding{m.ref(w.target), w.op ? w.op : w.name, {}});

  auto& bar = *m.at("HEALTHbAR").getComponent<eng::Image>();
  bar.type = eng::ImageType::Filled;
  bar.fillMethod = eng::FillMethod::Horizontal;
  bar.color = eng::Color::green();
  m.at("BlankSscreen").getComponent<eng::Image>()->color = eng::Color::black();

  auto& toggle = m.at(kSoundToggle).addComponent<PauseSoundOnOff>();
  toggle.SoundOn = m.ref("SoundOn");
  toggle.SoundOff = m.ref("SoundOff");
}

void buildPlayer(SceneMaker& m) {
  GameObject& player = m.make("FpsPlyer");
  player.setTag("Player");
  player.addComponent<FPSPlayer>();
  GameObject& cam = m.make("Main Camera", &player);
  cam.setTag("MainCamera");
  cam.transform().setLocalPosition({0, 1.6f, 0});
  cam.addComponent<eng::Camera>();

  GameObject& view = m.make("fpsWeapon", &cam);
  GameObject& inventoryObj = m.make("FPS Weapons", &view);
  auto& inventory = inventoryObj.addComponent<PlayerWeapons>();
  inventory.playerObj = &player;
  inventory.cameraObj = &cam;
  GameObject& pivot = m.make("Weapon Pivot V Bob", &inventoryObj);
  // Every slot is owned here; the store and the loadout decide which one is drawn.
  for (int i = 0; i < kWeaponSlots; ++i) {
    GameObject& slot = m.make("Slot " + std::to_string(i), &pivot, false);
    auto& w = slot.addComponent<WeaponBehavior>();
    w.haveWeapon = true;
    w.unarmed = i == PlayerWeapons::kUnarmedSlot;
    w.bulletsLeft = w.unarmed ? 0 : w.bulletsPerClip;
    inventory.weaponOrder.push_back(&slot);
  }
  inventory.grenadeOrder.push_back(inventory.weaponOrder.back());

  GameObject& companion = m.make("CompanionAi", nullptr, false);
  companion.setTag("Player1");
}

void buildBomb(SceneMaker& m, GameObject& level, int mission) {
  GameObject& bomb = m.make("Bomb", &level);
  bomb.transform().setPosition(kSpawnpoints[mission] + kBombOffset);
  bomb.addComponent<eng::Renderer>().size = {0.6f, 0.4f, 0.4f};
  // The player defuses by standing within reach of the bomb.
  auto& reach = bomb.addComponent<eng::BoxCollider>();
  reach.isTrigger = true;
  reach.size = {3, 2.5f, 3};
  auto& defuse = bomb.addComponent<eng::AudioSource>();
  defuse.clip = eng::AudioClip::make("BombDefuse", 1.2f);
  defuse.loop = true;
  defuse.setEnabled(false);  // plays while the player holds

  GameObject& ui = m.make("Bomb HUD", &level);
  ui.addComponent<eng::Canvas>();
  GameObject& countdown = m.make("BombTimeController", &ui);
  auto& clock = countdown.addComponent<BombTimeController>();
  clock.time = &m.make("time", &countdown).addComponent<eng::Text>();

  GameObject& indicator = m.make("UiImage", &ui, false);
  m.make("Background", &indicator).addComponent<eng::Image>();
  auto& fill = m.make("Fill", &indicator).addComponent<eng::Image>();
  fill.type = eng::ImageType::Filled;
  fill.fillAmount = 0;

  auto& hold = bomb.addComponent<BombDisposeScript>();
  hold.time = &m.make("time", &ui).addComponent<eng::Text>();
  hold.UiImage = &indicator;
}

void buildMissions(SceneMaker& m, GameController& gc) {
  GameObject& missions = m.make("Missions");
  GameObject& spawns = m.make("Spawn points");
  for (int i = 0; i < kMissions; ++i) {
    const std::string n = std::to_string(i);
    GameObject& level = m.make("Levels " + n, &missions, false);
    GameObject& spawn = m.make("Spawnpoints " + n, &spawns);
    spawn.transform().setPosition(kSpawnpoints[i]);
    gc.Levels.push_back(&level);
    gc.Spawnpoints.push_back(&spawn);
  }
  for (int mission : kBombMissions) buildBomb(m, m.at("Levels " + std::to_string(mission)), mission);
}

void buildController(SceneMaker& m) {
  GameObject& obj = m.at(kController);
  auto& voice = obj.addComponent<eng::AudioSource>();
  voice.clip = eng::AudioClip::make("GoodLuck", 2.1f);
  voice.setEnabled(false);  // enabled 2 s into the mission, which plays the line

  auto& gc = obj.addComponent<GameController>();
  gc.WhatisThat = eng::AudioClip::make("WhatisThat", 1.4f);
  for (int i = 0; i < kKillEffects; ++i) gc.Killeffects.push_back(m.ref("Killeffects " + std::to_string(i)));

  GameObject& eagle = m.make("Eaglesound", nullptr, false);
  eagle.addComponent<eng::AudioSource>().clip = eng::AudioClip::make("EagleCry", 3.0f);
  GameObject& instances = m.make("Instaniateobjects");

  gc.Eaglesound = &eagle;
  gc.BlankSscreen = m.ref("BlankSscreen");
  gc.InstanceObjects = &instances;
  gc.Coins500 = m.ref("Coins500");
  gc.LowAmmo = m.ref("LowAmmo");
  gc.CompanionDeatheffect = m.ref("CompanionDeatheffect");
  gc.DefeatEffect = m.ref("DefeatEffect");
  gc.ControllerPanel = m.ref("ControllerPanel");
  gc.fpsWeapon = m.ref("fpsWeapon");
  gc.VictoryEffect = m.ref("VictoryEffect");
  gc.CompanionAi = m.ref("CompanionAi");
  gc.HeadshotImage = m.ref("HeadshotImage");
  gc.CrosshairCanvs = m.ref("CrosshairCanvs");
  gc.FpsPlyer = m.ref("FpsPlyer");
  gc.time = m.text("time");
  gc.SuccessScreen = m.ref("SuccessScreen");
  gc.LevelFail = m.ref("LevelFail");
  gc.PauseScreen = m.ref("PauseScreen");
  gc.MiniMap = m.ref("MiniMap");
  gc.CurrentWeapon = m.ref("Slot 0");
  gc.AmmoTexting = m.text("AmmoTexting");
  gc.Coins = m.text("Coins");
  gc.Currentmission = m.text("Currentmission");
  gc.FailedKills = m.text("FailedKills");
  gc.FailedHead = m.text("FailedHead");
  gc.FailedCoins = m.text("FailedCoins");
  gc.Victrykills = m.text("Victrykills");
  gc.VictoryHead = m.text("VictoryHead");
  gc.VictoryCoins = m.text("VictoryCoins");
  gc.DeadEnemiesCount = m.text("DeadEnemiesCount");
  gc.TotalEnemies = m.text("TotalEnemies");
  gc.HEALTHbAR = m.at("HEALTHbAR").getComponent<eng::Image>();
  buildMissions(m, gc);
}

void buildScene(eng::Engine& engine) {
  ensurePersistentObjects(engine);
  SceneMaker m(engine);
  // The controller's targets first, so that the buttons can be bound to it.
  m.make(kController);
  buildHud(m);
  buildPlayer(m);
  buildController(m);
}

}  // namespace

void registerBuildingV2(eng::Engine& engine) { engine.registerScene(kBuildingV2Scene, buildScene); }
