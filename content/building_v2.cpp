#include "content/building_v2.h"

#include <algorithm>
#include <memory>
#include <string>

#include "characters/squad/tactical_nav_link.h"
#include "content/kit.h"
#include "content/mission_cover.h"
#include "content/mission_cutscenes.h"
#include "content/mission_hud.h"
#include "content/mission_soldiers.h"
#include "content/npc_templates.h"
#include "content/player_rig.h"
#include "content/touch_controls.h"
#include "content/weapon_templates.h"
#include "content/scenes.h"
#include "content/story_waves.h"
#include "core/mission_table.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace {

using eng::GameObject;
using kit::SceneMaker;

using mission_table::kMissions;
constexpr int kMissionCount = mission_table::kCount;

// The bomb of a bomb mission, relative to its spawn point.
constexpr eng::Vec3 kBombOffset{8, 0, 12};

// The building: one ground floor inside four walls, and a storey slab under every raised spawn
// point, its bomb and its layout, wide enough to walk around on. Each mission's floor is a plot
// of its own on its storey (the table's spawn points keep them apart), reaching from a few
// metres behind the start to past its soldiers' walls.
constexpr eng::Vec3 kGroundCentre{0, -0.5f, 12.5f};
constexpr eng::Vec3 kGroundSize{130, 1, 125};
constexpr float kWallHeight = 4;
constexpr float kWallThickness = 1;
constexpr float kStoreyMargin = 3;    // round the layout's soldiers, walls and routes
constexpr float kStoreyBehind = 8;    // behind the start
constexpr float kStoreyThickness = 0.4f;

// The player's parts the controller drives, kept by the names the rig gives them.
constexpr kit::Wire<GameController> kPlayerWiring[] = {
    kit::field<&GameController::FpsPlyer>(player_rig::kRootName),
    kit::field<&GameController::fpsWeapon>(names::FPSWeapons),
    kit::field<&GameController::CurrentWeapon>("Slot 0"),
};

// Active from the first frame: the player stands on it before the mission content switches on.
void buildGeometry(SceneMaker& m) {
  eng::Engine& e = m.engine();
  GameObject& root = m.make("Level Geometry");
  const auto concrete = eng::Material::create("Concrete", eng::Color(0.6f, 0.6f, 0.6f), eng::SurfaceLook::Concrete);
  // The building is open to a clear sky with a few clouds.
  eng::RenderSettings::of(e).skybox = eng::Material::create("Sky", eng::Color(0.24f, 0.45f, 0.75f));
  const auto brick = eng::Material::create("Brick", eng::Color(0.8f, 0.78f, 0.76f), eng::SurfaceLook::Brick);
  kit::solidBox(e, &root, "Ground", kGroundCentre, kGroundSize, concrete);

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
  for (const Wall& w : walls) kit::solidBox(e, &root, w.name, w.centre, w.size, brick);

  const eng::Vec3 inLo = kGroundCentre - half, inHi = kGroundCentre + half;
  for (int i = 0; i < kMissionCount; ++i) {
    const mission_table::Mission& row = kMissions[i];
    const eng::Vec3 spawn = row.spawn;
    if (spawn.y <= 0) continue;
    eng::Vec3 lo = spawn - eng::Vec3(kStoreyMargin, 0, kStoreyBehind), hi = spawn + eng::Vec3(kStoreyMargin, 0, 0);
    auto take = [&](eng::Vec3 p) {
      lo = eng::Vec3(std::min(lo.x, p.x - kStoreyMargin), 0, std::min(lo.z, p.z - kStoreyMargin));
      hi = eng::Vec3(std::max(hi.x, p.x + kStoreyMargin), 0, std::max(hi.z, p.z + kStoreyMargin));
    };
    if (row.bomb) take(spawn + kBombOffset);
    const mission_table::Layout& layout = *row.layout;
    for (int k = 0; k < std::min(row.enemies, layout.spotCount); ++k) take(spawn + layout.spots[k].at);
    take(spawn + layout.playerWall);
    for (const eng::Vec3& p : layout.post.left) take(spawn + p);
    for (const eng::Vec3& p : layout.post.right) take(spawn + p);
    // Inside the building's walls.
    lo = eng::Vec3(std::max(lo.x, inLo.x), 0, std::max(lo.z, inLo.z));
    hi = eng::Vec3(std::min(hi.x, inHi.x), 0, std::min(hi.z, inHi.z));
    const eng::Vec3 centre((lo.x + hi.x) / 2, spawn.y - kStoreyThickness / 2, (lo.z + hi.z) / 2);
    kit::solidBox(e, &root, "Storey " + std::to_string(i), centre, {hi.x - lo.x, kStoreyThickness, hi.z - lo.z},
                  concrete);
  }
  for (int i = 0; i < kMissionCount; ++i) mission_cover::buildCoverWalls(m, root, kMissions, i);

  // Waist-high walls the soldiers vault over their links, off the missions' plots: one on the
  // ground floor between the east plots and one behind mission 15's start on its storey.
  struct LowWall {
    eng::Vec3 centre;
    float length;
  };
  const LowWall lowWalls[] = {{{40, 0, 31}, 16}, {{0, 9.6f, 34}, 16}};
  for (std::size_t i = 0; i < std::size(lowWalls); ++i) {
    const LowWall& w = lowWalls[i];
    const std::string n = std::to_string(i);
    kit::solidBox(e, &root, "Low Wall " + n, w.centre + eng::Vec3(0, 0.5f, 0), {w.length, 1, 0.3f}, brick);
    GameObject& link = m.make("Vault Link " + n, &root);
    link.transform().setPosition(w.centre);
    auto& off = link.addComponent<eng::OffMeshLink>();
    off.start = {0, 0, -1};
    off.end = {0, 0, 1};
    link.addComponent<Brisvane::TacticalNavLink>().linkType = Brisvane::TacticalNavLink::Vault;
  }
}

// Spawn points mark where the player's body centre stands: the controller puts the rig's root
// there.
eng::Vec3 standingAt(int mission) { return kMissions[mission].spawn + eng::Vec3(0, player_rig::kBodyCentreHeight, 0); }

// The rig stands where the controller will put it for the stored mission, so that the view
// never swoops across the building at the start; a stored value the scene cannot use starts it
// at the first spawn point (the controller then leaves for the level list). Its parts are kept
// for the controller's wiring.
void buildPlayer(SceneMaker& m) {
  eng::Engine& e = m.engine();
  int mission = e.settings().getInt(keys::Level, 0);
  if (!mission_table::find(mission)) mission = 0;
  if (GameObject* root = spawnPlayerRig(e, standingAt(mission), eng::Quat::identity())) {
    m.keep(player_rig::kRootName, *root);
    mission_soldiers::makeStoryPlayerTarget(*root);
    if (GameObject* weapons = player_rig::weaponObject(*root)) m.keep(names::FPSWeapons, *weapons);
    if (GameObject* slot = player_rig::weaponSlot(*root, 0)) m.keep("Slot 0", *slot);
  } else {
    eng::log::warning("Building_v2: the player rig could not be made; the mission runs without a player");
  }

  mission_soldiers::buildCompanion(m);
}

void buildBomb(SceneMaker& m, GameObject& level, int mission) {
  GameObject& bomb = m.make("Bomb", &level);
  bomb.transform().setPosition(kMissions[mission].spawn + kBombOffset);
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
  for (int i = 0; i < kMissionCount; ++i) {
    const std::string n = std::to_string(i);
    GameObject& level = m.make("Levels " + n, &missions, false);
    GameObject& spawn = m.make("Spawnpoints " + n, &spawns);
    spawn.transform().setPosition(standingAt(i));
    gc.Levels.push_back(&level);
    gc.Spawnpoints.push_back(&spawn);
  }
  for (int i = 0; i < kMissionCount; ++i)
    if (GameObject* level = m.find("Levels " + std::to_string(i)); level && kMissions[i].bomb) buildBomb(m, *level, i);
  for (int i = 0; i < kMissionCount; ++i)
    if (GameObject* level = m.find("Levels " + std::to_string(i))) {
      weapon_content::placeMissionProps(m.engine(), *level, standingAt(i), i);
      npc_content::placeMissionNpcs(m.engine(), *level, standingAt(i), i);
    }
  for (int i = 0; i < kMissionCount; ++i)
    if (GameObject* level = m.find("Levels " + std::to_string(i))) {
      mission_cover::placeMissionCover(m, *level, kMissions, i);
      mission_soldiers::placeMissionSoldiers(m, *level, i);
    }
}

void buildController(SceneMaker& m, GameObject& obj) {
  auto& voice = obj.addComponent<eng::AudioSource>();
  voice.clip = eng::AudioClip::make("GoodLuck", 2.1f);
  voice.setEnabled(false);  // enabled 2 s into the mission, which plays the line

  auto& gc = obj.addComponent<GameController>();
  gc.WhatisThat = eng::AudioClip::make("WhatisThat", 1.4f);

  GameObject& eagle = m.make("Eaglesound", nullptr, false);
  eagle.addComponent<eng::AudioSource>().clip = eng::AudioClip::make("EagleCry", 3.0f);
  // The air of the place under the whole mission: the music is turned down here, and the pause
  // and result screens stop time, not sound.
  auto& air = m.make("Ambience").addComponent<eng::AudioSource>();
  air.clip = eng::AudioClip::make("Mission Wind", 6);
  air.loop = true;
  air.volume = 0.35f;
  m.make("Instaniateobjects");
  npc_content::buildNpcManager(m.engine());

  wireMissionController(m, gc);
  kit::wire(m, gc, kPlayerWiring, "Building_v2");
  buildMissions(m, gc);
}

void buildScene(eng::Engine& engine) {
  SceneMaker m(engine);
  // The controller's object first, so that the buttons can be bound to it.
  GameObject& controller = m.make(names::GameController);
  mission_soldiers::buildSquadWorld(m);
  buildMissionHud(m);
  buildGeometry(m);
  if (GameObject* geometry = m.find("Level Geometry")) weapon_content::tagSurfaces(*geometry, "Stone");
  buildPlayer(m);
  story_waves::build(m);
  GameObject* rig = m.find(player_rig::kRootName);
  GameObject* panel = m.find("ControllerPanel");
  GameObject* crosshair = m.find("CrosshairCanvs");
  if (rig && panel && crosshair) adoptRigControls(m, *rig, *panel, *crosshair);
  weapon_content::buildWeaponWorld(engine, m.find(names::FPSWeapons));
  buildController(m, controller);
  buildMissionCutscenes(m);
}

}  // namespace

void registerBuildingV2(eng::Engine& engine) { registerGameScene(engine, kBuildingV2Scene, buildScene); }
