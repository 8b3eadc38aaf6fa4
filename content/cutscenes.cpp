/*
 * Passes three scene builders to registerGameScene. Each builder makes a SceneMaker, creates named
 * objects, gives them components and then connects the scripts to them: the intro through a wiring
 * table that goes by object name, the two demos by direct assignment. In the intro the widget,
 * layout, caption and wiring tables meet only through those names, so one object must be spelled
 * alike in all of them. In the demos the chooser object is made first, because the enemy groups
 * and the buttons point back at it.
 */
#include "content/cutscenes.h"

#include <memory>
#include <string>

#include "content/kit.h"
#include "content/scenes.h"
#include "core/scene_names.h"
#include "missions/briefings.h"
#include "missions/enemy_group_chooser.h"
#include "missions/fly_bys.h"
#include "missions/intro_cutscene.h"
#include "missions/operation_names.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

// The static local is built on the first call and the same shared pointer is returned after that,
// so reloading the intro reuses one controller.
std::shared_ptr<const eng::AnimatorController> rangerAnimations() {
  static const auto controller =
      eng::AnimatorControllerBuilder("Ranger").state("Walk", 1).loop().state("Idle", 2).loop().build();
  return controller;
}

// The size goes to the renderer and not to the transform's scale, so a child such as the Ranger's
// head keeps its own size and offsets under a stretched body. With a null parent the local
// position is the position in the scene.
GameObject& shape(SceneMaker& m, const std::string& name, GameObject* parent, eng::Vec3 at, eng::Vec3 size,
                  eng::MeshKind mesh, eng::Color colour, bool active = true) {
  GameObject& o = m.make(name, parent, active);
  o.transform().setLocalPosition(at);
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = mesh;
  r.size = size;
  r.setSharedMaterial(eng::Material::create(name + " Material", colour));
  return o;
}

GameObject& canvas(SceneMaker& m, const char* name, bool active = true) {
  GameObject& c = m.make(name, nullptr, active);
  c.addComponent<eng::Canvas>();
  c.addComponent<eng::RectTransform>();
  return c;
}

// --- the intro ---------------------------------------------------------------------------------

constexpr const char* kIntro = "CutSceneScript";
// The button row names the director object as the target of jumpAndmove; buildIntro makes that
// object before it builds this table.
constexpr Widget kIntroWidgets[] = {
    {"Caption", nullptr, WidgetKind::Label, true},
    {"Nextbutton", nullptr, WidgetKind::Button, false, kIntro, ops::jumpAndmove},
};

// The subtitles across the bottom, the next button under them on the right.
constexpr kit::Placement kIntroLayout[] = {
    kit::pinned("Caption", kit::kBottom, {0, 150}, {900, 110}),
    kit::pinned("Nextbutton", kit::kBottomRight, {-120, 56}, {200, 68}),
};
// The subtitle row has no words because buildIntro writes the line itself; this table gives it its
// font size.
constexpr kit::Caption kIntroCaptions[] = {
    {"Caption", nullptr, 32},
    {"Nextbutton", "NEXT", 30},
};

// The compiler checks the field on the left, but the string is matched only when the scene is
// built. Renaming an object in buildIntro therefore needs the same change here.
constexpr kit::Wire<CutSceneScript> kIntroWiring[] = {
    kit::field<&CutSceneScript::Loading>("Loading"),
    kit::field<&CutSceneScript::Gameplay>("Gameplay"),
    kit::field<&CutSceneScript::jumpingCharacter>("jumpingCharacter"),
    kit::field<&CutSceneScript::Nextbutton>("Nextbutton"),
    kit::field<&CutSceneScript::Cloudparticles>("Cloudparticles"),
    kit::field<&CutSceneScript::Character>("Character"),
    kit::field<&CutSceneScript::Door>("Door"),
    kit::field<&CutSceneScript::Canvas>("Canvas"),
    kit::field<&CutSceneScript::Outsidecamera>("Outsidecamera"),
};

// The director exists from the start as the button's target, but its CutSceneScript goes on last,
// when the nine objects it refers to have been made and can be found by name.
void buildIntro(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& director = m.make(kIntro);
  director.addComponent<cutscenemanger>();

  // The base: a yard, the hangar with its door, the drop at the yard's end.
  GameObject& base = m.make("Base");
  // A centre at y = -0.5 with a height of 1 puts the yard's top at y = 0. The hangar, centred at 2
  // and 4 high, stands exactly on it, and so does whatever is placed at half its own height.
  kit::solidBox(engine, &base, "Yard", {0, -0.5f, 8}, {30, 1, 30});
  kit::solidBox(engine, &base, "Hangar", {0, 2, -2}, {10, 4, 6});
  // The hangar's front face is at z = -2 + 6 / 2 = 1. Hanging straight, a door 0.1 thick centred
  // at 1.05 fills 1.0 to 1.1, flush against the outside of that face.
  GameObject& door = shape(m, "Door", nullptr, {0, 1.5f, 1.05f}, {4, 3, 0.1f}, eng::MeshKind::Box, {0.4f, 0.4f, 0.45f, 1});
  door.transform().setLocalEulerAngles({-90, 0, 0});  // up and open: it swings down to shut behind him

  GameObject& cam = m.make("Outsidecamera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  cam.transform().setLocalPosition({18, 9, -12});
  cam.transform().setLocalEulerAngles({25, -60, 0});

  GameObject& clouds = m.make("Cloudparticles");
  clouds.transform().setLocalPosition({0, 20, 10});
  // Slow, faint wisps high over the scene rather than a storm of white blobs.
  auto& wisps = clouds.addComponent<eng::ParticleSystem>();
  wisps.emission.rateOverTime = 2;
  wisps.startSpeed = 0.4f;
  wisps.startLifetime = 8;
  wisps.startSize = 5;
  wisps.startColor = eng::Color(1, 1, 1, 0.25f);
  // Two wisps a second living 8 seconds each make about 16 at a time, so the cap of 24 is not what
  // limits them. Raising the rate or the lifetime by half reaches it.
  wisps.maxParticles = 24;
  wisps.shape.type = eng::ParticleShapeType::Box;
  wisps.shape.boxSize = {40, 2, 40};

  // Centred at y = 0.9 and 1.8 tall, he stands on the yard. He starts inactive inside the hangar,
  // which reaches from z = -5 to z = 1.
  GameObject& ranger = shape(m, "Character", nullptr, {0, 0.9f, 0}, {0.6f, 1.8f, 0.6f}, eng::MeshKind::Capsule,
                             {0.25f, 0.35f, 0.25f, 1}, false);
  ranger.addComponent<eng::Animator>().controller = rangerAnimations();
  shape(m, "Head", &ranger, {0, 0.75f, 0}, {0.3f, 0.3f, 0.3f}, eng::MeshKind::Sphere, {0.8f, 0.65f, 0.5f, 1});
  // A separate body for the jump, in the walking figure's size and colours. It is wired to a field
  // of its own and also starts inactive.
  shape(m, "jumpingCharacter", nullptr, {0, 0.9f, 5.7f}, {0.6f, 1.8f, 0.6f}, eng::MeshKind::Capsule,
        {0.25f, 0.35f, 0.25f, 1}, false);

  // The helicopter is not in the wiring table: HeliCopterMove flies it without the director.
  GameObject& heli = shape(m, "Helicopter", nullptr, {60, 40, 80}, {3, 2, 10}, eng::MeshKind::Box, {0.2f, 0.25f, 0.2f, 1});
  heli.addComponent<HeliCopterMove>();
  // The intro has no music (the menu turns it down on the way here): the wind over the roof and
  // the helicopter's rotor, heard from where it flies.
  auto& rotor = heli.addComponent<eng::AudioSource>();
  rotor.clip = eng::AudioClip::make("Helicopter Rotor", 6);
  rotor.loop = true;
  rotor.spatialBlend = 1;
  rotor.minDistance = 40;
  auto& air = m.make("Ambience").addComponent<eng::AudioSource>();
  air.clip = eng::AudioClip::make("Intro Wind", 6);
  air.loop = true;
  air.volume = 0.4f;

  GameObject& ui = canvas(m, "Canvas", false);
  // The widgets must be made before the calls below, which look them up by name to set words,
  // places and captions.
  kit::buildWidgets(m, ui, kIntroWidgets);
  if (auto* caption = m.get<eng::Text>("Caption")) caption->text = "First day, Ranger. The building is yours to take.";
  kit::placeWidgets(m, kIntroLayout);
  kit::captionWidgets(m, kIntroCaptions);
  if (auto* next = m.get<eng::Image>("Nextbutton")) next->color = kit::kPlayButtonColour;
  GameObject& gameplay = canvas(m, "Gameplay", false);
  // Loading is inactive itself and sits under an inactive canvas, so both must be switched on
  // before the word can be seen.
  GameObject& loading = m.make("Loading", &gameplay, false);
  kit::place(loading, kit::kCentre, {0, 0}, {600, 80});
  kit::words(loading, "LOADING...", 48);

  auto& intro = director.addComponent<CutSceneScript>();
  kit::wire(m, intro, kIntroWiring, "intro");
}

// --- the demo scenes ---------------------------------------------------------------------------

// Typed on the "Gameplay" demo's panel, one line per mission.
std::string demoLine(int mission) {
  // The index counts from 0 and the text from 1: index 0 reads "Mission 1" and index 19 reads
  // "Mission 20".
  return "Mission " + std::to_string(mission + 1) + ": hostiles ahead. Tap next when you are ready.";
}

// Makes two inactive groups, of three and four enemies, for the chooser to pick from. Enemies
// stand 1.5 apart and groups start 6 apart: with `at` at x = -4 the first group fills -4 to -1 and
// the second 2 to 6.5, so they do not overlap.
void buildEnemyGroups(SceneMaker& m, dummyscript& chooser, eng::Vec3 at) {
  for (int g = 0; g < 2; ++g) {
    GameObject& group = m.make("EnemyAi " + std::to_string(g), nullptr, false);
    group.transform().setLocalPosition(at + eng::Vec3(g * 6.0f, 0, 0));
    for (int i = 0; i < 3 + g; ++i)
      shape(m, "Enemy " + std::to_string(i + 1), &group, {i * 1.5f, 0.9f, 0}, {0.6f, 1.8f, 0.6f},
            eng::MeshKind::Capsule, {0.45f, 0.2f, 0.2f, 1});
    // The groups are added in the order of their numbers, so a group's place in the list is the
    // number in its name.
    chooser.EnemyAi.emplace_back(&group);
  }
}

// "Gameplay": the street. The panel types its line and then lets the player on to "parking".
void buildStreetDemo(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& chooserObj = m.make("dummyscript");
  auto& chooser = chooserObj.addComponent<dummyscript>();
  kit::solidBox(engine, nullptr, "Street", {0, -0.5f, 0}, {80, 1, 20});
  GameObject& cam = m.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  cam.transform().setLocalPosition({0, 4, -12});
  buildEnemyGroups(m, chooser, {-4, 0, 6});

  GameObject& car = shape(m, "Patrol Car", nullptr, {-6.9f, 0.6f, 0}, {2, 1.2f, 4.5f}, eng::MeshKind::Box,
                          {0.15f, 0.15f, 0.5f, 1});
  car.addComponent<TriAngularMove>();
  GameObject& jet = shape(m, "Jet", nullptr, {-93, 60, 162}, {8, 1, 12}, eng::MeshKind::Box, {0.5f, 0.5f, 0.55f, 1});
  jet.addComponent<MoveForCutScene>();

  GameObject& gameplay = canvas(m, "Gameplay", false);
  chooser.Gameplay = &gameplay;
  GameObject& panel = m.make("textComp", &gameplay);
  panel.addComponent<eng::RectTransform>();
  auto& typer = panel.addComponent<textTyper>();
  typer.textComp = &panel.addComponent<eng::Text>();
  // One line for each of the 20 missions, in mission order, so that the list can be indexed by
  // mission.
  for (int i = 0; i < 20; ++i) typer.message.push_back(demoLine(i));
  GameObject& next = m.make("NextButton", &gameplay);
  next.addComponent<eng::RectTransform>();
  next.addComponent<eng::Image>();
  auto& button = next.addComponent<eng::Button>();
  button.interactable = false;  // until the line is typed
  button.onClick.push_back({&chooserObj, ops::LoadEnv2, {}});
  // The typer holds the button it has to unlock; the click itself goes to the chooser object.
  typer.NextButton = &button;
}

// "parking": the car park. A flag-and-bomb style briefing types over the gate camera, then the
// view goes to the lot; a button leads back to the street.
void buildParkingDemo(eng::Engine& engine) {
  SceneMaker m(engine);
  GameObject& chooserObj = m.make("dummyscript");
  auto& chooser = chooserObj.addComponent<dummyscript>();
  kit::solidBox(engine, nullptr, "Car Park", {0, -0.5f, 0}, {50, 1, 50});
  buildEnemyGroups(m, chooser, {-6, 0, 10});
  GameObject& radar = shape(m, "Radar Dish", nullptr, {15, 6, 15}, {2, 0.3f, 2}, eng::MeshKind::Cylinder,
                            {0.7f, 0.7f, 0.7f, 1});
  radar.addComponent<RovelEffect>();

  GameObject& gateCam = m.make("GameplayCam");
  gateCam.setTag("MainCamera");
  gateCam.addComponent<eng::Camera>();
  gateCam.transform().setLocalPosition({0, 3, -20});

  // The chooser shows no gameplay here: the briefing hands over to it.
  GameObject& gameplay = m.make("Gameplay", nullptr, false);
  GameObject& lotCam = m.make("Lot Camera", &gameplay);
  // The lot camera sits under the inactive "Gameplay", so it shows nothing until that object is
  // switched on. Its depth of 1 then puts it over the gate camera, whose depth is left at the
  // default.
  lotCam.addComponent<eng::Camera>().depth = 1;
  lotCam.transform().setLocalPosition({0, 12, -10});
  // This canvas is active from the start, so the way back to the street is there while the
  // briefing is still typing.
  GameObject& ui = canvas(m, "Parking UI");
  GameObject& back = m.make("LoadEnv1", &ui);
  back.addComponent<eng::RectTransform>();
  back.addComponent<eng::Image>();
  back.addComponent<eng::Button>().onClick.push_back({&chooserObj, ops::LoadEnv1, {}});

  GameObject& briefingObj = m.make("flangandbombcutsceneScript", &ui);
  briefingObj.addComponent<eng::RectTransform>();
  auto& briefing = briefingObj.addComponent<flangandbombcutsceneScript>();
  briefing.Gameplay = &gameplay;
  briefing.GameplayCam = &gateCam;
  briefing.message = "Hold the lot. Nobody drives out.";
  briefing.textComp = &briefingObj.addComponent<eng::Text>();
}

}  // namespace

// The builders are local to this source file, so this function is the only way to reach them.
void registerCutscenes(eng::Engine& engine) {
  registerGameScene(engine, scenes::CutScene, buildIntro);
  registerGameScene(engine, scenes::Gameplay, buildStreetDemo);
  registerGameScene(engine, scenes::parking, buildParkingDemo);
}
