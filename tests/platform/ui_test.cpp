// UI widgets: buttons and their bindings, value widgets, drag events and text lookups.
#include "platform/ui/ui.h"

#include "platform/input/input.h"
#include "platform/ui/touch_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Records every by-name call it receives.
class Receiver : public Behaviour<Receiver> {
 public:
  // Each operation adds its name here, so this shows the order across all of them. The other lists
  // grow only when an operation of their argument type runs.
  std::vector<std::string> calls;
  std::vector<float> numbers;
  std::vector<bool> flags;
  std::vector<Vec3> vectors;

  // Bindings and drag events find methods by the names registered here, so a new operation must be
  // added to this list before a test can call it by name.
  static void describe(ClassBuilder<Receiver>& c) {
    c.op("Ping", &Receiver::Ping);
    c.op("Take", &Receiver::Take);
    c.op("Flag", &Receiver::Flag);
    c.op("OnDrag", &Receiver::OnDrag);
    c.op("OnEndDrag", &Receiver::OnEndDrag);
    c.op("LoadOther", &Receiver::LoadOther);
  }
  void Ping() { calls.push_back("Ping"); }
  void Take(float v) {
    calls.push_back("Take");
    numbers.push_back(v);
  }
  void Flag(bool b) {
    calls.push_back("Flag");
    flags.push_back(b);
  }
  void OnDrag(Vec3 d) {
    calls.push_back("OnDrag");
    vectors.push_back(d);
  }
  void OnEndDrag(Vec3 p) {
    calls.push_back("OnEndDrag");
    vectors.push_back(p);
  }
  // The call is noted before the load, because loading tears down the old scene's objects while
  // the click is still being handled.
  void LoadOther() {
    calls.push_back("LoadOther");
    engine().loadSceneNow("Other");
  }
};

// A drag receiver that wants no argument.
class PlainDragReceiver : public Behaviour<PlainDragReceiver> {
 public:
  int drags = 0;
  // It shares the name OnDrag with Receiver but takes no parameter, so one drag event has to suit
  // both signatures.
  static void describe(ClassBuilder<PlainDragReceiver>& c) { c.op("OnDrag", &PlainDragReceiver::OnDrag); }
  void OnDrag() { ++drags; }
};

class UiTest : public EngineTest {
 protected:
  // The button is returned and its object handed out through obj, which the caller needs for
  // references to the object itself.
  Button& makeButton(const std::string& name, GameObject*& obj) {
    obj = &engine.createObject(name);
    return obj->addComponent<Button>();
  }
};

TEST_F(UiTest, ButtonFiresOnlyWhenActiveEnabledAndInteractable) {
  struct Case {
    const char* what;
    bool parentActive, objectActive, enabled, interactable, fires;
  };
  // After the first row, each case turns off exactly one condition, so a failure points to the
  // check that was missed.
  const Case cases[] = {
      {"all on", true, true, true, true, true},
      {"object hidden", true, false, true, true, false},
      {"parent hidden", false, true, true, true, false},
      {"component disabled", true, true, false, true, false},
      {"not interactable", true, true, true, false, false},
  };
  auto& target = engine.createObject("target");
  auto& rx = target.addComponent<Receiver>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rx.calls.clear();
    auto& parent = engine.createObject("parent");
    auto& obj = engine.createObject("button", &parent);
    auto& b = obj.addComponent<Button>();
    b.onClick.push_back({target.ref(), "Ping", {}});
    parent.setActive(c.parentActive);
    obj.setActive(c.objectActive);
    b.setEnabled(c.enabled);
    b.interactable = c.interactable;
    EXPECT_EQ(b.click(), c.fires);
    EXPECT_EQ(rx.calls.size(), c.fires ? 1u : 0u);
    // Destroying the parent takes the button with it, so the next case starts afresh. The target
    // stands outside that tree and serves all cases.
    engine.destroyNow(&parent);
  }
}

TEST_F(UiTest, BindingsCallEveryReceiverByNameEvenOnHiddenTargets) {
  GameObject* obj;
  auto& b = makeButton("button", obj);
  auto& target = engine.createObject("target");
  auto& first = target.addComponent<Receiver>();
  auto& second = target.addComponent<Receiver>();
  second.setEnabled(false);  // disabled receivers still get the call
  target.setActive(false);   // and so does a hidden target
  auto& gone = engine.createObject("gone");
  auto& goneRx = gone.addComponent<Receiver>();
  (void)goneRx;

  // The binding with the lost target comes first, so the later calls also prove that an empty
  // target is skipped and does not end the list.
  b.onClick = {
      {gone.ref(), "Ping", {}},
      {target.ref(), "Ping", {}},
      {target.ref(), "Take", 2.5f},
      {target.ref(), "Missing", {}},
  };
  // destroy() is deferred, unlike destroyNow(), so a frame has to run before the binding's
  // reference reads as empty.
  engine.destroy(&gone);
  frames(1);
  ASSERT_FALSE(b.onClick[0].target);

  EXPECT_TRUE(b.click());
  // A binding names an object and an operation, not a component, so both receivers on the target
  // must see the same calls.
  for (Receiver* r : {&first, &second}) {
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Ping", "Take"}));
    EXPECT_EQ(r->numbers, (std::vector<float>{2.5f}));
  }
  EXPECT_TRUE(logs.containsWarning("Missing")) << "a binding to an operation nobody has is an authoring error";
}

TEST_F(UiTest, BindingArgumentThatDoesNotFitCallsNothing) {
  GameObject* obj;
  auto& b = makeButton("button", obj);
  auto& rx = obj->addComponent<Receiver>();
  b.onClick = {{obj->ref(), "Take", std::string("ten")}, {obj->ref(), "Take", {}}};
  // The click counts as accepted although neither binding can run: one offers text for a float,
  // the other no argument at all. Each mismatch logs its own warning.
  EXPECT_TRUE(b.click());
  EXPECT_TRUE(rx.numbers.empty());
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
}

TEST_F(UiTest, BindingThatTearsDownTheButtonStopsTheList) {
  engine.registerScene("Other", [](Engine&) {});
  auto& keeper = engine.createObject("keeper");
  // The receiver must outlive the scene load. Otherwise the missing Ping could be put down to a
  // lost target instead of a stopped list.
  engine.keepAcrossLoads(&keeper);
  auto& rx = keeper.addComponent<Receiver>();
  GameObject* obj;
  auto& b = makeButton("button", obj);
  b.onClick = {{keeper.ref(), "LoadOther", {}}, {keeper.ref(), "Ping", {}}};
  EXPECT_TRUE(b.click());
  EXPECT_EQ(rx.calls, (std::vector<std::string>{"LoadOther"}));
  EXPECT_EQ(engine.find("button"), nullptr);
}

TEST_F(UiTest, ClickButtonReportsWhyNothingHappened) {
  auto& target = engine.createObject("target");
  auto& rx = target.addComponent<Receiver>();
  auto add = [&](const char* name, GameObject* parent = nullptr) -> Button& {
    auto& o = engine.createObject(name, parent);
    auto& b = o.addComponent<Button>();
    b.onClick.push_back({target.ref(), "Ping", {}});
    return b;
  };
  add("Play");
  add("Hidden").gameObject().setActive(false);
  auto& hiddenParent = engine.createObject("HiddenParent");
  add("Nested", &hiddenParent);
  hiddenParent.setActive(false);
  add("Locked").interactable = false;
  add("Off").setEnabled(false);
  engine.createObject("Label");

  struct Case {
    const char* name;
    ClickResult result;
  };
  // A disabled button gives the same result as a hidden one, while a button that is merely not
  // interactable has a result of its own. Label exists without a button, and Nowhere is never
  // created.
  const Case cases[] = {
      {"Play", ClickResult::Clicked},         {"Hidden", ClickResult::Inactive},
      {"Nested", ClickResult::Inactive},      {"Off", ClickResult::Inactive},
      {"Locked", ClickResult::NotInteractable}, {"Label", ClickResult::NoButton},
      {"Nowhere", ClickResult::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rx.calls.clear();
    EXPECT_EQ(clickButton(engine, c.name), c.result);
    EXPECT_EQ(rx.calls.size(), c.result == ClickResult::Clicked ? 1u : 0u);
  }
  EXPECT_STRNE(describe(ClickResult::NotFound), describe(ClickResult::Inactive));
}

TEST_F(UiTest, FillAmountAndScrollbarClampAndSnap) {
  auto& o = engine.createObject("o");
  auto& img = o.addComponent<Image>();
  auto& bar = o.addComponent<Scrollbar>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in, fill, continuous, fiveSteps;
  };
  // Five steps put the stops at 0, 0.25, 0.5, 0.75 and 1, and the nearest one wins: 0.3 * 4 = 1.2
  // rounds to 1, giving 0.25, and 0.4 * 4 = 1.6 rounds to 2, giving 0.5.
  const Case cases[] = {
      {-0.5f, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 0.25f}, {0.4f, 0.4f, 0.4f, 0.5f},
      {1.5f, 1, 1, 1},  {std::numeric_limits<float>::infinity(), 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    img.setFillAmount(c.in);
    EXPECT_FLOAT_EQ(img.fillAmount, c.fill);
    // Zero steps means a continuous bar. The count is set before the value because the test
    // expects snapping to happen inside setValue().
    bar.numberOfSteps = 0;
    bar.setValue(c.in);
    EXPECT_FLOAT_EQ(bar.value, c.continuous);
    bar.numberOfSteps = 5;
    bar.setValue(c.in);
    EXPECT_FLOAT_EQ(bar.value, c.fiveSteps);
  }
  img.setFillAmount(0.5f);
  // NaN cannot be clamped, so it is refused with a warning and the old value stays. For the bar
  // that is the 1 left by the infinity case.
  img.setFillAmount(nan);
  EXPECT_FLOAT_EQ(img.fillAmount, 0.5f);
  bar.setValue(nan);
  EXPECT_FLOAT_EQ(bar.value, 1);
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
}

TEST_F(UiTest, ValueWidgetsNotifyOnChangeWithTheNewValue) {
  auto& o = engine.createObject("o");
  auto& rx = o.addComponent<Receiver>();
  auto& bar = o.addComponent<Scrollbar>();
  // An empty argument is filled with the new value for Take, while Ping takes none and is still
  // called.
  bar.onValueChanged = {{o.ref(), "Take", {}}, {o.ref(), "Ping", {}}};
  bar.setValue(0.25f);
  bar.setValue(0.25f);  // unchanged: no call
  bar.setValueWithoutNotify(0.75f);
  bar.setValue(2.0f);
  EXPECT_EQ(rx.numbers, (std::vector<float>{0.25f, 1.0f}));
  // Two changes notify, to 0.25 and to 2 clamped to 1, and each runs two bindings, which makes
  // four calls. The silent set to 0.75 adds none.
  EXPECT_EQ(rx.calls.size(), 4u);

  rx.calls.clear();
  auto& toggle = o.addComponent<Toggle>();
  toggle.onValueChanged = {{o.ref(), "Flag", {}}, {o.ref(), "Take", 7}};  // own argument wins
  // A new toggle starts on, so this sets no new value and must not notify. The flags checked below
  // begin with false for that reason.
  toggle.setIsOn(true);  // already on
  toggle.setIsOn(false);
  toggle.interactable = false;
  // A refused click must leave isOn alone, or the next click would turn the toggle off and the
  // recorded flags would differ.
  EXPECT_FALSE(toggle.click());
  toggle.interactable = true;
  EXPECT_TRUE(toggle.click());
  EXPECT_EQ(rx.flags, (std::vector<bool>{false, true}));
  EXPECT_EQ(rx.numbers.back(), 7.0f);
  EXPECT_TRUE(toggle.isOn);
}

TEST_F(UiTest, DragMessagesReachTheObjectsReceivers) {
  auto& o = engine.createObject("preview");
  auto& rx = o.addComponent<Receiver>();
  auto& plain = o.addComponent<PlainDragReceiver>();
  // The result is the number of receivers reached: both components have OnDrag, but only Receiver
  // has OnEndDrag, so ending the drag gives 1.
  EXPECT_EQ(UiEvents::drag(o, {3, -2}, {100, 50}), 2);
  // The drag state lives in an engine module, where drag() sets the flag and position and
  // endDrag() clears the flag.
  auto& pointer = engine.ensureModule<UiPointer>();
  EXPECT_TRUE(pointer.dragging);
  EXPECT_EQ(pointer.position, (Vec2{100, 50}));
  EXPECT_EQ(UiEvents::endDrag(o, {103, 48}), 1);
  EXPECT_FALSE(pointer.dragging);
  EXPECT_EQ(rx.calls, (std::vector<std::string>{"OnDrag", "OnEndDrag"}));
  // OnDrag is given the movement and OnEndDrag the final position, each widened to three
  // components with z at 0.
  EXPECT_EQ(rx.vectors, (std::vector<Vec3>{{3, -2, 0}, {103, 48, 0}}));
  EXPECT_EQ(plain.drags, 1);

  // A movement that is not a number is dropped before it reaches a receiver, so the call count
  // stays at 2 to the end.
  EXPECT_EQ(UiEvents::drag(o, {std::nanf(""), 0}, {0, 0}), 0);
  o.setActive(false);
  EXPECT_EQ(UiEvents::drag(o, {1, 1}, {0, 0}), 0) << "a hidden object cannot be dragged";
  EXPECT_EQ(rx.calls.size(), 2u);
}

TEST_F(UiTest, DisplayedTextReadsLabelsAndWorldText) {
  auto& label = engine.createObject("label");
  label.addComponent<Text>().text = "Wave 3";
  auto& tag = engine.createObject("tag");
  tag.addComponent<TextMesh>().text = "Ghost";
  auto& bare = engine.createObject("bare");
  // The lookup returns a pointer that is null when the object shows no text, so it is asserted
  // before being dereferenced.
  ASSERT_NE(displayedText(label), nullptr);
  EXPECT_EQ(*displayedText(label), "Wave 3");
  ASSERT_NE(displayedText(tag), nullptr);
  EXPECT_EQ(*displayedText(tag), "Ghost");
  EXPECT_EQ(displayedText(bare), nullptr);
}

TEST_F(UiTest, RectTransformLaysOutInsideItsParent) {
  auto& o = engine.createObject("rect");
  auto& rt = o.addComponent<RectTransform>();
  const UiRect screen{{0, 0}, {1000, 500}};

  rt.anchoredPosition = {40, 0};
  rt.sizeDelta = {20, 10};
  // Placing moves both anchors to the point and clears the offset of 40: 0.25 * 1000 and 0.5 * 500
  // put the centre at (250, 250), and the size is kept.
  rt.placeAtViewportPoint({0.25f, 0.5f});
  UiRect r = rt.rectIn(screen);
  EXPECT_EQ(r.center(), (Vec2{250, 250})) << "placing resets the offset";
  EXPECT_EQ(r.size(), (Vec2{20, 10}));

  // Stretched across the parent with a 10-unit inset, pivot at the bottom-left.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0, 0};
  // With the anchors apart, sizeDelta is added to the span between them: 1000 - 20 = 980 wide and
  // 500 - 20 = 480 high. The offset of 10 then centres the rectangle, leaving 10 units on each
  // side.
  rt.sizeDelta = {-20, -20};
  rt.anchoredPosition = {10, 10};
  r = rt.rectIn(screen);
  EXPECT_EQ(r.min, (Vec2{10, 10}));
  EXPECT_EQ(r.max, (Vec2{990, 490}));

  // A point with a NaN part is refused as a whole, so the anchors set above stay and only a
  // warning is logged.
  rt.placeAtViewportPoint({std::nanf(""), 0});
  EXPECT_EQ(rt.anchorMin, (Vec2{0, 0}));
  EXPECT_TRUE(logs.containsWarning("viewport"));
}

// An on-screen control takes its buttons and axes out of the player's hands while it is not on
// screen: hidden with its panel, disabled, or gone; a control that never showed counts for
// nothing.
TEST_F(UiTest, OnScreenControlsDriveNothingWhileHidden) {
  GameObject& panel = engine.createObject("ControllerPanel");
  GameObject& stick = engine.createObject("Move Stick", &panel);
  auto& move = stick.addComponent<TouchControl>();
  move.kind = TouchControlKind::Stick;
  move.axisY = "Joystick Move Y";
  GameObject& jumpObj = engine.createObject("Jump Button", &panel);
  auto& jump = jumpObj.addComponent<TouchControl>();
  jump.button = "Jump";
  GameObject& spare = engine.createObject("Spare");
  // The object is hidden before the control is added, so this control never shows, not even for
  // one frame. In the other order it might count as having been on screen.
  spare.setActive(false);
  spare.addComponent<TouchControl>().button = "Reload";

  TouchInput& in = engine.input();
  AxisSettings instant = in.axisSettings(in.axisId("Joystick Move Y"));
  // Infinite sensitivity and gravity let the axis reach its target in a single frame, so the
  // checks can expect exactly 1 or 0 and no value on the way.
  instant.sensitivity = instant.gravity = kInfinity;
  in.setAxisSettings(in.axisId("Joystick Move Y"), instant);
  ScriptedInput script(in);
  // The script keeps holding these inputs to the end of the test, so each later change in what the
  // game reads comes from the controls alone.
  script.hold("Jump");
  script.hold("Reload");
  script.axis("Joystick Move Y", 1);
  frames(1);
  EXPECT_TRUE(jump.shown());
  EXPECT_TRUE(in.getButton("Jump"));
  EXPECT_EQ(in.getAxis("Joystick Move Y"), 1.0f);
  EXPECT_TRUE(in.getButton("Reload")) << "a control that never showed takes nothing away";

  panel.setActive(false);
  frames(1);
  EXPECT_FALSE(jump.shown());
  // Hiding the panel looks to the game like letting go: there is a proper release edge, and the
  // axis falls back to 0.
  EXPECT_TRUE(in.getButtonUp("Jump"));
  EXPECT_EQ(in.getAxis("Joystick Move Y"), 0.0f);
  frames(2);
  EXPECT_FALSE(in.getButton("Jump"));

  panel.setActive(true);
  frames(1);
  // The source was held all along, so showing the control again produces a fresh press edge.
  EXPECT_TRUE(in.getButtonDown("Jump"));
  EXPECT_EQ(in.getAxis("Joystick Move Y"), 1.0f);

  jump.setEnabled(false);
  frames(1);
  EXPECT_FALSE(in.getButton("Jump"));
  EXPECT_EQ(in.getAxis("Joystick Move Y"), 1.0f) << "the stick still shows";

  // A copy is a control of its own: with it on screen, the button works again.
  GameObject* copy = engine.instantiate(jumpObj);
  ASSERT_NE(copy, nullptr);
  copy->getComponent<TouchControl>()->setEnabled(true);  // copied disabled, like its source
  frames(1);
  EXPECT_TRUE(in.getButton("Jump"));
  // With the copy gone only the disabled original is left for Jump, so the button is withheld
  // again.
  engine.destroy(copy);
  frames(2);
  EXPECT_FALSE(in.getButton("Jump"));

  // Gone with its scene, a control leaves its buttons to their sources.
  engine.registerScene("Empty", [](Engine&) {});
  engine.loadSceneNow("Empty");
  frames(1);
  // Destroyed with their scene, the controls stop withholding input, while a control that is only
  // hidden or disabled goes on doing so. The script's held button and axis therefore come through
  // again.
  EXPECT_TRUE(in.getButton("Jump"));
  EXPECT_EQ(in.getAxis("Joystick Move Y"), 1.0f);
}

}  // namespace
}  // namespace eng::testing
