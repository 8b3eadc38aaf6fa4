#pragma once
// Scene objects and their transforms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/value.h"

namespace eng {

class Engine;
class GameObject;
namespace detail {
class EngineImpl;
}

enum class Space { World, Self };

// Position, rotation and scale relative to the parent, with ordered children. World values are
// derived from the parent chain and cached until something above changes.
class Transform {
 public:
  GameObject& gameObject() const { return *object_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
  Vec3 transformVector(Vec3 local) const;

  void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 euler, Space space = Space::Self);
  void rotate(Vec3 axis, float degrees, Space space = Space::Self);
  // Turns the transform about a world axis through a world point (position and rotation).
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

  Transform* parent() const { return parent_; }
  Transform& root();
  // Reparents; with keepWorldPose the world position, rotation and scale stay as they were.
  // Refused (with a warning) when it would make a cycle or mix a template with the scene.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  std::size_t childCount() const { return children_.size(); }
  // Null when out of range.
  Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* find(std::string_view path) const;
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t i);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  void detachChildren();
  bool isChildOf(const Transform& other) const;

  // Counts every change to this transform's world pose (its own or a parent's); lets physics
  // and renderers notice hand-made moves.
  // (Asked of every collider every physics step: the common clean case stays inline.)
  uint64_t worldVersion() const {
    if (worldDirty_) refreshWorld();  // so that the next change counts again
    return version_;
  }

 private:
  friend class GameObject;
  friend class detail::EngineImpl;
  void markDirty();
  void refreshWorld() const;

  GameObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();

  mutable bool worldDirty_ = true;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::one();
  mutable uint64_t version_ = 0;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& engine() const { return *engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  ObjectRef ref() { return ObjectRef(this); }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // Layers are 0..31; anything else is refused with a warning.
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool isTemplate() const { return template_; }
  bool destroyed() const { return dead_; }
  bool keptAcrossLoads() const { return persistent_; }

  // Adds a component. On an active object its creation and enable hooks run at once (unless
  // the scene is still being built, when they run after every object exists).
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (!c->dead_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->dead_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> v;
    getComponents(v);
    return v;
  }
  // Searches this object and then its descendants depth-first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* ch : transform_.children_)
      if (auto* t = ch->object_->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return;
    getComponents(out);
    for (Transform* ch : transform_.children_) ch->object_->getComponentsInChildren(out, includeInactive);
  }
  // Searches this object and then its parents.
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
      if (auto* c = t->object_->getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // By-name message to every component of this object (disabled ones too) that has the
  // operation; needs no receiver. Inactive objects receive nothing. Returns how many received it.
  int sendMessage(std::string_view op, const Value& arg = {});
  // The same, to this object and then each of its parents.
  int sendMessageUpwards(std::string_view op, const Value& arg = {});
  // The same, to this object and every active descendant.
  int broadcastMessage(std::string_view op, const Value& arg = {});

  const detail::AnchorPtr& anchorPtr() const { return anchor_; }
  uint64_t creationIndex() const { return seq_; }

 private:
  friend class detail::EngineImpl;
  friend class Transform;
  friend class Component;
  GameObject(Engine& engine, std::string name);
  void attach(std::unique_ptr<Component> c);

  Engine* engine_;
  detail::AnchorPtr anchor_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool persistent_ = false;
  bool dead_ = false;
  bool indexed_ = false;  // in the name and tag indexes
  bool dying_ = false;    // being destroyed: hooks may still run, activation changes are ignored
  uint64_t seq_ = 0;
  std::size_t storeIndex_ = 0;  // position in the engine's object store
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline ObjectRef::ObjectRef(GameObject* obj) : anchor_(obj ? obj->anchorPtr() : nullptr) {}

inline Transform& Component::transform() const { return object_->transform(); }

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace eng
