#pragma once
// Where the scene's widgets sit on the window: every active screen-space Canvas, scaled from
// its reference resolution to the window as phone games do (matching width and height half
// and half), its widgets laid out through their RectTransforms, in drawing order: canvases by
// sorting order (then creation order), widgets depth first in child order, so later ones draw
// over earlier ones. The same list answers hit tests: a touch or click goes to the top-most
// interactable widget under it (a button, toggle, scroll bar or touch control that is active,
// enabled and interactable); labels and pictures do not catch touches, except a pop-up's
// backdrop: a visible picture over the whole window that holds a control, which takes a touch
// off the pop-up's panel so that the screen dimmed under it cannot be pressed.
//
// Items point at live components and are valid until the engine next runs; rebuild after a
// step. Building reuses its storage, so a steady scene lays out without allocating.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/math.h"
#include "platform/ui/ui.h"

namespace eng {

class Engine;
class GameObject;
class TouchControl;
class MiniMapView;
class DamageMark;

// A rectangle in window pixels, y down: min is the top-left corner.
struct PixelRect {
  Vec2 min, max;
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

struct UiItem {
  GameObject* object = nullptr;
  PixelRect rect;
  float scale = 1;       // window pixels per canvas unit
  int canvas = 0;        // index of its root canvas in drawing order
  Text* text = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  Scrollbar* scrollbar = nullptr;
  TouchControl* touch = nullptr;
  MiniMapView* miniMap = nullptr;
  DamageMark* damageMark = nullptr;
  bool hasTextBelow = false;  // a button with a label of its own among its descendants
  bool backdrop = false;      // a pop-up's backdrop: stops hit tests

  // Catches touches now.
  bool interactable() const;
};

class UiLayout {
 public:
  // Window pixels per canvas unit for a canvas of `reference` size on a `window` (both > 0).
  static float canvasScale(Vec2 window, Vec2 reference);

  void build(Engine& engine, Vec2 windowSize);
  std::span<const UiItem> items() const { return items_; }
  // The top-most interactable widget under a window point (y down), or null.
  const UiItem* hitTest(Vec2 point) const;
  // The item of an object, or null.
  const UiItem* find(const GameObject* object) const;

 private:
  void walk(GameObject& o, const UiRect& parent, float scale, float height, int canvas, Vec2 window);

  std::vector<Canvas*> canvases_;
  std::vector<UiItem> items_;
};

}  // namespace eng
