/*
 * Creates scene objects, remembers them by name and turns constant tables into widgets, alongside
 * functions that make boxes and ramps. SceneMaker::make() fills the name map that buildWidgets()
 * and placeWidgets() read, so objects from outside the table must be made or kept first. A name
 * that is not found is logged and the build goes on. The geometry functions work on the engine
 * directly, so their objects enter the map only if a caller keeps them.
 */
#include "content/kit.h"

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace kit {

// A repeated name still creates a new object, but the map goes on pointing at the first, so
// callers should use the returned reference for later ones.
eng::GameObject& SceneMaker::make(const std::string& name, eng::GameObject* parent, bool active) {
  eng::GameObject& o = engine_.createObject(name, parent);
  o.setActive(active);
  keep(name, o);
  return o;
}

// The first of equal names, as the engine's find has it.
void SceneMaker::keep(const std::string& name, eng::GameObject& object) { byName_.try_emplace(name, &object); }

eng::GameObject* SceneMaker::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

eng::GameObject& solidBox(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 centre,
                          eng::Vec3 size, const std::shared_ptr<eng::Material>& material, eng::Quat rotation) {
  eng::GameObject& o = engine.createObject(name, parent);
  o.transform().setPositionAndRotation(centre, rotation);
  o.setLayer(layers::kGround);
  o.addComponent<eng::BoxCollider>().size = size;
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = eng::MeshKind::Box;
  r.size = size;
  // Without a material the renderer keeps whatever it started with.
  if (material) r.setSharedMaterial(material);
  return o;
}

// With angle 0, length 4, thickness 0.2 and the low edge at the origin, the centre is (0, -0.1,
// 2): the top face lies at y = 0 and starts at z = 0.
eng::GameObject& ramp(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 lowEdge,
                      float angle, RampShape shape, const std::shared_ptr<eng::Material>& material) {
  const eng::Quat tilt = eng::Quat::euler(-angle, 0, 0);
  // From the low edge of the top face back to the box's centre, in the tilted frame.
  const eng::Vec3 centre = lowEdge - tilt * eng::Vec3(0, shape.thickness / 2, -shape.length / 2);
  return solidBox(engine, parent, name, centre, {shape.width, shape.thickness, shape.length}, material, tilt);
}

// With no " (" in the name, find() gives npos and substr() keeps the whole name, so only a
// bracketed suffix is cut.
std::string widgetOperation(const Widget& w) {
  if (w.op) return w.op;
  const std::string name(w.name);
  return name.substr(0, name.find(" ("));
}

void buildWidgets(SceneMaker& m, eng::GameObject& canvas, std::span<const Widget> table) {
  std::vector<eng::GameObject*> made;  // by row: a later row may repeat an earlier name
  made.reserve(table.size());
  for (const Widget& w : table) {
    eng::GameObject* parent = &canvas;
    if (w.parent) {
      parent = m.find(w.parent);
      if (!parent) {
        eng::log::warning(std::string("widgets: no parent \"") + w.parent + "\" for \"" + w.name + "\"");
        parent = &canvas;
      }
    }
    eng::GameObject& o = m.make(w.name, parent, w.active);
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
    // The first pass adds exactly one object per row, even when the parent is missing, so made[i]
    // belongs to table[i].
    const Widget& w = table[i];
    if (w.kind != WidgetKind::Button) continue;
    eng::GameObject* target = w.target ? m.find(w.target) : nullptr;
    if (!target) {
      eng::log::warning(std::string("widgets: button \"") + w.name + "\" has no target");
      continue;
    }
    // The component can't be null, since the first pass gave each Button row one.
    made[i]->getComponent<eng::Button>()->onClick.push_back(eng::UiBinding{target, widgetOperation(w), {}});
  }
}

// Where several objects share a name, only the first one kept is placed.
void placeWidgets(const SceneMaker& m, std::span<const Placement> table) {
  for (const Placement& p : table) {
    eng::GameObject* o = m.find(p.name);
    if (!o) {
      eng::log::warning(std::string("widgets: no widget \"") + p.name + "\" to place");
      continue;
    }
    auto* rt = o->getComponent<eng::RectTransform>();
    if (!rt) rt = &o->addComponent<eng::RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
  }
}

}  // namespace kit
