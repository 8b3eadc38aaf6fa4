// Every screen and panel a player can see, laid out on phone-shaped windows from 4:3 to
// 21:9: every control lies inside the window, is big enough for a finger, overlaps no other
// control, its words fit it, and no widget shows its object's name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/touch_control.h"
#include "platform/ui/ui.h"
#include "platform/window/ui_layout.h"
#include "tests/support/game_state.h"

namespace {

// Builds the UI layout of live scenes and judges the resulting rectangles, with no picture drawn.
// Each kStates row describes one screen; the fixture's open() writes the row's settings, loads its
// scene, presses its buttons, then hides and shows panels, in that order. The test then lays out
// that one scene for several window sizes and walks the items twice over: once as controls to
// press, once as texts to read. Text is measured by estimate through wrappedLines, not with real
// glyph widths.
struct ScreenState {
  const char* label;
  const char* scene;
  // Integer settings written before the scene loads, so that its start-up code can already read
  // them.
  std::vector<std::pair<const char*, int>> keys;
  std::vector<const char*> clicks;  // buttons pressed once the scene is up
  std::vector<const char*> show;    // panels a script would show (result screens)
  std::vector<const char*> hide;    // and what it hides with them
  bool controls = true;             // false: a screen with nothing to press
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenState. Without it a failing case would print the struct as raw bytes.
void PrintTo(const ScreenState& s, std::ostream* os) { *os << s.label; }

// A wide upper bound of a glyph's advance in the UI font, per pixel of font size.
constexpr float kGlyphWidth = 0.56f;

// The lines `text` takes wrapped at `width` pixels (words kept whole), or -1 when a word is wider.
int wrappedLines(const std::string& text, float pixels, float width) {
  // Every byte is charged the same width: at 20 px a character takes 0.56 * 20 = 11.2 px.
  const float glyph = kGlyphWidth * pixels;
  int lines = 0;
  std::size_t start = 0;
  // The <= lets an empty string count as one line, and "A\n" as two, because the empty piece after
  // the last newline is still visited.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    float x = 0;
    int count = 1;
    std::size_t w = 0;
    while (w < line.size()) {
      std::size_t e = line.find(' ', w);
      if (e == std::string::npos) e = line.size();
      const float word = static_cast<float>(e - w) * glyph;
      // One word that is too wide decides for the whole text; the caller's lines > 0 check turns
      // the -1 into a failure.
      if (word > width) return -1;
      // A space is charged only when a word already stands on the line. At 20 px in a width of
      // 100, "HELLO WORLD" puts HELLO at 56; WORLD needs 11.2 + 56 = 67.2, which makes 123.2, so
      // it starts a second line with x = 56.
      const float need = (x > 0 ? glyph : 0) + word;
      if (x + need > width) {
        ++count;
        x = word;
      } else {
        x += need;
      }
      w = e + 1;
    }
    lines += count;
    start = end + 1;
  }
  return lines;
}

class ScreenLayout : public eng::testing::GameTest, public ::testing::WithParamInterface<ScreenState> {
 protected:
  ScreenLayout() { registerAllScenes(engine); }

  // The first object of that name, shown or not.
  eng::GameObject* findAny(const char* name) {
    // Passing true includes inactive objects, which open() needs because it looks up panels that
    // are still hidden. Only objects with a RectTransform are searched, so a world object of the
    // same name is passed over.
    std::vector<eng::RectTransform*> all;
    engine.findComponents(all, true);
    for (eng::RectTransform* rt : all)
      if (rt->gameObject().name() == name) return &rt->gameObject();
    return nullptr;
  }

  // Returns void because ASSERT_NE can only be used in a function without a return value.
  void open(const ScreenState& s) {
    for (const auto& [k, v] : s.keys) engine.settings().setInt(k, v);
    engine.loadSceneNow(s.scene);
    frames(2);
    // Play opens behind a fade from black.
    if (s.scene == std::string(scenes::Building_v2) || s.scene == std::string(scenes::TDM_Building_v2)) seconds(2);
    // A frame runs after each press, so that its effect is in place before the next button is
    // pressed.
    for (const char* c : s.clicks) {
      EXPECT_EQ(eng::clickButton(engine, c), eng::ClickResult::Clicked) << c;
      frames(1);
    }
    // A name that is not found here is skipped, while a missing panel in the show list is a
    // failure. No frame runs after these switches, so per-frame scripts cannot undo them before
    // the layout is built.
    for (const char* name : s.hide)
      if (eng::GameObject* o = findAny(name)) o->setActive(false);
    for (const char* name : s.show) {
      eng::GameObject* o = findAny(name);
      ASSERT_NE(o, nullptr) << name;
      o->setActive(true);
    }
  }
};

TEST_P(ScreenLayout, ControlsFitTheWindowAndReadAsWords) {
  open(GetParam());
  // The ratios are 16:9, 19.5:9 (2340 / 1080 = 2.17) and 4:3.
  const eng::Vec2 windows[] = {{1280, 720}, {2340, 1080}, {1024, 768}};
  for (const eng::Vec2 window : windows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y)));
    eng::UiLayout layout;
    layout.build(engine, window);
    // The smallest side grows with the window's height, less half a pixel for rounding: 47.5 px at
    // 720, 71.5 at 1080 and 50.7 at 768.
    const float minSide = 48 * window.y / 720 - 0.5f;
    std::vector<const eng::UiItem*> controls;
    int shownControls = 0;
    const auto items = layout.items();
    // A control under a pop-up's backdrop (a later, mostly opaque picture over it that is not
    // part of it) is out of sight while the pop-up is up.
    auto covered = [&](std::size_t i) {
      const eng::UiItem& item = items[i];
      // The order of the items is taken as the drawing order, so only a later item can hide this
      // one.
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        const eng::UiItem& over = items[j];
        if (!over.image || !over.image->isActiveAndEnabled() || over.image->color.a < 0.5f) continue;
        bool inside = false;
        // Climbs from the item through its parents. If the picture is one of them, the item
        // belongs to that pop-up and is not hidden by it.
        for (eng::Transform* p = item.object->transform().parent(); p && !inside; p = p->parent())
          inside = &p->gameObject() == over.object;
        if (inside) continue;
        const eng::PixelRect& a = item.rect;
        const eng::PixelRect& b = over.rect;
        // The picture must enclose the whole rectangle, with equal edges allowed. A control that
        // is only half hidden still counts as visible and is checked.
        if (b.min.x <= a.min.x && b.min.y <= a.min.y && b.max.x >= a.max.x && b.max.y >= a.max.y) return true;
      }
      return false;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
      const eng::UiItem& item = items[i];
      const std::string& name = item.object->name();
      // The look area lies under the touch buttons on purpose: each button takes its own touches.
      const bool lookArea = item.touch && item.touch->kind == eng::TouchControlKind::LookArea;
      if (item.interactable() && !lookArea && !covered(i)) {
        ++shownControls;
        const eng::PixelRect& r = item.rect;
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= window.x + 0.5f && r.max.y <= window.y + 0.5f)
            << name << " lies outside the window: " << r.min.x << "," << r.min.y << " .. " << r.max.x << "," << r.max.y;
        EXPECT_GE(r.size().x, minSide) << name << " is too narrow";
        EXPECT_GE(r.size().y, minSide) << name << " is too low";
        // Each control is compared with those accepted before it and is added to the list
        // afterwards, so each pair is checked once and none against itself. Edges may overlap by
        // half a pixel: a control ending at 200.4 beside one starting at 200 still passes.
        for (const eng::UiItem* other : controls) {
          const bool apart = r.max.x <= other->rect.min.x + 0.5f || other->rect.max.x <= r.min.x + 0.5f ||
                             r.max.y <= other->rect.min.y + 0.5f || other->rect.max.y <= r.min.y + 0.5f;
          EXPECT_TRUE(apart) << name << " overlaps " << other->object->name();
        }
        controls.push_back(&item);
        if (item.button) {
          EXPECT_TRUE(item.hasTextBelow) << name << " has no words of its own and would show its name";
        }
      }
      if (item.text && item.text->isActiveAndEnabled() && !item.text->text.empty() && !covered(i)) {
        const eng::Text& t = *item.text;
        EXPECT_NE(t.text, name) << "a widget shows its object's name";
        // The item's scale turns the font size into window pixels, the unit of the rectangle it is
        // compared with.
        const float pixels = static_cast<float>(t.fontSize) * item.scale;
        // A line is taken to be as high as its font size, with no extra spacing: three lines at 24
        // px need 72 px and still pass in a rectangle 71 px high, given the one pixel of
        // tolerance.
        const int lines = wrappedLines(t.text, pixels, item.rect.size().x);
        EXPECT_TRUE(lines > 0 && static_cast<float>(lines) * pixels <= item.rect.size().y + 1)
            << name << " (\"" << t.text << "\") does not fit its " << item.rect.size().x << " x "
            << item.rect.size().y << " rectangle at " << pixels << " px";
      }
    }
    // Without this, a screen whose controls were all missing or covered would pass, since the
    // checks above would have nothing to run on.
    if (GetParam().controls) {
      EXPECT_GT(shownControls, 0) << "nothing to press";
    }
  }
}

using namespace keys;
// Values follow the field order of ScreenState: label, scene, keys, clicks, show, hide, controls.
// The show and hide names are matched letter for letter, so spellings such as BlankSscreen must
// stay as the scene has them.
const ScreenState kStates[] = {
    {"Splash", scenes::Splash, {}, {}, {}, {}, false},
    {"MainMenu", scenes::MainMenu, {{GiveVal, 1}}, {}, {}, {}},
    {"MainMenuSettings", scenes::MainMenu, {{GiveVal, 1}}, {"showsettingpopup"}, {}, {}},
    {"MainMenuExit", scenes::MainMenu, {{GiveVal, 1}}, {"OnExit"}, {}, {}},
    {"TeamMembers", scenes::CharacterSelect, {}, {}, {}, {}},
    {"ModeSelection", scenes::ModeSelection, {}, {}, {}, {}},
    {"LevelList", scenes::LevelSelection, {{AssaultMissions, 1}, {LevelInfo1, 3}}, {}, {}, {}},
    {"LevelListTdm", scenes::LevelSelection, {{tdmMissions, 1}}, {}, {}, {}},
    {"LevelListSettings", scenes::LevelSelection, {{AssaultMissions, 1}}, {"SHOWSETTINGSPOPUP"}, {}, {}},
    {"Store", scenes::GunSelection, {}, {}, {}, {}},
    {"StoreNoCoins", scenes::GunSelection, {}, {}, {"NoCoinPopup"}, {}},
    {"StoreSettings", scenes::GunSelection, {}, {"shoesettingpanel"}, {}, {}},
    {"Inventory", scenes::GunSelection, {{StoreType, 1}}, {}, {}, {}},
    {"Lobby", scenes::EnviromentSelection, {{TDM, 1}}, {}, {}, {}},
    {"ArenaCutscene", scenes::TDMCutScene_Building_v2, {{TDM, 1}}, {}, {"tapToStart"}, {}},
    {"Intro", scenes::CutScene, {}, {}, {"Canvas", "Nextbutton"}, {}},
    {"MissionHud", scenes::Building_v2, {{Level, 0}}, {}, {}, {"BlankSscreen"}},
    {"MissionPause", scenes::Building_v2, {{Level, 0}}, {"PauseGame"}, {}, {"BlankSscreen"}},
    {"MissionSuccess", scenes::Building_v2, {{Level, 0}}, {}, {"SuccessScreen"},
     {"BlankSscreen", "ControllerPanel", "CrosshairCanvs", "PauseGame"}},
    {"MissionFail", scenes::Building_v2, {{Level, 0}}, {}, {"LevelFail"},
     {"BlankSscreen", "ControllerPanel", "CrosshairCanvs", "PauseGame"}},
    {"MatchHud", scenes::TDM_Building_v2, {{TDM, 1}}, {}, {}, {"BlankSscreen"}},
    {"MatchPause", scenes::TDM_Building_v2, {{TDM, 1}}, {"PauseGame"}, {}, {"BlankSscreen"}},
    {"MatchVictory", scenes::TDM_Building_v2, {{TDM, 1}}, {}, {"SuccessPanel", "VictoryEffect"},
     {"BlankSscreen", "ControllerPanel", "CrosshairCanvs", "PauseGame"}},
    {"MatchDefeat", scenes::TDM_Building_v2, {{TDM, 1}}, {}, {"Failpanel", "DefeatEffect"},
     {"BlankSscreen", "ControllerPanel", "CrosshairCanvs", "PauseGame"}},
    {"MatchDraw", scenes::TDM_Building_v2, {{TDM, 1}}, {}, {"Drawpanel", "DrawEffect"},
     {"BlankSscreen", "ControllerPanel", "CrosshairCanvs", "PauseGame"}},
};

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenLayout, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
