#pragma once
// User-interface widget state: canvases, rectangles, labels, images, buttons, scroll bars,
// toggles, 3D text labels and drag events. Headless these are plain state that tests read; the
// windowed backend draws them and turns touches into clicks and drags.
//
// Bindings (`UiBinding`) are how widgets reach game code: each names a target object and an
// operation registered with `c.op(...)`. Firing a binding calls that operation on every
// component of the target that has it, disabled components included, and even when the target
// object is inactive: a binding is a stored call list, not a message, so it does not ask whether
// the receiver is showing. A binding whose target has been destroyed is skipped.
//
// Drag events follow the message convention instead: `UiEvents::drag` sends "OnDrag" with
// Vec3(delta.x, delta.y, 0) and `UiEvents::endDrag` sends "OnEndDrag" with
// Vec3(position.x, position.y, 0) to the dragged object's components. Like every message they
// reach only an active object; a receiver may take the Vec3 or no argument at all. The pointer
// state of the current drag is kept in the `UiPointer` module for receivers that want it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/value.h"

namespace eng {

class GameObject;

// One stored call: `op` on the components of `target`, with `arg` when it is set.
struct UiBinding {
  ObjectRef target;
  std::string op;
  Value arg;
};

// Fires every binding in order and returns how many component operations ran. `dynamicArg` is
// passed to bindings that carry no argument of their own (the new value of a scroll bar or a
// toggle). Stops early when `owner` is destroyed by one of the calls.
int fireBindings(const Component& owner, const std::vector<UiBinding>& bindings,
                 const Value& dynamicArg = {});

// A rectangle laid out inside its parent's rectangle (units are the parent's, usually pixels
// of the canvas). Anchors and pivot are fractions 0..1 of the parent and of the rectangle.
struct UiRect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

class RectTransform : public Behaviour<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // pivot offset from the anchor point
  Vec2 sizeDelta{100, 100};     // size beyond the span of the anchors

  // Pins the rectangle's pivot to a viewport point (0,0 bottom-left .. 1,1 top-right), as the
  // crosshair does with a world point run through the camera. Non-finite points are refused.
  void placeAtViewportPoint(Vec2 viewport);
  // The anchor point when both anchors coincide (the viewport point last placed at).
  Vec2 anchorPoint() const { return (anchorMin + anchorMax) * 0.5f; }
  // Where the rectangle lies inside `parent`.
  UiRect rectIn(const UiRect& parent) const;
};

enum class CanvasRenderMode { ScreenSpace, World };

class Canvas : public Behaviour<Canvas> {
 public:
  using RenderMode = CanvasRenderMode;
  int sortingOrder = 0;  // higher draws on top
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  Vec2 referenceResolution{1280, 720};
};

// Where text sits in its rectangle (labels) or relative to its position (3D labels).
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Behaviour<Text> {
 public:
  using Alignment = TextAnchor;
  std::string text;
  Color color = Color::white();
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color materialColor = Color::white();  // tint of the font material, multiplied with `color`

  static void describe(ClassBuilder<Text>& c) { c.op("SetText", &Text::setText); }
  void setText(std::string s) { text = std::move(s); }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Behaviour<Image> {
 public:
  using Type = ImageType;
  Color color = Color::white();
  // Share of the sprite shown by a filled image, 0..1. Write it through setFillAmount, which
  // clamps; the backend clamps direct writes when it draws.
  float fillAmount = 1;
  std::string sprite;  // sprite name; empty draws a plain rectangle in `color`
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool raycastTarget = true;

  static void describe(ClassBuilder<Image>& c) { c.op("SetFillAmount", &Image::setFillAmount); }
  // NaN is refused with a warning.
  void setFillAmount(float amount);
};

class Button : public Behaviour<Button> {
 public:
  bool interactable = true;
  std::vector<UiBinding> onClick;

  static void describe(ClassBuilder<Button>& c) { c.op("Click", &Button::click); }
  // Fires onClick when the button is active and enabled and interactable; returns whether it
  // fired.
  bool click();
};

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Behaviour<Scrollbar> {
 public:
  using Direction = ScrollbarDirection;
  float value = 0;  // handle position 0..1; write through setValue to clamp and notify
  float size = 0.2f;  // handle length as a share of the track, 0..1
  int numberOfSteps = 0;  // 0 or 1: continuous; otherwise the value snaps to that many steps
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  bool interactable = true;
  // Fired with the new value (as a float) when setValue changes it, whether or not the bar is
  // showing; a binding with its own argument gets that instead.
  std::vector<UiBinding> onValueChanged;

  static void describe(ClassBuilder<Scrollbar>& c) { c.op("SetValue", &Scrollbar::setValue); }
  // Clamps to [0,1] and snaps to the steps; NaN is refused with a warning.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  void setSize(float s);

 private:
  bool assign(float v);
};

class Toggle : public Behaviour<Toggle> {
 public:
  bool isOn = true;
  bool interactable = true;
  // Fired with the new state (as a bool) when setIsOn changes it; a binding with its own
  // argument gets that instead.
  std::vector<UiBinding> onValueChanged;

  static void describe(ClassBuilder<Toggle>& c) {
    c.op("SetIsOn", &Toggle::setIsOn);
    c.op("Click", &Toggle::click);
  }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn = on; }
  // A tap: flips the state when active and enabled and interactable; returns whether it did.
  bool click();
};

// Text drawn in the world (name tags, floating labels).
class TextMesh : public Behaviour<TextMesh> {
 public:
  std::string text;
  Color color = Color::white();
  float characterSize = 1;
  int fontSize = 0;  // 0: the font's own size
  TextAnchor anchor = TextAnchor::UpperLeft;

  static void describe(ClassBuilder<TextMesh>& c) { c.op("SetText", &TextMesh::setText); }
  void setText(std::string s) { text = std::move(s); }
};

// Pointer state of the drag in progress, per engine.
class UiPointer : public EngineModule {
 public:
  explicit UiPointer(Engine&) {}
  void runPhase(ModulePhase, float) override {}
  // A drag does not survive the scene it started in.
  void sceneUnloading() override {
    delta = Vec2();
    dragging = false;
  }

  Vec2 position;  // last pointer position in screen units
  Vec2 delta;     // motion of the last drag update
  bool dragging = false;
};

struct UiEvents {
  // Both return how many components received the message; non-finite input is refused.
  static int drag(GameObject& target, Vec2 delta, Vec2 position);
  static int endDrag(GameObject& target, Vec2 position);
};

enum class ClickResult { Clicked, NotFound, Inactive, NotInteractable, NoButton };
const char* describe(ClickResult r);

// Clicks the Button of the active object of that name (the first created among equals), as a
// tap on it would. Inactive: the object exists but is hidden, or its button is disabled.
ClickResult clickButton(Engine& engine, std::string_view objectName);
// Clicks the Button on that object.
ClickResult clickButton(GameObject& object);

// The text an object shows through its Text or 3D text label, or nullptr when it has neither.
const std::string* displayedText(const GameObject& object);

}  // namespace eng
