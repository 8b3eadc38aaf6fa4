/*
 * Builds the team-deathmatch arena in code and registers it under its scene name. The tables at
 * the top hold the bots, the HUD widgets, their layout and captions, the controller's fields and
 * the level's boxes, and buildScene turns them into objects. Object names tie it all together: the
 * tables and the builders refer to the same object by the same string, so a rename has to be made
 * everywhere it appears. A scene build runs from the controller's object through HUD, level,
 * player and spawner groups to the wiring of the controller's fields, which needs the named
 * objects to exist. The bot templates come from the function given to registerArena, so the same
 * scene can hold fighting soldiers or plain bodies.
 */
#include "content/arena.h"

#include <memory>
#include <string>
#include <string_view>

#include "characters/squad/cover_node_script.h"
#include "characters/squad/health_script.h"
#include "characters/waves/npc_spawner.h"
#include "content/agent_templates.h"
#include "content/mission_soldiers.h"
#include "characters/waves/wave_manager.h"
#include "content/kit.h"
#include "content/mission_hud.h"
#include "content/player_rig.h"
#include "content/scenes.h"
#include "content/touch_controls.h"
#include "content/weapon_templates.h"
#include "core/layers.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "deathmatch/name_tags.h"
#include "deathmatch/operation_names.h"
#include "deathmatch/tdm_controller.h"
#include "missions/enemy_healthbar.h"
#include "missions/highlight_effect.h"
#include "missions/operation_names.h"
#include "player/mini_map_feed.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace arena {

// The player's team stands near the south end (z -34 to -36) and the enemies near the north end (z
// 34 to 36) of a yard that reaches z -40 to 40. kBots must equal the number of rows: an extra row
// does not compile, but a missing one leaves a zeroed entry whose null tag would be turned into a
// std::string.
const BotEntry kBotTable[kBots] = {
    {"Player1", names::SquadSpawners, true, {-8, 1, -34}},
    {"Player2", names::Squad2Spawners, true, {0, 1, -36}},
    {"Player3", names::Squad3Spawners, true, {8, 1, -34}},
    {"Enemy1", names::Enemy1Spawners, false, {-12, 1, 34}},
    {"Enemy2", names::Enemy2Spawners, false, {-4, 1, 36}},
    {"Enemy3", names::Enemy3Spawners, false, {4, 1, 36}},
    {"Enemy4", names::Enemy4Spawners, false, {12, 1, 34}},
};

namespace {

using eng::GameObject;
using kit::field;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

constexpr const char* kController = names::GameController;
// A bot comes back this long after its group is told of its death (the warm-up of its wave).
constexpr float kBotReturnSeconds = 1;
// Copies of each bot made with its first: enough for the deaths of a match, so bringing a bot
// back does not copy his template in the middle of the fight.
constexpr int kBotStock = 6;

// Rows give the name, the parent, the kind, the starting state and, for buttons, the target object
// and operation. Each parent stands above its children. The three result panels offer the same
// three operations, so their buttons carry suffixes such as "(fail)" and "(draw)": names are the
// lookup keys in the layout and caption tables and must stay distinct.
constexpr Widget kHud[] = {
    {"time", nullptr, WidgetKind::Label, true},
    {"PlayerKills", nullptr, WidgetKind::Label, true},
    {"EnemyKills", nullptr, WidgetKind::Label, true},
    {"Healthbar", nullptr, WidgetKind::Group, true},
    {"HEALTHbAR", "Healthbar", WidgetKind::Picture, true},
    {"MiniMap", nullptr, WidgetKind::Picture, true},
    {"CrosshairCanvs", nullptr, WidgetKind::Group, true},
    {"Crosshair", "CrosshairCanvs", WidgetKind::Picture, true},
    {"ControllerPanel", nullptr, WidgetKind::Group, true},
    {"PauseGame", nullptr, WidgetKind::Button, true, kController, ops::PauseGame},
    {"GiveKnife", "ControllerPanel", WidgetKind::Button, true, kController, ops::GiveKnife},
    {"GivePistol", "ControllerPanel", WidgetKind::Button, true, kController, ops::GivePistol},
    {"InvincibleObj", nullptr, WidgetKind::Picture, false},
    {"VictoryEffect", nullptr, WidgetKind::Picture, false},
    {"DefeatEffect", nullptr, WidgetKind::Picture, false},
    {"DrawEffect", nullptr, WidgetKind::Picture, false},

    {"SuccessPanel", nullptr, WidgetKind::Group, false},
    {"goToNextMatch", "SuccessPanel", WidgetKind::Button, true, kController, ops::goToNextMatch},
    {"ShowStore", "SuccessPanel", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome", "SuccessPanel", WidgetKind::Button, true, kController, ops::moveToHome},
    {"Failpanel", nullptr, WidgetKind::Group, false},
    {"goToNextMatch (fail)", "Failpanel", WidgetKind::Button, true, kController, ops::goToNextMatch},
    {"ShowStore (fail)", "Failpanel", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome (fail)", "Failpanel", WidgetKind::Button, true, kController, ops::moveToHome},
    {"Drawpanel", nullptr, WidgetKind::Group, false},
    {"goToNextMatch (draw)", "Drawpanel", WidgetKind::Button, true, kController, ops::goToNextMatch},
    {"ShowStore (draw)", "Drawpanel", WidgetKind::Button, true, kController, ops::ShowStore},
    {"moveToHome (draw)", "Drawpanel", WidgetKind::Button, true, kController, ops::moveToHome},

    {"PauseScreen", nullptr, WidgetKind::Group, false},
    {"ResumeGame", "PauseScreen", WidgetKind::Button, true, kController, ops::ResumeGame},
    {"moveToHome (pause)", "PauseScreen", WidgetKind::Button, true, kController, ops::moveToHome},

    {"BlankSscreen", nullptr, WidgetKind::Picture, true},
};

// Pairs each controller field with the name of the object it receives. The names come from several
// builders: the HUD table, the player rig, and the loose objects made in buildScene. A new row
// therefore needs its object made, or kept under that name, before the wiring call.
constexpr kit::Wire<TDM_Controller> kWiring[] = {
    field<&TDM_Controller::Levels>("Arena"),
    field<&TDM_Controller::Spawnpoints>("Spawnpoints 0"),
    field<&TDM_Controller::Healthbar>("Healthbar"),
    field<&TDM_Controller::PauseScreen>("PauseScreen"),
    field<&TDM_Controller::SuccessPanel>("SuccessPanel"),
    field<&TDM_Controller::Failpanel>("Failpanel"),
    field<&TDM_Controller::Drawpanel>("Drawpanel"),
    field<&TDM_Controller::InvincibleObj>("InvincibleObj"),
    field<&TDM_Controller::MiniMap>("MiniMap"),
    field<&TDM_Controller::InstanceObjects>(names::Instaniateobjects),
    field<&TDM_Controller::ControllerPanel>("ControllerPanel"),
    field<&TDM_Controller::fpsWeapon>(names::FPSWeapons),
    field<&TDM_Controller::VictoryEffect>("VictoryEffect"),
    field<&TDM_Controller::DefeatEffect>("DefeatEffect"),
    field<&TDM_Controller::DrawEffect>("DrawEffect"),
    field<&TDM_Controller::CrosshairCanvs>("CrosshairCanvs"),
    field<&TDM_Controller::BlankSscreen>("BlankSscreen"),
    field<&TDM_Controller::FpsPlyer>(player_rig::kRootName),
    field<&TDM_Controller::time>("time"),
    field<&TDM_Controller::killcam>("killcam"),
    field<&TDM_Controller::weaponcam>("weaponcam"),
    field<&TDM_Controller::ActiveGun>("ActiveGun"),
    field<&TDM_Controller::HEALTHbAR>("HEALTHbAR"),
    field<&TDM_Controller::PlayerKills>("PlayerKills"),
    field<&TDM_Controller::EnemyKills>("EnemyKills"),
};

// The arena: a walled yard 60 x 80 with the two teams' bases at the short ends, three lanes
// split by long walls, and crates and low walls for cover along each lane.
struct Block {
  const char* name;
  // The middle of the box, so a box resting on the ground has its y at half its height: a crate
  // 1.2 high is centred at 0.6. The ground slab itself is 1 thick and centred at -0.5, which puts
  // its top at y 0.
  eng::Vec3 centre;
  // Full lengths, not half lengths.
  eng::Vec3 size;
};
// The outer walls stand just outside the yard: "Wall North" is 1 thick at z 40.5, so its inner
// face is at z 40, the ground's edge. The north and south walls are 62 long, the yard's 60 plus
// the thickness of both side walls, which closes the corners. Names and heights matter too,
// because buildLevel picks the material from them.
constexpr Block kBlocks[] = {
    {"Ground", {0, -0.5f, 0}, {60, 1, 80}},
    {"Wall North", {0, 2, 40.5f}, {62, 4, 1}},
    {"Wall South", {0, 2, -40.5f}, {62, 4, 1}},
    {"Wall East", {30.5f, 2, 0}, {1, 4, 80}},
    {"Wall West", {-30.5f, 2, 0}, {1, 4, 80}},
    {"Lane Wall West", {-10, 1.5f, 0}, {1, 3, 40}},
    {"Lane Wall East", {10, 1.5f, 0}, {1, 3, 40}},
    {"Crate Mid", {0, 0.6f, 0}, {3, 1.2f, 3}},
    {"Crate Mid North", {2, 0.6f, 10}, {2, 1.2f, 2}},
    {"Crate Mid South", {-2, 0.6f, -10}, {2, 1.2f, 2}},
    {"Low Wall West North", {-20, 0.6f, 12}, {6, 1.2f, 0.6f}},
    {"Low Wall West South", {-20, 0.6f, -12}, {6, 1.2f, 0.6f}},
    {"Low Wall East North", {20, 0.6f, 12}, {6, 1.2f, 0.6f}},
    {"Low Wall East South", {20, 0.6f, -12}, {6, 1.2f, 0.6f}},
    {"Base Cover South", {0, 0.6f, -26}, {10, 1.2f, 0.6f}},
    {"Base Cover North", {0, 0.6f, 26}, {10, 1.2f, 0.6f}},
};

void buildLevel(SceneMaker& m) {
  eng::Engine& e = m.engine();
  GameObject& root = m.make("Level Geometry");
  const auto concrete = eng::Material::create("Concrete", eng::Color(0.6f, 0.6f, 0.6f), eng::SurfaceLook::Concrete);
  // The building is open to a clear sky with a few clouds.
  eng::RenderSettings::of(e).skybox = eng::Material::create("Sky", eng::Color(0.24f, 0.45f, 0.75f));
  const auto brick = eng::Material::create("Brick", eng::Color(0.8f, 0.78f, 0.76f), eng::SurfaceLook::Brick);
  const auto wood = eng::Material::create("Crate Wood", eng::Color(0.62f, 0.5f, 0.34f), eng::SurfaceLook::Wood);
  // Walls above head height in brick, crates in wood, floors and low cover in concrete.
  for (const Block& b : kBlocks) {
    // The name's prefix alone makes a box a crate, so renaming one changes its look.
    const bool crate = std::string_view(b.name).starts_with("Crate");
    // The crate test comes first and height decides the rest: lane walls (3) and outer walls (4)
    // exceed 2 and become brick, while a low wall of 1.2 becomes concrete.
    kit::solidBox(e, &root, b.name, b.centre, b.size, crate ? wood : b.size.y > 2 ? brick : concrete);
  }
  // A cover node on both sides of every low piece of cover, for the soldiers' cover search.
  GameObject& covers = m.make("Cover Nodes");
  for (const Block& b : kBlocks) {
    if (b.size.y > 1.5f || b.size.y < 0.5f) continue;
    for (float side : {-1.0f, 1.0f}) {
      GameObject& node = m.make(std::string(b.name) + (side < 0 ? " Cover S" : " Cover N"), &covers);
      node.setTag("Cover");
      // Puts the node at the foot of the box and 0.8 clear of its face. For "Crate Mid" (centre y
      // 0.6, size 3 x 1.2 x 3) that is y 0.6 - 0.6 = 0 and z at plus or minus (1.5 + 0.8) = 2.3.
      // Only the z sides get nodes, since the teams' bases lie north and south of the cover.
      node.transform().setPosition(b.centre + eng::Vec3(0, -b.size.y / 2, side * (b.size.z / 2 + 0.8f)));
      node.addComponent<Brisvane::CoverNodeScript>().layerMask = layers::bit(layers::kGround);
    }
  }
}

// One bot's group: a wave manager with one spawner and one wave of one copy of its template.
void buildSpawnerGroup(SceneMaker& m, GameObject& arenaRoot, const BotEntry& entry, GameObject& botTemplate) {
  // The group hangs under the arena content object, which buildScene makes switched off, so the
  // group becomes active only together with it.
  GameObject& group = m.make(entry.spawners, &arenaRoot);
  auto& waves = group.addComponent<WaveManager>();
  waves.warmupTime = kBotReturnSeconds;
  waves.waveStartFx = eng::AudioClip::make("WaveStart", 0.5f);
  GameObject& point = m.make(std::string(entry.spawners) + " 0", &group);
  point.transform().setPosition(entry.spawn);
  // Each team faces the other's base.
  point.transform().setRotation(eng::Quat::euler(0, entry.playerTeam ? 0.0f : 180.0f, 0));
  auto& spawner = point.addComponent<NPCSpawner>();
  // Manager and spawner refer to each other: the spawner gets its manager here, and the manager's
  // list gets the spawner below. Both links are needed for a group.
  spawner.WaveManager = &waves;
  spawner.pauseSpawning = true;
  spawner.stockedCopies = kBotStock;
  waves.NpcSpawners.emplace_back(&spawner);
  // Each list holds one entry to go with the group's single spawner: one copy, no delay, of this
  // bot's own template.
  MultiDimensionalInt row;
  row.NpcCounts = {1};
  row.NpcLoads = {1};
  row.NpcDelay = {0};
  row.NpcTypes = {eng::ObjectRef(&botTemplate)};
  // The row is moved into the manager, so it must not be read after this.
  waves.waves.push_back(std::move(row));
}

// The match HUD on the 1280 x 720 reference canvas: both scores either side of the match clock
// top centre, the mini-map top left, pause top right with the knife and pistol under it, the
// health bar bottom left, the touch controls as in a mission. Result banners head their panels,
// whose buttons sit in a row under them; the pause screen's buttons are centred.
using kit::pinned;
using kit::spanning;
// Pinned rows give an anchor, the widget's centre measured from it, and the size, with y pointing
// up. The clock's centre is 40 below the top edge and it is 56 high, so it covers 12 to 68 below
// that edge. It reaches 110 to each side, and the scores, 110 wide at 170, begin at 115, which
// leaves a gap of 5. Result buttons are 250 wide at steps of 280, so 30 apart.
constexpr kit::Placement kHudLayout[] = {
    pinned("time", kit::kTop, {0, -40}, {220, 56}),
    pinned("PlayerKills", kit::kTop, {-170, -40}, {110, 56}),
    pinned("EnemyKills", kit::kTop, {170, -40}, {110, 56}),
    pinned("MiniMap", kit::kTopLeft, {100, -100}, {170, 170}),
    pinned("PauseGame", kit::kTopRight, {-56, -56}, {76, 76}),
    pinned("GiveKnife", kit::kTopRight, {-80, -150}, {120, 64}),
    pinned("GivePistol", kit::kTopRight, {-220, -150}, {120, 64}),
    pinned("Healthbar", kit::kBottomLeft, {150, 66}, {260, 14}),
    spanning("HEALTHbAR"),
    spanning("CrosshairCanvs"),
    pinned("Crosshair", kit::kCentre, {0, 0}, {6, 6}),
    spanning("ControllerPanel"),
    pinned("InvincibleObj", kit::kTop, {0, -150}, {320, 48}),
    pinned("VictoryEffect", kit::kCentre, {0, 190}, {720, 110}),
    pinned("DefeatEffect", kit::kCentre, {0, 190}, {720, 110}),
    pinned("DrawEffect", kit::kCentre, {0, 190}, {720, 110}),
    spanning("SuccessPanel"),
    pinned("goToNextMatch", kit::kCentre, {-280, -120}, {250, 80}),
    pinned("ShowStore", kit::kCentre, {0, -120}, {250, 80}),
    pinned("moveToHome", kit::kCentre, {280, -120}, {250, 80}),
    spanning("Failpanel"),
    pinned("goToNextMatch (fail)", kit::kCentre, {-280, -120}, {250, 80}),
    pinned("ShowStore (fail)", kit::kCentre, {0, -120}, {250, 80}),
    pinned("moveToHome (fail)", kit::kCentre, {280, -120}, {250, 80}),
    spanning("Drawpanel"),
    pinned("goToNextMatch (draw)", kit::kCentre, {-280, -120}, {250, 80}),
    pinned("ShowStore (draw)", kit::kCentre, {0, -120}, {250, 80}),
    pinned("moveToHome (draw)", kit::kCentre, {280, -120}, {250, 80}),
    spanning("PauseScreen"),
    pinned("ResumeGame", kit::kCentre, {0, 50}, {340, 76}),
    pinned("moveToHome (pause)", kit::kCentre, {0, -50}, {340, 76}),
    spanning("BlankSscreen"),
};
// A null text gives a font size without fixed words, as for the clock and the two scores. buildHud
// also walks this table to find the buttons to tint, so a button without a row here misses the
// common button colour.
constexpr kit::Caption kHudCaptions[] = {
    {"time", nullptr, 36},
    {"PlayerKills", nullptr, 36},
    {"EnemyKills", nullptr, 36},
    {"PauseGame", "II", 26},
    {"GiveKnife", "KNIFE", 22},
    {"GivePistol", "PISTOL", 22},
    {"InvincibleObj", "INVINCIBLE", 26},
    {"VictoryEffect", "VICTORY", 64},
    {"DefeatEffect", "DEFEAT", 64},
    {"DrawEffect", "DRAW", 64},
    {"goToNextMatch", "NEXT MATCH", 26},
    {"ShowStore", "STORE", 28},
    {"moveToHome", "HOME", 28},
    {"goToNextMatch (fail)", "NEXT MATCH", 26},
    {"ShowStore (fail)", "STORE", 28},
    {"moveToHome (fail)", "HOME", 28},
    {"goToNextMatch (draw)", "NEXT MATCH", 26},
    {"ShowStore (draw)", "STORE", 28},
    {"moveToHome (draw)", "HOME", 28},
    {"ResumeGame", "RESUME", 30},
    {"moveToHome (pause)", "HOME", 30},
};
// Small words naming the scores, and the pause screen's heading.
struct HudWords {
  const char* name;
  // Null puts the words directly on the HUD canvas.
  const char* parent;
  const char* text;
  eng::Vec2 anchor, centre, size;
  int fontSize;
  eng::Color colour;
};
// The result headings have the same place and size as the result banners in kHudLayout, but they
// are children of the panels and so appear and vanish with them.
const HudWords kHudWords[] = {
    {"PauseHeading", "PauseScreen", "PAUSED", kit::kCentre, {0, 170}, {760, 80}, 56, eng::Color::white()},
    {"VictoryHeading", "SuccessPanel", "VICTORY", kit::kCentre, {0, 190}, {720, 110}, 64, {0.55f, 1, 0.6f, 1}},
    {"DefeatHeading", "Failpanel", "DEFEAT", kit::kCentre, {0, 190}, {720, 110}, 64, {1, 0.5f, 0.45f, 1}},
    {"DrawHeading", "Drawpanel", "DRAW", kit::kCentre, {0, 190}, {720, 110}, 64, {0.9f, 0.9f, 0.9f, 1}},
};

// The canvas and its widgets come first, because the later steps find them by name. Lookups are
// checked for null, so a widget that is absent is skipped rather than stopping the build.
void buildHud(SceneMaker& m) {
  GameObject& hud = buildHudCanvas(m, kHud);
  if (auto* label = m.get<eng::Text>("time")) label->text = "02 : 00";
  if (GameObject* panel = m.find("ControllerPanel")) buildTouchControls(m, *panel);
  kit::placeWidgets(m, kHudLayout);
  kit::captionWidgets(m, kHudCaptions);
  // The caption table also lists labels and banners; asking for a Button as well as an Image keeps
  // the tint off those.
  for (const kit::Caption& c : kHudCaptions)
    if (auto* image = m.get<eng::Image>(c.name); image && m.get<eng::Button>(c.name))
      image->color = kit::kPlayButtonColour;
  // Has to follow the loop above, which has just given the pause button the common colour.
  if (auto* pause = m.get<eng::Image>("PauseGame")) pause->color = {1, 1, 1, 0.3f};
  // Blue for the player's team and red for the enemy, close to the colours addHealthBar gives the
  // bars over the bots.
  if (auto* t = m.get<eng::Text>("PlayerKills")) t->color = {0.5f, 0.8f, 1, 1};
  if (auto* t = m.get<eng::Text>("EnemyKills")) t->color = {1, 0.5f, 0.45f, 1};
  // The fourth number is the opacity: the mini-map's 0.45 lets the scene show through, while the
  // result banners at 0.85 stay easy to read.
  const struct {
    const char* name;
    eng::Color colour;
  } looks[] = {{"MiniMap", {0.05f, 0.1f, 0.05f, 0.45f}}, {"Crosshair", {1, 1, 1, 0.85f}},
               {"InvincibleObj", {0.1f, 0.3f, 0.6f, 0.7f}}, {"VictoryEffect", {0.05f, 0.35f, 0.1f, 0.85f}},
               {"DefeatEffect", {0.45f, 0.05f, 0.05f, 0.85f}}, {"DrawEffect", {0.3f, 0.3f, 0.3f, 0.85f}}};
  for (const auto& l : looks)
    if (auto* image = m.get<eng::Image>(l.name)) image->color = l.colour;
  if (GameObject* map = m.find("MiniMap")) MiniMapFeed::attachTo(*map);
  // These four are plain groups spanning the screen, so each gets an Image of its own here: black
  // at 0.8, which dims the match behind the panel's buttons.
  for (const char* screen : {"SuccessPanel", "Failpanel", "Drawpanel", "PauseScreen"})
    if (GameObject* o = m.find(screen)) o->addComponent<eng::Image>().color = eng::Color(0, 0, 0, 0.8f);
  kit::captionBeside(m, "PlayerKills", "YOUR TEAM", {0, -44});
  kit::captionBeside(m, "EnemyKills", "ENEMY", {0, -44});
  for (const HudWords& w : kHudWords) {
    // The canvas is the fallback twice over: here when no parent is named, and on the next line
    // when the named parent is not found.
    GameObject* parent = w.parent ? m.find(w.parent) : &hud;
    GameObject& o = m.make(w.name, parent ? parent : &hud);
    kit::place(o, w.anchor, w.centre, w.size);
    kit::words(o, w.text, w.fontSize).color = w.colour;
  }
}

// Most of the order here is fixed by lookups: a step that calls m.find sees only what earlier
// steps have made or kept.
void buildScene(eng::Engine& engine, const BotTemplateMaker& makeBot) {
  SceneMaker m(engine);
  // Made before the HUD because the button rows in kHud name this object as their target. Its
  // controller component is added only near the end.
  GameObject& controller = m.make(names::GameController);
  buildHud(m);
  // The squad AI's registry and navigation mesh come before any target.
  mission_soldiers::buildSquadWorld(m);
  buildLevel(m);
  if (GameObject* geometry = m.find("Level Geometry")) weapon_content::tagSurfaces(*geometry, "Stone");

  GameObject& spawn = m.make("Spawnpoints 0");
  // The marker and the rig use the same point, so the player already stands where the controller's
  // spawn point is. It lies 4 to 6 in front of the team's bots, and the identity rotation faces
  // the enemy base.
  spawn.transform().setPosition(kPlayerSpawn);
  if (GameObject* root = spawnPlayerRig(engine, kPlayerSpawn, eng::Quat::identity())) {
    // The rig is not made through the SceneMaker, so it is kept under its name by hand; the wiring
    // and the weapon lookup below depend on that.
    m.keep(player_rig::kRootName, *root);
    mission_soldiers::makePlayerTarget(*root);
    if (GameObject* weapons = player_rig::weaponObject(*root)) m.keep(names::FPSWeapons, *weapons);
    // The rig's auto-fire switch, crosshair and hit marker join the HUD, as in a mission.
    GameObject* panel = m.find("ControllerPanel");
    GameObject* crosshair = m.find("CrosshairCanvs");
    // Both HUD parts are needed; without either one the rig's controls are not moved to the HUD.
    if (panel && crosshair) adoptRigControls(m, *root, *panel, *crosshair);
  } else {
    eng::log::warning("TDM_Building_v2: the player rig could not be made; the match runs without a player");
  }
  // The lookup finds no weapons object if the rig, or the weapons on it, could not be made, so the
  // argument may be null.
  weapon_content::buildWeaponWorld(engine, m.find(names::FPSWeapons));

  m.make(names::Instaniateobjects);
  // The false makes the object switched off, so this camera does not draw over the player's view
  // from the start.
  m.make("killcam", nullptr, false).addComponent<eng::Camera>();
  m.make("weaponcam", nullptr, false);
  GameObject& gun = m.make("ActiveGun");
  gun.addComponent<eng::Renderer>().size = {0.2f, 0.2f, 0.6f};
  gun.addComponent<CustomHighLighteffect>();

  // The arena content: switched on when the intro ends, off when the match ends.
  GameObject& content = m.make("Arena", nullptr, false);
  // The maker runs once for each row, so every bot has a template of its own carrying its own tag,
  // name and team colour.
  for (const BotEntry& entry : kBotTable) buildSpawnerGroup(m, content, entry, makeBot(engine, entry));

  auto& voice = controller.addComponent<eng::AudioSource>();
  voice.clip = eng::AudioClip::make("MatchStart", 2.0f);
  // Left disabled so that the clip does not sound as the scene opens; it can be heard only once
  // the component is enabled.
  voice.setEnabled(false);
  auto& tdm = controller.addComponent<TDM_Controller>();
  // Comes after the HUD, the player, the cameras and the arena content, since kWiring names
  // objects from all of them. The ambience below is not in that table, so it can follow.
  kit::wire(m, tdm, kWiring, "TDM_Building_v2");

  // The air of the arena under the match, its pause and its result panels (the music is
  // turned down here).
  auto& air = m.make("Ambience").addComponent<eng::AudioSource>();
  air.clip = eng::AudioClip::make("Arena Wind", 6);
  air.loop = true;
  air.volume = 0.35f;
}

}  // namespace

namespace {
// The name over a bot's head, above its health bar.
void addNameTag(eng::Engine& engine, GameObject& bot, const char* text) {
  // A child of the bot, so it moves with him and is part of what is copied from the template.
  GameObject& tag = engine.createObject("NameTag", &bot);
  tag.transform().setLocalPosition({0, 2.42f, 0});
  auto& label = tag.addComponent<eng::TextMesh>();
  label.text = text;
  // The text grows upwards from its position at 2.42, so a larger font does not run down into the
  // health bar at 2.3.
  label.anchor = eng::TextAnchor::LowerCenter;
  label.fontSize = 18;
  bot.addComponent<AssignPlayerNames>().PlayerName = &tag;
}
// The bar above a bot's head, on a world-space canvas in its team's colour: it shrinks with the
// bot's health and, when the health is gone, plays the death puffs and hides the body.
void addHealthBar(eng::Engine& engine, GameObject& bot, bool playerTeam) {
  GameObject& canvas = engine.createObject("HealthCanvas", &bot);
  canvas.transform().setLocalPosition({0, 2.3f, 0});
  canvas.addComponent<eng::Canvas>().renderMode = eng::CanvasRenderMode::World;
  canvas.addComponent<eng::RectTransform>().sizeDelta = {100, 12};
  auto widget = [&](const char* name, eng::Vec2 pivot, eng::Vec2 position, eng::Vec2 size, eng::Color color) -> GameObject& {
    GameObject& o = engine.createObject(name, &canvas);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    o.addComponent<eng::Image>().color = color;
    return o;
  };
  // The background is 100 wide about its centre, from -50 to 50. The bar below starts at -48 and
  // is 96 wide, ending at 48, which leaves a border of 2 at each end; 8 high inside 12 gives the
  // same border above and below. At half length the bar would run from -48 to 0.
  GameObject& bg = widget("HealthBg", {0.5f, 0.5f}, {0, 0}, {100, 12}, {0.05f, 0.05f, 0.05f, 0.75f});
  // Pinned at its left end, so losing health shortens it from the right.
  GameObject& bar = widget("HealthBar", {0, 0.5f}, {-48, 0}, {96, 8},
                           playerTeam ? eng::Color(0.2f, 0.75f, 1, 1) : eng::Color(0.95f, 0.15f, 0.1f, 1));
  // A short burst of small puffs where the bot fell: seen at a glance, never a cloud over the view.
  auto deathPuff = [&](const char* name, eng::Color color) -> GameObject& {
    // Attached to the bot itself and not to his body, so hiding the body does not hide the puffs
    // as well.
    GameObject& fx = engine.createObject(name, &bot);
    fx.transform().setLocalPosition({0, 1, 0});
    // Off in the template, so a freshly spawned copy does not start with its death effect.
    fx.setActive(false);
    auto& ps = fx.addComponent<eng::ParticleSystem>();
    ps.loop = false;
    ps.duration = 0.25f;
    // 48 a second for 0.25 seconds is about 12 puffs, under the cap of 16. With a lifetime of 0.7
    // the last of them is gone roughly 0.95 seconds after the start.
    ps.emission.rateOverTime = 48;
    ps.maxParticles = 16;
    ps.startSpeed = 1.5f;
    ps.startLifetime = 0.7f;
    ps.startSize = 0.14f;
    ps.startColor = color;
    ps.gravityModifier = 0.4f;
    ps.shape.radius = 0.2f;
    // In world space the puffs stay where they were released, even if the bot's object is moved
    // while they are still alive.
    ps.simulationSpace = eng::ParticleSimulationSpace::World;
    return fx;
  };
  auto& hb = bar.addComponent<EnemyHealthbar>();
  hb.TDM = true;
  // Takes the bot's object, not his HealthScript component, whatever the field's name suggests.
  hb.healthScript = &bot;
  hb.healthBg = &bg;
  hb.newDeathPart = &deathPuff("DeathPart", eng::Color(0.55f, 0.05f, 0.05f, 0.9f));
  hb.deathParticles = &deathPuff("DeathParticles", eng::Color(0.45f, 0.42f, 0.38f, 0.6f));
  // The body is found by its name; on a bot without a "Body" child the field is left as it was.
  if (eng::Transform* body = bot.transform().find("Body")) hb.Character = &body->gameObject();
}
}  // namespace

// Takes the squad's agent template and adds what the match needs. Everything is put on the
// template, so each copy the spawner group makes already has the tag, the team flag, the name and
// the health bar.
eng::GameObject& soldierBot(eng::Engine& engine, const BotEntry& entry) {
  using agent_templates::AgentKind;
  GameObject& bot = agent_templates::makeAgentTemplate(
      engine, std::string("Bot ") + entry.tag, AgentKind::TdmBot,
      entry.playerTeam ? agent_templates::kPlayerTeam : agent_templates::kEnemyTeam);
  bot.setTag(entry.tag);
  // The death accounting counts a team-mate's death for the enemy team by this flag.
  if (auto* health = bot.getComponent<Brisvane::HealthScript>()) health->isCompanion = entry.playerTeam;
  addNameTag(engine, bot, entry.tag);
  addHealthBar(engine, bot, entry.playerTeam);
  return bot;
}

// Builds a bare template with a box to see and a capsule to hit. It gets no health bar and no
// squad components, unlike soldierBot, but it has the same kind of tag and name label.
eng::GameObject& placeholderBot(eng::Engine& engine, const BotEntry& entry) {
  GameObject& bot = engine.createTemplate(std::string("Bot ") + entry.tag);
  bot.setTag(entry.tag);
  auto& body = bot.addComponent<eng::Renderer>();
  body.size = {0.8f, 1.8f, 0.8f};
  auto& capsule = bot.addComponent<eng::CapsuleCollider>();
  // Half the drawn width of 0.8; with the height of 1.8 the capsule fills the visible box from top
  // to bottom.
  capsule.radius = 0.4f;
  capsule.height = 1.8f;
  addNameTag(engine, bot, entry.tag);
  return bot;
}

// An empty maker is replaced before it is stored, because calling an empty std::function throws;
// the default argument covers only callers that pass nothing. The builder lambda owns the maker
// from then on, so it stays usable whenever the scene is built, after the caller's own copy is
// gone.
void registerArena(eng::Engine& engine, BotTemplateMaker makeBot) {
  if (!makeBot) makeBot = soldierBot;
  registerGameScene(engine, scenes::TDM_Building_v2,
                    [makeBot = std::move(makeBot)](eng::Engine& e) { buildScene(e, makeBot); });
}

}  // namespace arena
