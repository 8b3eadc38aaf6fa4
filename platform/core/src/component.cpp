/*
 * Turns operation names into action for a component: the name is looked up in the class's
 * TypeInfo, and the entry found is run at once, handed to the scheduler as a delayed call, or
 * started as a routine. Calls that would begin new work are refused once the component is dead, so
 * nothing new is attached to one being torn down. Enabling and disabling go through the engine,
 * which changes the flag and runs the hooks together. The type index and the clone map kept here
 * are shared by the whole process.
 */
#include "platform/core/component.h"

#include <cxxabi.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/core/src/engine_impl.h"

namespace eng {

// Null except while copyTree() clones components; it then points at that call's own map, and the
// earlier value is put back afterwards.
detail::CloneRemap*& detail::CloneRemap::current() {
  static CloneRemap* r = nullptr;
  return r;
}

std::string demangle(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // The demangled text is allocated with malloc, so it is copied before the free below; on failure
  // the mangled name is returned unchanged.
  std::string out = status == 0 && d ? d : mangled;
  std::free(d);
  return out;
}

std::size_t TypeInfo::nextIndex() {
  // Indices count up from 0 and serve as positions in the engine's per-type lists. Relaxed order
  // is enough because just their uniqueness matters.
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void TypeInfo::addOp(OpEntry e) {
  auto it = opIndex.find(e.name);
  if (it != opIndex.end()) {
    ops[it->second] = std::move(e);  // a subclass replaces its base class's operation
    return;
  }
  // size() is read before the push, so it is the position the entry is about to take; the name is
  // also read before e is moved from.
  opIndex.emplace(e.name, ops.size());
  ops.push_back(std::move(e));
}

const char* Value::kindName() const {
  // The numbers follow the order of the alternatives in v_, so a change to that order must be made
  // here too.
  switch (v_.index()) {
    case 0: return "none";
    case 1: return "number";
    case 2: return "integer";
    case 3: return "bool";
    case 4: return "string";
    case 5: return "vector";
    case 6: return "object";
  }
  return "?";
}

Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !dead_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool e) {
  if (dead_ || enabled_ == e) return;
  if (e) object_->engine().impl_->enableComponent(*this);
  else object_->engine().impl_->disableComponent(*this);
}

namespace {
void warnOp(const Component& c, std::string_view op, const char* what) {
  log::warning(c.typeName() + " on " + c.gameObject().name() + ": " + what + " '" + std::string(op) + "'");
}
}  // namespace

bool Component::call(std::string_view op, const Value& arg) {
  if (dead_) return false;
  const OpEntry* e = typeInfo().findOp(op);
  if (!e) return false;
  // startRoutine() looks the name up again and gives its own warning for an argument that does not
  // fit.
  if (e->isRoutine) return static_cast<bool>(startRoutine(op, arg));
  if (!e->call(*this, arg)) {
    warnOp(*this, op, (std::string("argument of kind ") + arg.kindName() + " does not fit").c_str());
    return false;
  }
  return true;
}

void Component::invoke(std::string_view op, float delay) { schedule(op, delay, 0.0f); }

void Component::invokeRepeating(std::string_view op, float delay, float period) {
  // The scheduler reads a period of 0 as a call made once, so 0 cannot stand for a repeating call.
  if (!std::isfinite(period) || period <= 0) {
    warnOp(*this, op, "refused a repeating call without a positive period for");
    return;
  }
  schedule(op, delay, period);
}

void Component::schedule(std::string_view op, float delay, float period) {
  if (dead_) return;
  if (!std::isfinite(delay) || delay < 0) {
    warnOp(*this, op, "refused a delayed call with a negative or invalid time for");
    return;
  }
  const OpEntry* e = typeInfo().findOp(op);
  if (!e) {
    warnOp(*this, op, "has no operation");
    return;
  }
  if (e->takesArgument || e->isRoutine) {
    warnOp(*this, op, "cannot delay a call that takes an argument or is a routine:");
    return;
  }
  engine().scheduler().invoke(*this, *e, delay, period);
}

void Component::cancelInvoke() { engine().scheduler().cancelInvokes(*this, {}); }
void Component::cancelInvoke(std::string_view op) {
  // An empty name means every delayed call to the scheduler, so it is stopped here rather than
  // cancelling them all.
  if (!op.empty()) engine().scheduler().cancelInvokes(*this, op);
}
bool Component::isInvoking() const { return invokeCount_ > 0; }
bool Component::isInvoking(std::string_view op) const {
  return !op.empty() && engine().scheduler().isInvoking(*this, op);
}

RoutineHandle Component::startRoutine(Routine r) {
  // r is held by value, so returning here destroys its frame before it has run a step.
  if (dead_) return {};
  return engine().scheduler().start(*this, std::move(r), nullptr);
}

RoutineHandle Component::startRoutine(std::string_view op, const Value& arg) {
  if (dead_) return {};
  const OpEntry* e = typeInfo().findOp(op);
  if (!e || !e->isRoutine) {
    warnOp(*this, op, "has no routine");
    return {};
  }
  bool ok = false;
  Routine r = e->start(*this, arg, ok);
  if (!ok) {
    warnOp(*this, op, (std::string("argument of kind ") + arg.kindName() + " does not fit routine").c_str());
    return {};
  }
  // Passing the entry is what lets stopRoutine() find this routine by name; the overload that
  // takes a Routine passes null.
  return engine().scheduler().start(*this, std::move(r), e);
}

void Component::stopRoutine(std::string_view op) { engine().scheduler().stopByName(*this, op); }
void Component::stopRoutine(RoutineHandle h) { engine().scheduler().stop(h); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }
bool Component::isRunning(RoutineHandle h) const { return engine().scheduler().isRunning(h); }

}  // namespace eng
