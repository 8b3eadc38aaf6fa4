#pragma once
// Weak handles to scene objects and components. A handle reads as empty once its target is
// destroyed; it never dangles. Handles copied while an object tree is being cloned are
// redirected to the copies of their targets when those targets are inside the copied tree.
#include <memory>
#include <unordered_map>

namespace eng {

class GameObject;
class Component;

namespace detail {
// The shared record a target and all its handles point at; the target clears it on destroy.
struct Anchor {
  void* target = nullptr;
};
using AnchorPtr = std::shared_ptr<Anchor>;

// Active while a tree is cloned: maps the originals' anchors to the copies' anchors.
struct CloneRemap {
  std::unordered_map<const Anchor*, AnchorPtr> map;
  static CloneRemap*& current();
  static AnchorPtr redirect(const AnchorPtr& a) {
    CloneRemap* r = current();
    if (!r || !a) return a;
    auto it = r->map.find(a.get());
    return it == r->map.end() ? a : it->second;
  }
};
}  // namespace detail

template <class T>
class Ref;

// A weak handle to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(GameObject* obj);
  ObjectRef(GameObject& obj) : ObjectRef(&obj) {}
  ObjectRef(const ObjectRef& o) : anchor_(detail::CloneRemap::redirect(o.anchor_)) {}
  ObjectRef(ObjectRef&&) noexcept = default;
  ObjectRef& operator=(const ObjectRef&) = default;
  ObjectRef& operator=(ObjectRef&&) noexcept = default;

  GameObject* get() const { return anchor_ ? static_cast<GameObject*>(anchor_->target) : nullptr; }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }
  bool operator==(const GameObject* o) const { return get() == o; }
  void reset() { anchor_.reset(); }

 private:
  detail::AnchorPtr anchor_;
};

// A weak handle to a component of type T (or a subclass of T).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* c);
  Ref(T& c) : Ref(&c) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  Ref(const Ref& o) : anchor_(detail::CloneRemap::redirect(o.anchor_)) {}
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref&) = default;
  Ref& operator=(Ref&&) noexcept = default;

  T* get() const { return anchor_ && anchor_->target ? static_cast<T*>(static_cast<Component*>(anchor_->target)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { anchor_.reset(); }

 private:
  detail::AnchorPtr anchor_;
};

}  // namespace eng
