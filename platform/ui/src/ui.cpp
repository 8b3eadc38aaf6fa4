/*
 * Gives the interface widgets their behaviour and lets code click buttons, send drags and read
 * displayed text. Widget setters store the new value first and then notify through one shared
 * routine, which calls named operations on the components of the bound targets. A receiver may
 * destroy the widget that notified it, so the widget methods touch no member after firing. Drags
 * instead record the pointer state and send a message to the target object.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/base/log.h"

namespace eng {

namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Returns how many component calls reported success, so one binding can add several. A binding's
// own argument wins over dynamicArg, and one without a target is skipped without a warning.
int fireBindings(const Component& owner, const std::vector<UiBinding>& bindings,
                 const Value& dynamicArg) {
  // The anchor outlives the owner: a call that tears the owner down (a scene loaded at once)
  // clears it, and then neither the owner nor its list may be touched again.
  const detail::AnchorPtr alive = owner.anchorPtr();
  auto ownerAlive = [&] { return alive && alive->target; };
  int calls = 0;
  std::vector<Ref<Component>> receivers;
  // Liveness is tested before the size because the list goes away with the owner. The size is
  // reread each round, as a receiver may edit the list.
  for (std::size_t i = 0; ownerAlive() && i < bindings.size(); ++i) {
    const UiBinding& b = bindings[i];
    GameObject* target = b.target.get();
    if (!target) continue;
    // Copies: the list may go away while the receivers run.
    const std::string op = b.op;
    const Value arg = b.arg.empty() ? dynamicArg : b.arg;
    // Collected before the first call, since a receiver may change the target's components; a
    // reference that no longer resolves when its turn comes is skipped.
    receivers.clear();
    for (const auto& c : target->components())
      if (!c->destroyed() && c->hasOp(op)) receivers.emplace_back(c.get());
    if (receivers.empty()) {
      log::warning("button binding: '" + target->name() + "' has no operation '" + op + "'");
      continue;
    }
    for (auto& r : receivers)
      if (Component* c = r.get())
        if (c->call(op, arg)) ++calls;
  }
  return calls;
}

// --- RectTransform ---------------------------------------------------------------------------

void RectTransform::placeAtViewportPoint(Vec2 viewport) {
  if (!finite(viewport)) {
    log::warning("RectTransform on '" + gameObject().name() + "': refused a non-finite viewport point");
    return;
  }
  anchorMin = anchorMax = viewport;
  anchoredPosition = Vec2();
}

// Per axis, with a parent from 0 to 100, pivot 0.5 and no offset: anchors 0 and 1 with sizeDelta
// -20 give a size of 80 around 50, so 10 to 90; both anchors at 0.5 with sizeDelta 20 give 40 to
// 60.
UiRect RectTransform::rectIn(const UiRect& parent) const {
  const Vec2 ps = parent.size();
  const Vec2 aMin{parent.min.x + ps.x * anchorMin.x, parent.min.y + ps.y * anchorMin.y};
  const Vec2 aMax{parent.min.x + ps.x * anchorMax.x, parent.min.y + ps.y * anchorMax.y};
  const Vec2 span = aMax - aMin;
  const Vec2 size = span + sizeDelta;
  const Vec2 pivotAt{aMin.x + span.x * pivot.x + anchoredPosition.x,
                     aMin.y + span.y * pivot.y + anchoredPosition.y};
  UiRect r;
  r.min = {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y};
  r.max = r.min + size;
  return r;
}

// --- Image -----------------------------------------------------------------------------------

void Image::setFillAmount(float amount) {
  if (std::isnan(amount)) {
    log::warning("Image on '" + gameObject().name() + "': refused a NaN fill amount");
    return;
  }
  fillAmount = clamp01(amount);
}

// --- Button ----------------------------------------------------------------------------------

bool Button::click() {
  if (!isActiveAndEnabled() || !interactable) return false;
  fireBindings(*this, onClick);
  return true;
}

// --- Scrollbar -------------------------------------------------------------------------------

bool Scrollbar::assign(float v) {
  if (std::isnan(v)) {
    log::warning("Scrollbar on '" + gameObject().name() + "': refused a NaN value");
    return false;
  }
  v = clamp01(v);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  if (v == value) return false;
  value = v;
  return true;
}

void Scrollbar::setValue(float v) {
  if (assign(v)) fireBindings(*this, onValueChanged, Value(value));
}

void Scrollbar::setValueWithoutNotify(float v) { assign(v); }

void Scrollbar::setSize(float s) {
  if (std::isnan(s)) {
    log::warning("Scrollbar on '" + gameObject().name() + "': refused a NaN size");
    return;
  }
  size = clamp01(s);
}

// --- Toggle ----------------------------------------------------------------------------------

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  fireBindings(*this, onValueChanged, Value(on));
}

bool Toggle::click() {
  if (!isActiveAndEnabled() || !interactable) return false;
  setIsOn(!isOn);
  return true;
}

// --- events ----------------------------------------------------------------------------------

int UiEvents::drag(GameObject& target, Vec2 delta, Vec2 position) {
  if (!finite(delta) || !finite(position)) {
    log::warning("drag on '" + target.name() + "': refused a non-finite pointer");
    return 0;
  }
  auto& pointer = target.engine().ensureModule<UiPointer>();
  pointer.position = position;
  pointer.delta = delta;
  pointer.dragging = true;
  return target.sendMessage("OnDrag", Vec3(delta.x, delta.y, 0));
}

int UiEvents::endDrag(GameObject& target, Vec2 position) {
  if (!finite(position)) {
    log::warning("end of drag on '" + target.name() + "': refused a non-finite pointer");
    return 0;
  }
  auto& pointer = target.engine().ensureModule<UiPointer>();
  pointer.position = position;
  pointer.delta = Vec2();
  pointer.dragging = false;
  return target.sendMessage("OnEndDrag", Vec3(position.x, position.y, 0));
}

// --- lookups ---------------------------------------------------------------------------------

const char* describe(ClickResult r) {
  switch (r) {
    case ClickResult::Clicked: return "clicked";
    case ClickResult::NotFound: return "not found";
    case ClickResult::Inactive: return "inactive";
    case ClickResult::NotInteractable: return "not interactable";
    case ClickResult::NoButton: return "no button";
  }
  return "unknown";
}

// An object that find misses but the full list holds is reported as inactive, which tells a hidden
// button from a wrong name.
ClickResult clickButton(Engine& engine, std::string_view objectName) {
  GameObject* o = engine.find(objectName);
  if (!o) {
    std::vector<GameObject*> all;
    engine.allObjects(all);
    const bool hidden = std::any_of(all.begin(), all.end(),
                                    [&](const GameObject* g) { return g->name() == objectName; });
    return hidden ? ClickResult::Inactive : ClickResult::NotFound;
  }
  return clickButton(*o);
}

// Repeats the tests of Button::click so that a refusal can name its reason.
ClickResult clickButton(GameObject& object) {
  Button* b = object.getComponent<Button>();
  if (!b) return ClickResult::NoButton;
  if (!b->isActiveAndEnabled()) return ClickResult::Inactive;
  if (!b->interactable) return ClickResult::NotInteractable;
  b->click();
  return ClickResult::Clicked;
}

// The pointer leads into the component and is valid only while that lives. An empty text still
// gives a non-null pointer, and Text wins over TextMesh.
const std::string* displayedText(const GameObject& object) {
  if (const Text* t = object.getComponent<Text>()) return &t->text;
  if (const TextMesh* t = object.getComponent<TextMesh>()) return &t->text;
  return nullptr;
}

}  // namespace eng
