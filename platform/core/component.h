#pragma once
// Components: behaviours attached to scene objects, with lifecycle hooks and a per-class table
// of operations callable by name.
//
//   class Blinker : public eng::Behaviour<Blinker> {
//    public:
//     float period = 0.5f;                         // field with its default
//     static void describe(eng::ClassBuilder<Blinker>& c) {
//       c.order(10);                               // runs after lower numbers in every phase
//       c.op("Toggle", &Blinker::Toggle);          // callable by name (delayed calls, buttons...)
//       c.sends("Toggle");                         // and called so by itself (below)
//     }
//     void start() override { invokeRepeating("Toggle", period, period); }
//     void Toggle();
//   };
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace eng {

class Engine;
class GameObject;
namespace detail {
class EngineImpl;
}
class Transform;
class Collider;
struct Collision;

// One operation callable by name.
struct OpEntry {
  std::string name;
  bool takesArgument = false;
  bool isRoutine = false;
  std::function<bool(Component&, const Value&)> call;      // false when the argument does not fit
  std::function<Routine(Component&, const Value&, bool&)> start;  // for routines
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct TypeInfo;

// A by-name call a class makes, declared in its describe() beside the operations it binds, so
// that a test can ask the intended receiver whether it responds. Never read per frame.
struct SentOp {
  enum class To {
    Self,    // this class's own table: invoke, startRoutine, stopRoutine by name
    Object,  // a message to its own object: some component there binds it
    Class,   // a component of the class `receiver` (referenced, found, or met in play)
    Scene,   // objects met in play whose class it does not name: some class of the game binds it
  };
  std::string name;
  To to = To::Self;
  const TypeInfo& (*receiver)() = nullptr;  // To::Class; read lazily, classes may name each other
};

// What the engine knows about a component class.
struct TypeInfo {
  std::string name;
  int order = 0;  // execution order: lower runs first in every phase
  bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false;
  std::vector<OpEntry> ops;
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> opIndex;
  std::vector<SentOp> sends;  // the names it calls by name (ClassBuilder::sends...)
  // Dense number of this class in the process; each engine keeps its live components of the
  // class under it.
  const std::size_t index = nextIndex();

  const OpEntry* findOp(std::string_view n) const {
    auto it = opIndex.find(n);
    return it == opIndex.end() ? nullptr : &ops[it->second];
  }
  void addOp(OpEntry e);

  template <class T>
  static TypeInfo& of();

 private:
  static std::size_t nextIndex();
};

std::string demangle(const char* mangled);

template <class D>
class ClassBuilder {
 public:
  explicit ClassBuilder(TypeInfo& t) : t_(t) {}
  ClassBuilder& order(int o) { t_.order = o; return *this; }

  // The names the class calls by name, each with the receiver it means (see SentOp).
  ClassBuilder& sends(std::string_view name) { return sent(name, SentOp::To::Self, nullptr); }
  ClassBuilder& sendsToObject(std::string_view name) { return sent(name, SentOp::To::Object, nullptr); }
  ClassBuilder& sendsToScene(std::string_view name) { return sent(name, SentOp::To::Scene, nullptr); }
  template <class R>
  ClassBuilder& sendsTo(std::string_view name) {
    return sent(name, SentOp::To::Class, []() -> const TypeInfo& { return TypeInfo::of<R>(); });
  }

  template <class R, class C>
  ClassBuilder& op(std::string_view name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, D>);
    OpEntry e{std::string(name), false, std::is_same_v<R, Routine>, {}, {}};
    if constexpr (std::is_same_v<R, Routine>) {
      e.start = [fn](Component& c, const Value&, bool& ok) { ok = true; return (static_cast<D&>(c).*fn)(); };
    } else {
      e.call = [fn](Component& c, const Value&) { (static_cast<D&>(c).*fn)(); return true; };
    }
    t_.addOp(std::move(e));
    return *this;
  }

  template <class R, class C, class A>
  ClassBuilder& op(std::string_view name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, D>);
    using Arg = std::remove_cvref_t<A>;
    OpEntry e{std::string(name), true, std::is_same_v<R, Routine>, {}, {}};
    if constexpr (std::is_same_v<R, Routine>) {
      e.start = [fn](Component& c, const Value& v, bool& ok) -> Routine {
        Arg a{};
        ok = v.to(a);
        if (!ok) return Routine();
        return (static_cast<D&>(c).*fn)(a);
      };
    } else {
      e.call = [fn](Component& c, const Value& v) {
        Arg a{};
        if (!v.to(a)) return false;
        (static_cast<D&>(c).*fn)(a);
        return true;
      };
    }
    t_.addOp(std::move(e));
    return *this;
  }

 private:
  ClassBuilder& sent(std::string_view name, SentOp::To to, const TypeInfo& (*receiver)()) {
    t_.sends.push_back(SentOp{std::string(name), to, receiver});
    return *this;
  }
  TypeInfo& t_;
};

class Component {
 public:
  Component() = default;
  // Copies carry the field values, never the engine bookkeeping.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Components are recycled blocks: behaviours come and go with every decision of a soldier.
  // The virtual destructor hands the most derived class's size back.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  virtual const TypeInfo& typeInfo() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;

  // --- lifecycle hooks (public so that the engine and derived classes' tables can see them)
  virtual void awake() {}        // creation: first time the object is active in the hierarchy
  virtual void onEnable() {}     // every activation or enabling
  virtual void start() {}        // once, before the first per-frame update
  virtual void update() {}       // per frame
  virtual void fixedUpdate() {}  // per physics step
  virtual void lateUpdate() {}   // per frame, after animation
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationQuit() {}
  // The game went to the background (hidden, minimised, focus lost) or came back.
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}

  // --- the object
  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return dead_; }
  const std::string& typeName() const { return typeInfo().name; }

  template <class T>
  T* getComponent() const;

  // --- by-name operations on this component
  // Calls an operation now. False (without effect) when there is no such operation or the
  // argument does not fit.
  bool call(std::string_view op, const Value& arg = {});
  bool hasOp(std::string_view op) const { return typeInfo().findOp(op) != nullptr; }

  // Delayed calls in game time. A negative or NaN delay, or a period that is not positive,
  // schedules nothing.
  void invoke(std::string_view op, float delay);
  void invokeRepeating(std::string_view op, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view op);
  bool isInvoking() const;
  bool isInvoking(std::string_view op) const;

  // Stepped routines owned by this component.
  RoutineHandle startRoutine(Routine r);
  RoutineHandle startRoutine(std::string_view op, const Value& arg = {});
  void stopRoutine(std::string_view op);
  void stopRoutine(RoutineHandle h);
  void stopAllRoutines();
  bool isRunning(RoutineHandle h) const;

  const detail::AnchorPtr& anchorPtr() const { return anchor_; }
  // Order of creation among all components of the engine.
  uint64_t creationIndex() const { return seq_; }

 private:
  friend class detail::EngineImpl;
  friend class GameObject;
  friend class Scheduler;
  friend class Routine;
  friend struct Routine::promise_type;
  void schedule(std::string_view op, float delay, float period);
  GameObject* object_ = nullptr;
  detail::AnchorPtr anchor_;
  uint64_t seq_ = 0;        // creation order, for stable ordering within a class order
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledHookRan_ = false;  // onEnable ran and onDisable has not yet
  bool dead_ = false;
  bool inLists_ = false;
  uint32_t invokeCount_ = 0;   // pending delayed calls, so most components skip the scan
  uint32_t routineCount_ = 0;  // running routines
  uint32_t foreignRoutineCount_ = 0;  // frames of its members running in other components' routines
};

// Base for every concrete component class: provides the class's TypeInfo and the copy.
// A class deriving from another component class names it as Base.
template <class D, class Base = Component>
class Behaviour : public Base {
 public:
  using BehaviourBase = Base;
  using Base::Base;
  const TypeInfo& typeInfo() const override { return TypeInfo::of<D>(); }
  std::unique_ptr<Component> clone() const override { return std::make_unique<D>(static_cast<const D&>(*this)); }
};

template <class T>
TypeInfo& TypeInfo::of() {
  static TypeInfo* info = [] {
    auto* t = new TypeInfo();  // lives for the process: handles and tables point into it
    t->name = demangle(typeid(T).name());
    using Hook = void (Component::*)();
    t->hasUpdate = !std::is_same_v<decltype(&T::update), Hook>;
    t->hasFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), Hook>;
    t->hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), Hook>;
    // A subclass inherits its base class's operations and order.
    using Parent = typename T::BehaviourBase;
    if constexpr (!std::is_same_v<Parent, Component>) {
      const TypeInfo& p = TypeInfo::of<Parent>();
      t->order = p.order;
      for (const auto& e : p.ops) t->addOp(e);
      t->sends = p.sends;
    }
    if constexpr (requires(ClassBuilder<T>& b) { T::describe(b); }) {
      ClassBuilder<T> b(*t);
      T::describe(b);
    }
    return t;
  }();
  return *info;
}

template <class T>
Ref<T>::Ref(T* c) : anchor_(c ? static_cast<const Component*>(c)->anchorPtr() : nullptr) {}

}  // namespace eng
