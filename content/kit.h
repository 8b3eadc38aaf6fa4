#pragma once
// The scene kit: what every scene builder, and every test fixture that builds a scene, shares.
// A SceneMaker makes objects and keeps them by name while the scene is built; solidBox() and
// ramp() make level geometry; buildWidgets() makes a screen's widgets from a table and binds its
// buttons; wire() sets a component's reference fields from a table of field -> object name.
// Names are looked up only while a scene is built, never per frame.
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/layers.h"
#include "platform/base/log.h"
#include "platform/base/math.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace eng {
class Engine;
struct Material;
}  // namespace eng

namespace kit {

// Builds one scene, keeping what it made by name for the wiring.
class SceneMaker {
 public:
  explicit SceneMaker(eng::Engine& engine) : engine_(engine) {}

  // Makes an object under `parent` (a scene root when null) and keeps it by name.
  eng::GameObject& make(const std::string& name, eng::GameObject* parent = nullptr, bool active = true);
  // Keeps an object made elsewhere (a copy of a template, a part of one) under `name`.
  void keep(const std::string& name, eng::GameObject& object);

  // The first object kept under `name`, as the engine's find has it; null when there is none.
  eng::GameObject* find(const std::string& name) const;
  eng::ObjectRef ref(const std::string& name) const { return eng::ObjectRef(find(name)); }
  // The component T of the object kept under `name`; null when either is missing.
  template <class T>
  T* get(const std::string& name) const {
    eng::GameObject* o = find(name);
    return o ? o->getComponent<T>() : nullptr;
  }
  eng::Engine& engine() const { return engine_; }

 private:
  eng::Engine& engine_;
  std::unordered_map<std::string, eng::GameObject*> byName_;
};

// --- level geometry ----------------------------------------------------------------------------

// A solid box of level geometry on the ground layer: a box collider and a drawn box of `size`,
// centred at `centre` (world) and turned by `rotation`. Floors, walls, storeys, steps, ledges and
// ramps are all made with it, so they are walkable, drawn and part of the navigation mesh.
eng::GameObject& solidBox(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 centre,
                          eng::Vec3 size, const std::shared_ptr<eng::Material>& material = nullptr,
                          eng::Quat rotation = eng::Quat::identity());

// A ramp: a solid box `width` wide, `length` long and `thickness` thick, tilted up by `angle`
// degrees along +z, with the low edge of its top face lying on `lowEdge`.
struct RampShape {
  float width;
  float length;
  float thickness;
};
eng::GameObject& ramp(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 lowEdge,
                      float angle, RampShape shape, const std::shared_ptr<eng::Material>& material = nullptr);

// --- screens -----------------------------------------------------------------------------------

enum class WidgetKind { Group, Label, Picture, Button };

// One row of a screen table. A button calls the operation its name says (the name up to a
// " (" suffix: "replay (pause)" calls "replay") on `target`, unless `op` names another.
struct Widget {
  const char* name;
  const char* parent;  // nullptr: directly under the canvas
  WidgetKind kind;
  bool active;
  const char* target = nullptr;  // buttons: the object whose operation the click calls
  const char* op = nullptr;      // buttons: the operation, when the name does not say it
};

// The operation a button row calls.
std::string widgetOperation(const Widget& w);

// Makes every widget of `table` in order under `canvas` (a parent row before its children),
// then binds each button once every target exists. A parent or target the maker does not know
// is a warning: the widget goes directly under the canvas, the button stays unbound.
void buildWidgets(SceneMaker& m, eng::GameObject& canvas, std::span<const Widget> table);

// Where a widget sits: its RectTransform's anchors and pivot, and the position of the pivot
// from the anchors and the size, in units of the canvas's reference resolution (y up).
struct Placement {
  const char* name;
  eng::Vec2 anchorMin, anchorMax, pivot, position, size;
};

// A rectangle of `size` pinned to `anchor` of its parent (0,0 bottom-left .. 1,1 top-right),
// its centre `centre` away from that point.
constexpr Placement pinned(const char* name, eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size) {
  return {name, anchor, anchor, {0.5f, 0.5f}, centre, size};
}
// A rectangle spanning the part of its parent between the anchors (the whole parent by default).
constexpr Placement spanning(const char* name, eng::Vec2 anchorMin = {0, 0}, eng::Vec2 anchorMax = {1, 1}) {
  return {name, anchorMin, anchorMax, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

// Sets the rectangle of every widget `table` names (adding one where it has none). A name the
// maker does not know is a warning.
void placeWidgets(const SceneMaker& m, std::span<const Placement> table);

// The words a widget shows, at a size readable on a phone (reference units): a label's text,
// or a caption drawn on a button or picture (a Text added to it). A null text keeps the label's
// own (one a script fills in) and sets only its size and alignment.
struct Caption {
  const char* name;
  const char* text;
  int fontSize = 30;
  eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter;
};

// Sets the words of every widget `table` names. A name the maker does not know is a warning.
void captionWidgets(const SceneMaker& m, std::span<const Caption> table);

// Pins `o` to `anchor` of its parent, its centre `centre` away and `size` big (reference units);
// with distinct `anchorMin` and `anchorMax` it spans that part of its parent instead.
void place(eng::GameObject& o, eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size, eng::Vec2 anchorMin = {},
           eng::Vec2 anchorMax = {});
// Gives `o` words to show (a Text added where it has none).
eng::Text& words(eng::GameObject& o, const std::string& text, int fontSize,
                 eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);

// A small caption saying what a bare figure is ("COINS" under a balance): a label "<name>
// Caption" beside the widget `name`, `offset` from it (reference units), as wide, 28 high.
void captionBeside(SceneMaker& m, const char* name, const char* text, eng::Vec2 offset = {0, -36});

// The fill of a button on the menus, and of one shown over play (a shade more opaque).
inline constexpr eng::Color kButtonColour{0.16f, 0.2f, 0.26f, 0.92f};
inline constexpr eng::Color kPlayButtonColour{0.16f, 0.2f, 0.26f, 0.95f};

// Reference-unit anchors a screen table pins its widgets to.
inline constexpr eng::Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

// --- wiring ------------------------------------------------------------------------------------

// One row of a wiring table: which object (by the name the maker keeps it under) a reference
// field of C is set to. Made with field<&C::member>("name").
template <class C>
struct Wire {
  const char* name;
  // Sets the field from the object; false when the object lacks the component the field wants.
  bool (*set)(C& target, eng::GameObject& object);
};

namespace detail {
template <class M>
struct Member;
template <class C, class F>
struct Member<F C::*> {
  using Class = C;
};

inline bool assign(eng::ObjectRef& field, eng::GameObject& o) {
  field = &o;
  return true;
}
// A list field takes its rows in table order.
inline bool assign(std::vector<eng::ObjectRef>& field, eng::GameObject& o) {
  field.emplace_back(&o);
  return true;
}
template <class T>
bool assign(eng::Ref<T>& field, eng::GameObject& o) {
  T* c = o.getComponent<T>();
  if (c) field = c;
  return c != nullptr;
}
}  // namespace detail

template <auto Field>
constexpr Wire<typename detail::Member<decltype(Field)>::Class> field(const char* name) {
  using C = typename detail::Member<decltype(Field)>::Class;
  return {name, [](C& target, eng::GameObject& o) { return detail::assign(target.*Field, o); }};
}

// Sets every field of `target` that `table` names. A name the maker does not know, or an object
// without the component a field wants, leaves that field as it was, with a warning naming `what`.
template <class C>
void wire(const SceneMaker& m, C& target, std::span<const Wire<std::type_identity_t<C>>> table,
          const char* what = "wiring") {
  for (const Wire<C>& w : table) {
    eng::GameObject* o = m.find(w.name);
    if (!o) {
      eng::log::warning(std::string(what) + ": no object \"" + w.name + "\" to wire");
      continue;
    }
    if (!w.set(target, *o)) eng::log::warning(std::string(what) + ": \"" + w.name + "\" lacks the wired component");
  }
}

}  // namespace kit
