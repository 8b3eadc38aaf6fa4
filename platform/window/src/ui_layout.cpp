#include "platform/window/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/hud_marks.h"
#include "platform/ui/touch_control.h"

namespace eng {

namespace {
// A visible picture over the whole window that is not itself a control.
bool isBackdrop(const UiItem& item, Vec2 window) {
  return item.image && item.image->raycastTarget && item.image->color.a > 0 && !item.button && !item.toggle &&
         !item.scrollbar && !item.touch && item.rect.min.x <= 0 && item.rect.min.y <= 0 && item.rect.max.x >= window.x &&
         item.rect.max.y >= window.y;
}
}  // namespace

// One qualifying widget is enough. The state is read from the live components on each call, so a
// button disabled after build() stops catching touches without a rebuild.
bool UiItem::interactable() const {
  if (button && button->isActiveAndEnabled() && button->interactable) return true;
  if (toggle && toggle->isActiveAndEnabled() && toggle->interactable) return true;
  if (scrollbar && scrollbar->isActiveAndEnabled() && scrollbar->interactable) return true;
  if (touch && touch->isActiveAndEnabled() && touch->interactable) return true;
  return false;
}

// Takes the geometric mean of the two ratios: a 1600x800 window on a 400x800 reference gives
// sqrt(4 * 1) = 2. The negated tests also catch NaN; the fallback of 1 keeps build() from dividing
// by zero.
float UiLayout::canvasScale(Vec2 window, Vec2 reference) {
  if (!(reference.x > 0) || !(reference.y > 0) || !(window.x > 0) || !(window.y > 0)) return 1;
  return std::sqrt((window.x / reference.x) * (window.y / reference.y));
}

void UiLayout::build(Engine& engine, Vec2 windowSize) {
  items_.clear();
  canvases_.clear();
  for (Component* c : engine.liveComponents(TypeInfo::of<Canvas>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine) continue;
    auto* canvas = static_cast<Canvas*>(c);
    if (!canvas->isActiveAndEnabled() || canvas->renderMode != CanvasRenderMode::ScreenSpace) continue;
    // A canvas inside another canvas is drawn in place, as part of the outer one.
    bool nested = false;
    for (Transform* p = canvas->transform().parent(); p && !nested; p = p->parent())
      nested = p->gameObject().getComponent<Canvas>() != nullptr;
    if (!nested) canvases_.push_back(canvas);
  }
  // Insertion sort: stable (equal sorting orders keep creation order), and unlike
  // std::stable_sort it needs no buffer, so a steady frame does not allocate.
  for (std::size_t i = 1; i < canvases_.size(); ++i)
    for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas& canvas = *canvases_[i];
    const float scale = canvasScale(windowSize, canvas.referenceResolution);
    const UiRect screen{{0, 0}, {windowSize.x / scale, windowSize.y / scale}};
    GameObject& root = canvas.gameObject();
    for (Transform* child : root.transform().children())
      walk(child->gameObject(), screen, scale, windowSize.y, static_cast<int>(i), windowSize);
  }
}

void UiLayout::walk(GameObject& o, const UiRect& parent, float scale, float height, int canvas, Vec2 window) {
  if (!o.activeInHierarchy()) return;
  const RectTransform* rt = o.getComponent<RectTransform>();
  const UiRect r = rt ? rt->rectIn(parent) : parent;
  UiItem item;
  item.object = &o;
  item.scale = scale;
  item.canvas = canvas;
  // Canvas units are y up from the bottom-left; window pixels y down from the top-left.
  item.rect.min = {r.min.x * scale, height - r.max.y * scale};
  item.rect.max = {r.max.x * scale, height - r.min.y * scale};
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    Component* p = c.get();
    if (auto* t = dynamic_cast<Text*>(p)) item.text = t;
    else if (auto* im = dynamic_cast<Image*>(p)) item.image = im;
    else if (auto* b = dynamic_cast<Button*>(p)) item.button = b;
    else if (auto* tg = dynamic_cast<Toggle*>(p)) item.toggle = tg;
    else if (auto* s = dynamic_cast<Scrollbar*>(p)) item.scrollbar = s;
    else if (auto* tc = dynamic_cast<TouchControl*>(p)) item.touch = tc;
    else if (auto* mm = dynamic_cast<MiniMapView*>(p)) item.miniMap = mm;
    else if (auto* dm = dynamic_cast<DamageMark*>(p)) item.damageMark = dm;
  }
  item.hasTextBelow = item.text != nullptr;
  const std::size_t index = items_.size();
  const bool shown = item.text || item.image || item.button || item.toggle || item.scrollbar || item.touch || item.miniMap || item.damageMark;
  if (shown) items_.push_back(item);
  const std::size_t firstChild = items_.size();
  for (Transform* child : o.transform().children()) walk(child->gameObject(), r, scale, height, canvas, window);
  // A visible picture over the whole window, not itself a control, holding a control: a
  // pop-up's backdrop (a full-screen flash or fade holds none and lets touches through).
  if (shown && isBackdrop(items_[index], window)) {
    for (std::size_t i = firstChild; i < items_.size() && !items_[index].backdrop; ++i)
      items_[index].backdrop = items_[i].interactable();
  }
  if (shown && item.button) {
    for (std::size_t i = firstChild; i < items_.size() && !items_[index].hasTextBelow; ++i)
      items_[index].hasTextBelow = items_[i].text != nullptr;
  }
}

const UiItem* UiLayout::hitTest(Vec2 point) const {
  for (std::size_t i = items_.size(); i-- > 0;)
    if (items_[i].rect.contains(point)) {
      if (items_[i].interactable()) return &items_[i];
      if (items_[i].backdrop) return nullptr;
    }
  return nullptr;
}

const UiItem* UiLayout::find(const GameObject* object) const {
  for (const UiItem& item : items_)
    if (item.object == object) return &item;
  return nullptr;
}

}  // namespace eng
