// The scene kit: wiring by table, screens by table, level geometry, and game scenes that always
// carry the persistent objects.
#include "content/kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "content/building_v2.h"
#include "content/engine_demo.h"
#include "content/movement_test_level.h"
#include "content/scenes.h"
#include "core/layers.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// A component with one reference field of every kind a wiring table sets.
class Panel : public eng::Behaviour<Panel> {
 public:
  eng::ObjectRef banner;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Image> bar;
  // Unlike the single references, a list may be named by several rows, and each row that finds its
  // object appends one entry.
  std::vector<eng::ObjectRef> effects;
};

// The two effect rows are deliberately out of numeric order, so that a list filled in table order
// can be told from one sorted by name.
constexpr kit::Wire<Panel> kPanelWiring[] = {
    kit::field<&Panel::banner>("Banner"),
    kit::field<&Panel::score>("Score"),
    kit::field<&Panel::bar>("Bar"),
    kit::field<&Panel::effects>("Effect 1"),
    kit::field<&Panel::effects>("Effect 0"),
};

class KitTest : public eng::testing::GameTest {};

TEST_F(KitTest, WiringSetsEveryFieldFromTheNamedObjects) {
  kit::SceneMaker m(engine);
  GameObject& banner = m.make("Banner");
  eng::Text& score = m.make("Score").addComponent<eng::Text>();
  eng::Image& bar = m.make("Bar").addComponent<eng::Image>();
  GameObject& effect0 = m.make("Effect 0");
  GameObject& effect1 = m.make("Effect 1");
  Panel& p = m.make("Panel").addComponent<Panel>();
  // Wiring looks names up through the maker, so the objects have to be made first. The last
  // argument is the prefix of any warning.
  kit::wire(m, p, kPanelWiring, "panel");
  EXPECT_EQ(p.banner.get(), &banner);
  EXPECT_EQ(p.score.get(), &score);
  EXPECT_EQ(p.bar.get(), &bar);
  // A list takes its rows in table order.
  ASSERT_EQ(p.effects.size(), 2u);
  EXPECT_EQ(p.effects[0].get(), &effect1);
  EXPECT_EQ(p.effects[1].get(), &effect0);
  EXPECT_EQ(logs.count(eng::LogLevel::Warning), 0u);
}

// Covers both ways a row can fail: no object of that name, and an object without the component the
// field needs. A failed row must not stop the later ones, which is why Bar, in the middle of the
// table, is still expected to be set.
TEST_F(KitTest, WiringLeavesAFieldItCannotFillAsItWasAndSaysWhich) {
  kit::SceneMaker m(engine);
  m.make("Score");  // no label on it
  eng::Image& bar = m.make("Bar").addComponent<eng::Image>();
  GameObject& old = engine.createObject("Old banner");
  Panel& p = m.make("Panel").addComponent<Panel>();
  // A value set beforehand shows that a failed row leaves the field untouched instead of clearing
  // it.
  p.banner = &old;
  kit::wire(m, p, kPanelWiring, "panel");
  EXPECT_EQ(p.banner.get(), &old);
  EXPECT_FALSE(p.score);
  EXPECT_EQ(p.bar.get(), &bar);
  EXPECT_TRUE(p.effects.empty());
  EXPECT_TRUE(logs.containsWarning("panel: no object \"Banner\""));
  EXPECT_TRUE(logs.containsWarning("panel: \"Score\" lacks the wired component"));
  EXPECT_TRUE(logs.containsWarning("panel: no object \"Effect 0\""));
}

TEST_F(KitTest, TheMakerKeepsTheFirstOfEqualNamesAsFindDoes) {
  kit::SceneMaker m(engine);
  GameObject& first = m.make("time");
  // The second object of the name is a child of the first, and the lookup must go on returning the
  // first.
  m.make("time", &first);
  GameObject& copy = engine.createObject("Rig");
  // Registers an object that was created outside the maker, so that it can be looked up like the
  // maker's own.
  m.keep("Rig", copy);
  EXPECT_EQ(m.find("time"), &first);
  EXPECT_EQ(m.find("time"), engine.find("time"));
  EXPECT_EQ(m.find("Rig"), &copy);
  EXPECT_EQ(m.find("nothing"), nullptr);
  // An unknown name gives an empty reference, and a known object without the component gives null,
  // so callers can test the result.
  EXPECT_FALSE(m.ref("nothing"));
  EXPECT_EQ(m.get<eng::Text>("time"), nullptr);
}

// --- screens -----------------------------------------------------------------------------------

constexpr kit::Widget kScreen[] = {
    {"Title", nullptr, kit::WidgetKind::Label, true},
    {"Menu", nullptr, kit::WidgetKind::Group, false},
    {"replay", "Menu", kit::WidgetKind::Button, true, "Target"},
    {"replay (menu)", "Menu", kit::WidgetKind::Button, true, "Target"},
    {"Mute", "Menu", kit::WidgetKind::Button, true, "Target", "SoundOFFF"},
    {"Icon", "Missing", kit::WidgetKind::Picture, true},
    {"Loose", nullptr, kit::WidgetKind::Button, true, "Nobody"},
    {"Title", "Menu", kit::WidgetKind::Button, true, "Target"},
};

TEST_F(KitTest, ScreensAreBuiltFromTheirTableAndButtonsCallWhatTheirNameSays) {
  kit::SceneMaker m(engine);
  GameObject& target = m.make("Target");
  GameObject& canvas = m.make("Canvas");
  // The target already exists when the table is built, because buttons find it by name. A row's
  // last column, when given, replaces the operation taken from the name: Mute calls SoundOFFF,
  // while "replay (menu)" calls replay.
  kit::buildWidgets(m, canvas, kScreen);

  // Two rows are called Title. The lookup returns the first, the label on the canvas, not the
  // button under Menu.
  GameObject& title = *m.find("Title");
  EXPECT_NE(title.getComponent<eng::Text>(), nullptr);
  EXPECT_NE(title.getComponent<eng::RectTransform>(), nullptr);
  EXPECT_EQ(title.transform().parent(), &canvas.transform());
  GameObject& menu = *m.find("Menu");
  EXPECT_FALSE(menu.activeSelf());
  // A group is a bare container, so it gets no image, whereas buttons do.
  EXPECT_EQ(menu.getComponent<eng::Image>(), nullptr);

  struct Bound {
    const char* name;
    const char* op;
  };
  for (const Bound& b : {Bound{"replay", "replay"}, Bound{"replay (menu)", "replay"}, Bound{"Mute", "SoundOFFF"}}) {
    SCOPED_TRACE(b.name);
    GameObject& o = *m.find(b.name);
    EXPECT_EQ(o.transform().parent(), &menu.transform());
    EXPECT_NE(o.getComponent<eng::Image>(), nullptr);
    const auto* button = o.getComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.size(), 1u);
    EXPECT_EQ(button->onClick[0].target.get(), &target);
    EXPECT_EQ(button->onClick[0].op, b.op);
  }
  // A row that repeats a name binds its own object, not the first one of the name.
  std::vector<eng::Button*> buttons;
  // Menu was built inactive, so the search must include inactive objects.
  menu.getComponentsInChildren(buttons, true);
  // The four are replay, replay (menu), Mute and the second Title; Loose has no parent in the
  // table and hangs under the canvas. Title comes last because children keep the order of the
  // rows.
  EXPECT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons.back()->gameObject().name(), "Title");
  EXPECT_EQ(buttons.back()->onClick.size(), 1u);

  // An unknown parent puts the widget under the canvas; an unknown target leaves it unbound.
  EXPECT_EQ(m.find("Icon")->transform().parent(), &canvas.transform());
  EXPECT_TRUE(logs.containsWarning("no parent \"Missing\""));
  EXPECT_TRUE(m.get<eng::Button>("Loose")->onClick.empty());
  EXPECT_TRUE(logs.containsWarning("button \"Loose\" has no target"));
}

// --- level geometry ----------------------------------------------------------------------------

TEST_F(KitTest, SolidBoxesAreWalkableDrawnGroundGeometry) {
  const auto stone = eng::Material::create("Stone");
  GameObject& parent = engine.createObject("Level");
  GameObject& wall = kit::solidBox(engine, &parent, "Wall", {1, 2, 3}, {4, 5, 6}, stone);
  EXPECT_EQ(wall.transform().parent(), &parent.transform());
  // The ground layer is part of what makes the box walkable, so it is checked along with the
  // collider.
  EXPECT_EQ(wall.layer(), layers::kGround);
  EXPECT_EQ(wall.transform().position(), Vec3(1, 2, 3));
  ASSERT_NE(wall.getComponent<eng::BoxCollider>(), nullptr);
  // The collider and the drawn mesh must have the same size, or the player would bump into
  // something other than what he sees.
  EXPECT_EQ(wall.getComponent<eng::BoxCollider>()->size, Vec3(4, 5, 6));
  const auto* r = wall.getComponent<eng::Renderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mesh, eng::MeshKind::Box);
  EXPECT_EQ(r->size, Vec3(4, 5, 6));
  EXPECT_EQ(r->sharedMaterial(), stone);
  // Both the parent and the material may be left out; the box is then drawn with a null material.
  EXPECT_EQ(kit::solidBox(engine, nullptr, "Bare", {}, {1, 1, 1}).getComponent<eng::Renderer>()->sharedMaterial(),
            nullptr);
}

TEST_F(KitTest, ARampsLowEdgeLiesWhereItIsPlacedAndItRisesAlongZ) {
  const Vec3 lowEdge(10, 0, 0);
  const kit::RampShape shape{4, 12, 0.5f};
  GameObject& r = kit::ramp(engine, nullptr, "Ramp", lowEdge, 30, shape);
  const eng::Transform& t = r.transform();
  // Finds the middle of the low edge of the top face: from the box's centre, half the thickness up
  // and half the length back, turned with the ramp. The placement refers to this walkable edge,
  // not to the centre, so a ramp can be set flush with a floor.
  const Vec3 topLow = t.position() + t.rotation() * Vec3(0, shape.thickness / 2, -shape.length / 2);
  const Vec3 topHigh = t.position() + t.rotation() * Vec3(0, shape.thickness / 2, shape.length / 2);
  EXPECT_NEAR((topLow - lowEdge).magnitude(), 0, 1e-4f);
  // The length is measured along the slope: 12 at 30 degrees rises 12 x 0.5 = 6.
  EXPECT_NEAR(topHigh.y, shape.length * std::sin(30 * eng::kDeg2Rad), 1e-3f);
  EXPECT_GT(topHigh.z, 0);
  // The collider keeps the shape's own width, thickness and length; the slope comes from the
  // object's rotation.
  EXPECT_EQ(r.getComponent<eng::BoxCollider>()->size, Vec3(4, 0.5f, 12));
}

// --- game scenes -------------------------------------------------------------------------------

int objectsNamed(eng::Engine& e, const std::string& name) {
  // find stops at one match and cannot reveal a duplicate, so the whole object list is counted.
  std::vector<GameObject*> all;
  e.allObjects(all);
  int n = 0;
  for (GameObject* o : all) n += o->name() == name;
  return n;
}

void expectPersistentObjectsOnce(eng::Engine& e) {
  for (const char* name : {names::SoundManager, names::AdManager}) {
    EXPECT_EQ(objectsNamed(e, name), 1) << name;
    // A failed ASSERT leaves only this helper, not the test that called it; it is here to protect
    // the dereference on the next line.
    ASSERT_NE(e.find(name), nullptr) << name;
    EXPECT_TRUE(e.find(name)->keptAcrossLoads()) << name;
  }
  EXPECT_NE(SoundManager::instance.get(), nullptr);
  EXPECT_NE(AdManager::Instance.get(), nullptr);
}

// Whichever scene the game starts in, the process-wide objects are there, once, and stay.
TEST_F(KitTest, EveryGameSceneStartsWithThePersistentObjects) {
  // Each scene serves once as the start and is followed by all three, itself included, so
  // reloading the current scene is covered too.
  const char* scenes[] = {kEngineDemoScene, kMovementTestLevel, kBuildingV2Scene};
  for (const char* first : scenes) {
    SCOPED_TRACE(first);
    // The managers are reached through static instances, so state from the previous round has to
    // be cleared before a new engine is started.
    eng::testing::resetGameState();
    eng::Engine e;
    registerAllScenes(e);
    e.settings().setInt(keys::Level, 0);
    e.loadSceneNow(first);
    expectPersistentObjectsOnce(e);
    for (const char* next : scenes) {
      SCOPED_TRACE(next);
      e.loadScene(next);
      // The scene change asked for above happens in this step; checking earlier would look at the
      // old scene.
      e.step(eng::testing::kFrame);
      ASSERT_EQ(e.sceneName(), next);
      expectPersistentObjectsOnce(e);
    }
  }
}

TEST_F(KitTest, AnEmptyGameSceneStillMakesThem) {
  // The persistent objects come from registering a game scene, not from its builder, so an empty
  // builder is enough.
  registerGameScene(engine, "Blank", {});
  engine.loadSceneNow("Blank");
  EXPECT_NE(engine.find(names::SoundManager), nullptr);
  EXPECT_NE(engine.find(names::AdManager), nullptr);
}

}  // namespace
