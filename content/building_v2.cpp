#include "content/building_v2.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "content/bootstrap.h"
#include "content/layers.h"
#include "content/player_rig.h"
#include "content/weapon_templates.h"
#include "core/pause_sound_on_off.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/physics/colliders.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace {

using eng::GameObject;

constexpr int kMissions = 20;
constexpr int kKillEffects = 4;

// The floor each mission starts on; the companion appears 3 m to the side.
constexpr eng::Vec3 kSpawnpoints[kMissions] = {
    {0, 0, 0},      {12, 0, 4},    {24, 0, -6},  {36, 0, 2},    {-10, 0, 18},
    {4, 3.2f, 20},  {18, 3.2f, 26}, {30, 3.2f, 16}, {-20, 0, -12}, {-6, 0, -24},
    {10, 6.4f, -18}, {26, 6.4f, -28}, {40, 0, -14}, {-30, 0, 8},   {-26, 3.2f, 30},
    {0, 9.6f, 36},  {16, 9.6f, 40}, {34, 6.4f, 34}, {-38, 0, -30}, {44, 9.6f, 0},
};
// The bomb of a bomb mission, relative to its spawn point.
constexpr eng::Vec3 kBombOffset{8, 0, 12};

// Spawn points mark where the player's body centre stands: the controller puts the rig's root
// there, and a standing 2 m capsule has its centre 1 m above the floor.
constexpr float kBodyCentreHeight = 1.0f;

// The building: one ground floor inside four walls, and a storey slab under every raised spawn
// point (and its bomb), wide enough to walk around on.
constexpr eng::Vec3 kGroundCentre{0, -0.5f, 12.5f};
constexpr eng::Vec3 kGroundSize{130, 1, 125};
constexpr float kWallHeight = 4;
constexpr float kWallThickness = 1;
constexpr float kStoreyMargin = 15;
constexpr float kStoreyThickness = 0.4f;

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

GameObject& slab(eng::Engine& e, GameObject& parent, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                 const std::shared_ptr<eng::Material>& material) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setPosition(centre);
  o.setLayer(layers::kGround);
  o.addComponent<eng::BoxCollider>().size = size;
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = eng::MeshKind::Box;
  r.size = size;
  r.setSharedMaterial(material);
  return o;
}

bool isBombMission(int mission) {
  for (int b : kBombMissions)
    if (b == mission) return true;
  return false;
}

// Active from the first frame: the player stands on it before the mission content switches on.
void buildGeometry(SceneMaker& m) {
  eng::Engine& e = m.engine();
  GameObject& root = m.make("Level Geometry");
  const auto concrete = eng::Material::create("Concrete", eng::Color(0.6f, 0.6f, 0.6f));
  slab(e, root, "Ground", kGroundCentre, kGroundSize, concrete);

  const eng::Vec3 half = kGroundSize * 0.5f;
  const float wallY = kWallHeight / 2;
  const float t = kWallThickness;
  struct Wall {
    const char* name;
    eng::Vec3 centre;
    eng::Vec3 size;
  };
  const Wall walls[] = {
      {"Wall North", {kGroundCentre.x, wallY, kGroundCentre.z + half.z + t / 2}, {kGroundSize.x + 2 * t, kWallHeight, t}},
      {"Wall South", {kGroundCentre.x, wallY, kGroundCentre.z - half.z - t / 2}, {kGroundSize.x + 2 * t, kWallHeight, t}},
      {"Wall East", {kGroundCentre.x + half.x + t / 2, wallY, kGroundCentre.z}, {t, kWallHeight, kGroundSize.z}},
      {"Wall West", {kGroundCentre.x - half.x - t / 2, wallY, kGroundCentre.z}, {t, kWallHeight, kGroundSize.z}},
  };
  for (const Wall& w : walls) slab(e, root, w.name, w.centre, w.size, concrete);

  for (int i = 0; i < kMissions; ++i) {
    const eng::Vec3 spawn = kSpawnpoints[i];
    if (spawn.y <= 0) continue;
    const eng::Vec3 margin(kStoreyMargin, 0, kStoreyMargin);
    eng::Vec3 lo = spawn - margin, hi = spawn + margin;
    if (isBombMission(i)) {
      const eng::Vec3 bomb = spawn + kBombOffset;
      lo = eng::Vec3(std::min(lo.x, bomb.x - kStoreyMargin), 0, std::min(lo.z, bomb.z - kStoreyMargin));
      hi = eng::Vec3(std::max(hi.x, bomb.x + kStoreyMargin), 0, std::max(hi.z, bomb.z + kStoreyMargin));
    }
    const eng::Vec3 centre((lo.x + hi.x) / 2, spawn.y - kStoreyThickness / 2, (lo.z + hi.z) / 2);
    slab(e, root, "Storey " + std::to_string(i), centre, {hi.x - lo.x, kStoreyThickness, hi.z - lo.z}, concrete);
  }
}

eng::Vec3 standingAt(int mission) { return kSpawnpoints[mission] + eng::Vec3(0, kBodyCentreHeight, 0); }

// The parts of the player rig the controller is wired to.
struct PlayerParts {
  GameObject* root = nullptr;
  GameObject* weapons = nullptr;
  GameObject* firstSlot = nullptr;
};

// The rig stands where the controller will put it for the stored mission, so that the view
// never swoops across the building at the start; a stored value the scene cannot use starts it
// at the first spawn point (the controller then leaves for the level list).
PlayerParts buildPlayer(SceneMaker& m) {
  eng::Engine& e = m.engine();
  int mission = e.settings().getInt(keys::Level, 0);
  if (mission < 0 || mission >= kMissions) mission = 0;
  PlayerParts parts;
  parts.root = spawnPlayerRig(e, standingAt(mission), eng::Quat::identity());
  if (!parts.root) {
    eng::log::warning("Building_v2: the player rig could not be made; the mission runs without a player");
  } else {
    eng::Transform& t = parts.root->transform();
    if (eng::Transform* w = t.find("FPS Weapons")) parts.weapons = &w->gameObject();
    if (eng::Transform* s = t.find("FPS Weapons/Weapon Pivot/Weapon Pivot V Bob/Slot 0")) parts.firstSlot = &s->gameObject();
  }

  GameObject& companion = m.make("CompanionAi", nullptr, false);
  companion.setTag("Player1");
  return parts;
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
    spawn.transform().setPosition(standingAt(i));
    gc.Levels.push_back(&level);
    gc.Spawnpoints.push_back(&spawn);
  }
  for (int mission : kBombMissions) buildBomb(m, m.at("Levels " + std::to_string(mission)), mission);
  for (int i = 0; i < kMissions; ++i)
    weapon_content::placeMissionProps(m.engine(), m.at("Levels " + std::to_string(i)), standingAt(i), i);
}

void buildController(SceneMaker& m, const PlayerParts& player) {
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
  gc.fpsWeapon = player.weapons;
  gc.VictoryEffect = m.ref("VictoryEffect");
  gc.CompanionAi = m.ref("CompanionAi");
  gc.HeadshotImage = m.ref("HeadshotImage");
  gc.CrosshairCanvs = m.ref("CrosshairCanvs");
  gc.FpsPlyer = player.root;
  gc.time = m.text("time");
  gc.SuccessScreen = m.ref("SuccessScreen");
  gc.LevelFail = m.ref("LevelFail");
  gc.PauseScreen = m.ref("PauseScreen");
  gc.MiniMap = m.ref("MiniMap");
  gc.CurrentWeapon = player.firstSlot;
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
  buildGeometry(m);
  weapon_content::tagSurfaces(m.at("Level Geometry"), "Stone");
  const PlayerParts player = buildPlayer(m);
  weapon_content::buildWeaponWorld(engine, player.weapons);
  buildController(m, player);
}

}  // namespace

void registerBuildingV2(eng::Engine& engine) { engine.registerScene(kBuildingV2Scene, buildScene); }
