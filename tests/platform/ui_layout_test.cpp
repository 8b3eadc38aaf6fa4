// Laying out canvases on the window and hit-testing touches, without a display.
#include "platform/window/ui_layout.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/ui/touch_control.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Builds small canvas trees in a test engine, lays them out for a window size, and checks the
// rectangles, draw order and touch hits that come back. canvas() and widget() make the objects,
// build() turns the tree into the list that items() returns, and hitTest() answers from the last
// build. Widgets are placed with y up from the bottom-left, while rectangles and touch points
// count window rows down from the top. After objects or components are switched off the tests
// build again before testing hits.
class LayoutTest : public EngineTest {
 protected:
  GameObject& canvas(int order = 0) {
    GameObject& c = engine.createObject("Canvas");
    auto& cv = c.addComponent<Canvas>();
    cv.referenceResolution = {1280, 720};
    cv.sortingOrder = order;
    return c;
  }
  // With both anchors and the pivot at zero, anchoredPosition is the widget's bottom-left corner
  // and sizeDelta its full size, so the numbers in a test can be read as canvas units.
  GameObject& widget(GameObject& parent, const char* name, Vec2 corner, Vec2 size) {
    GameObject& o = engine.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0, 0);
    rt.anchoredPosition = corner;
    rt.sizeDelta = size;
    return o;
  }
  UiLayout layout;
};

TEST_F(LayoutTest, CanvasesScaleFromTheirReferenceAndFlipToWindowRows) {
  // The expected values fit the square root of the width ratio times the height ratio: 0.5 and 0.5
  // give 0.5, while 2 and 1 give sqrt(2).
  EXPECT_FLOAT_EQ(UiLayout::canvasScale({1280, 720}, {1280, 720}), 1);
  EXPECT_FLOAT_EQ(UiLayout::canvasScale({640, 360}, {1280, 720}), 0.5f);
  // A wider window than the reference: half width, half height.
  EXPECT_FLOAT_EQ(UiLayout::canvasScale({2560, 720}, {1280, 720}), std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(UiLayout::canvasScale({640, 360}, {0, 720}), 1) << "a bad reference is left alone";

  GameObject& c = canvas();
  widget(c, "Label", {10, 20}, {100, 50}).addComponent<Text>();
  layout.build(engine, {640, 360});
  ASSERT_EQ(layout.items().size(), 1u);
  // At scale 0.5 the label's x 10..110 becomes 5..55, and its y 20..70 becomes 10..35 up from the
  // bottom.
  const PixelRect r = layout.items()[0].rect;
  EXPECT_FLOAT_EQ(r.min.x, 5);
  EXPECT_FLOAT_EQ(r.max.x, 55);
  EXPECT_FLOAT_EQ(r.min.y, 360 - 35);  // canvas y 70 (top) is 35 pixels up from the bottom
  EXPECT_FLOAT_EQ(r.max.y, 350);
}

TEST_F(LayoutTest, TouchesGoToTheTopMostInteractableWidget) {
  GameObject& high = canvas(5);
  GameObject& low = canvas(0);  // created later, drawn first: lower sorting order
  auto& onTop = widget(high, "OnTop", {0, 0}, {200, 200}).addComponent<Button>();
  auto& below = widget(low, "Below", {0, 0}, {400, 400}).addComponent<Button>();
  widget(low, "Label", {0, 0}, {400, 400}).addComponent<Text>();
  auto& stick = widget(low, "Stick", {500, 0}, {100, 100}).addComponent<TouchControl>();
  layout.build(engine, {1280, 720});
  auto hit = [&](float x, float y) {
    const UiItem* i = layout.hitTest({x, y});
    return i ? i->object->name() : std::string("none");
  };
  // Row 620 is canvas y 100, which lies inside both buttons at x 100 but only inside Below at x
  // 300.
  EXPECT_EQ(hit(100, 620), "OnTop");
  EXPECT_EQ(hit(300, 620), "Below") << "a label over it does not catch touches";
  EXPECT_EQ(hit(550, 650), "Stick");
  EXPECT_EQ(hit(900, 100), "none");

  // No build follows this change, so the hit test has to read interactable from the live button.
  onTop.interactable = false;
  EXPECT_EQ(hit(100, 620), "Below");
  below.gameObject().setActive(false);
  stick.setEnabled(false);
  layout.build(engine, {1280, 720});
  EXPECT_EQ(hit(100, 620), "none");
  EXPECT_EQ(hit(550, 650), "none");
}

TEST_F(LayoutTest, HiddenAndWorldCanvasesAreLeftOut) {
  GameObject& shown = canvas();
  widget(shown, "A", {0, 0}, {10, 10}).addComponent<Image>();
  GameObject& hidden = canvas();
  widget(hidden, "B", {0, 0}, {10, 10}).addComponent<Image>();
  hidden.setActive(false);
  GameObject& world = canvas();
  world.getComponent<Canvas>()->renderMode = CanvasRenderMode::World;
  widget(world, "C", {0, 0}, {10, 10}).addComponent<Image>();
  // A canvas inside another is drawn as part of it.
  GameObject& inner = engine.createObject("Inner", &shown);
  inner.addComponent<Canvas>();
  widget(inner, "D", {0, 0}, {10, 10}).addComponent<Image>();
  layout.build(engine, {1280, 720});
  std::vector<std::string> names;
  for (const UiItem& i : layout.items()) names.push_back(i.object->name());
  // The list keeps drawing order, with the outer canvas's widget before the nested one's.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "D"}));
}

}  // namespace
}  // namespace eng::testing
