/*
 * Builds scene objects, level boxes and screen widgets through the engine, with a name map as the
 * shared state that ties the steps together. Objects enter the map through make() or keep(), and
 * the table functions find them there by name, so buildWidgets() has to run before rows that place
 * or caption its widgets. Names that cannot be resolved are logged and the work goes on, so one
 * bad row does not stop a screen. Level geometry goes straight to the engine and stays out of the
 * map.
 */
#include "content/kit.h"

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace kit {

// The object is created even when its name is already kept. The map then still leads to the
// earlier one, so the returned reference is the way to reach the new one.
eng::GameObject& SceneMaker::make(const std::string& name, eng::GameObject* parent, bool active) {
  eng::GameObject& o = engine_.createObject(name, parent);
  o.setActive(active);
  keep(name, o);
  return o;
}

// The first of equal names, as the engine's find has it.
void SceneMaker::keep(const std::string& name, eng::GameObject& object) { byName_.try_emplace(name, &object); }

// The map holds plain pointers and does not own the objects, so a result is good only while its
// object lives.
eng::GameObject* SceneMaker::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// The box is not kept by name: a caller that wants to find it later passes the result to
// SceneMaker::keep(). The collider and the renderer get the same size, so what is drawn matches
// what is solid.
eng::GameObject& solidBox(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 centre,
                          eng::Vec3 size, const std::shared_ptr<eng::Material>& material, eng::Quat rotation) {
  eng::GameObject& o = engine.createObject(name, parent);
  o.transform().setPositionAndRotation(centre, rotation);
  o.setLayer(layers::kGround);
  o.addComponent<eng::BoxCollider>().size = size;
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = eng::MeshKind::Box;
  r.size = size;
  // Without a material the renderer keeps the one it starts with.
  if (material) r.setSharedMaterial(material);
  return o;
}

eng::GameObject& ramp(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 lowEdge,
                      float angle, RampShape shape, const std::shared_ptr<eng::Material>& material) {
  // The angle is negated because a negative turn about x is what lifts the +z end.
  const eng::Quat tilt = eng::Quat::euler(-angle, 0, 0);
  // From the low edge of the top face back to the box's centre, in the tilted frame.
  const eng::Vec3 centre = lowEdge - tilt * eng::Vec3(0, shape.thickness / 2, -shape.length / 2);
  // With angle 0, thickness 1, length 10 and the low edge at the origin, the centre comes out at
  // (0, -0.5, 5): the top face lies at y = 0 and runs from z = 0 to z = 10.
  return solidBox(engine, parent, name, centre, {shape.width, shape.thickness, shape.length}, material, tilt);
}

std::string widgetOperation(const Widget& w) {
  if (w.op) return w.op;
  const std::string name(w.name);
  // With no suffix, find() gives npos and substr() returns the whole name.
  return name.substr(0, name.find(" ("));
}

void buildWidgets(SceneMaker& m, eng::GameObject& canvas, std::span<const Widget> table) {
  std::vector<eng::GameObject*> made;  // by row: a later row may repeat an earlier name
  made.reserve(table.size());
  for (const Widget& w : table) {
    eng::GameObject* parent = &canvas;
    if (w.parent) {
      // The lookup covers all the maker has kept, so a parent may come from an earlier table as
      // well as an earlier row.
      parent = m.find(w.parent);
      if (!parent) {
        eng::log::warning(std::string("widgets: no parent \"") + w.parent + "\" for \"" + w.name + "\"");
        parent = &canvas;
      }
    }
    eng::GameObject& o = m.make(w.name, parent, w.active);
    // Exactly one entry per row, whatever its kind, keeps made[i] in step with table[i] for the
    // binding pass.
    made.push_back(&o);
    o.addComponent<eng::RectTransform>();
    switch (w.kind) {
      case WidgetKind::Group: break;
      case WidgetKind::Label: o.addComponent<eng::Text>(); break;
      case WidgetKind::Picture: o.addComponent<eng::Image>(); break;
      case WidgetKind::Button:
        o.addComponent<eng::Image>();
        o.addComponent<eng::Button>();
        break;
    }
  }
  // Bindings once every target exists.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Widget& w = table[i];
    if (w.kind != WidgetKind::Button) continue;
    eng::GameObject* target = w.target ? m.find(w.target) : nullptr;
    if (!target) {
      eng::log::warning(std::string("widgets: button \"") + w.name + "\" has no target");
      continue;
    }
    // Going by row and not by name matters here: with two buttons of one name, find() would give
    // the first both times and the second would stay unbound. The Button is there because the
    // first pass added it for this kind.
    made[i]->getComponent<eng::Button>()->onClick.push_back(eng::UiBinding{target, widgetOperation(w), {}});
  }
}

namespace {
// The widget's rectangle and words, added where it has none.
eng::RectTransform& rectOf(eng::GameObject& o) {
  auto* rt = o.getComponent<eng::RectTransform>();
  return rt ? *rt : o.addComponent<eng::RectTransform>();
}
eng::Text& textOf(eng::GameObject& o) {
  auto* t = o.getComponent<eng::Text>();
  return t ? *t : o.addComponent<eng::Text>();
}
}  // namespace

void placeWidgets(const SceneMaker& m, std::span<const Placement> table) {
  for (const Placement& p : table) {
    eng::GameObject* o = m.find(p.name);
    if (!o) {
      eng::log::warning(std::string("widgets: no widget \"") + p.name + "\" to place");
      continue;
    }
    eng::RectTransform* rt = &rectOf(*o);
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
  }
}

void captionWidgets(const SceneMaker& m, std::span<const Caption> table) {
  for (const Caption& c : table) {
    eng::GameObject* o = m.find(c.name);
    if (!o) {
      eng::log::warning(std::string("widgets: no widget \"") + c.name + "\" to caption");
      continue;
    }
    eng::Text* t = &textOf(*o);
    if (c.text) t->text = c.text;
    t->fontSize = c.fontSize;
    t->alignment = c.alignment;
  }
}

void place(eng::GameObject& o, eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size, eng::Vec2 anchorMin,
           eng::Vec2 anchorMax) {
  eng::RectTransform* rt = &rectOf(o);
  // A difference on one axis is enough: (0,0) and (1,0) span the bottom edge. Equal corners, as in
  // the defaults, fall back to `anchor`.
  const bool spans = anchorMin.x != anchorMax.x || anchorMin.y != anchorMax.y;
  rt->anchorMin = spans ? anchorMin : anchor;
  rt->anchorMax = spans ? anchorMax : anchor;
  rt->anchoredPosition = centre;
  rt->sizeDelta = size;
}

eng::Text& words(eng::GameObject& o, const std::string& text, int fontSize, eng::TextAnchor alignment) {
  eng::Text* t = &textOf(o);
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  return *t;
}

// The caption copies the figure's anchors, so the figure must be placed first. A figure at (0,
// -40) with the default offset puts it at (0, -76).
void captionBeside(SceneMaker& m, const char* name, const char* text, eng::Vec2 offset) {
  eng::GameObject* o = m.find(name);
  const auto* rt = o ? o->getComponent<eng::RectTransform>() : nullptr;
  if (!rt) {
    eng::log::warning(std::string("widgets: no widget \"") + name + "\" to caption");
    return;
  }
  // Being a sibling, not a child, lets the caption share the figure's anchor frame. It is kept by
  // name too, so later tables can refer to it.
  eng::GameObject& c = m.make(std::string(name) + " Caption", o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr);
  // Drawn right after its figure, so that a pop-up over the figure covers the caption too.
  c.transform().setSiblingIndex(o->transform().siblingIndex() + 1);
  auto& r = c.addComponent<eng::RectTransform>();
  r.anchorMin = rt->anchorMin;
  r.anchorMax = rt->anchorMax;
  r.anchoredPosition = rt->anchoredPosition + offset;
  r.sizeDelta = {rt->sizeDelta.x, 28};
  const auto* figure = o->getComponent<eng::Text>();
  eng::Text& t = words(c, text, 18, figure ? figure->alignment : eng::TextAnchor::MiddleCenter);
  t.color = {1, 1, 1, 0.7f};
}

}  // namespace kit
