#pragma once
// The one optional argument carried by by-name calls: delayed calls, messages, routines started
// by name, button bindings, animation events and tween completions.
#include <string>
#include <type_traits>
#include <variant>

#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {

class Value {
 public:
  using Storage = std::variant<std::monostate, float, int, bool, std::string, Vec3, ObjectRef>;

  Value() = default;
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(int v) : v_(v) {}
  Value(bool v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Vec3 v) : v_(v) {}
  Value(ObjectRef v) : v_(std::move(v)) {}
  Value(GameObject* v) : v_(ObjectRef(v)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(v_); }
  const Storage& storage() const { return v_; }
  // Human-readable kind for warnings: "none", "number", "integer", ...
  const char* kindName() const;

  // Converts to the parameter type of an operation. Numbers convert between float and int;
  // anything else must match exactly. Returns false when the value does not fit.
  template <class T>
  bool to(T& out) const;

 private:
  Storage v_;
};

template <class T>
bool Value::to(T& out) const {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (auto* f = std::get_if<float>(&v_)) { out = static_cast<T>(*f); return true; }
    if (auto* i = std::get_if<int>(&v_)) { out = static_cast<T>(*i); return true; }
    return false;
  } else if constexpr (std::is_same_v<T, int>) {
    if (auto* i = std::get_if<int>(&v_)) { out = *i; return true; }
    if (auto* f = std::get_if<float>(&v_)) { out = static_cast<int>(*f); return true; }
    return false;
  } else if constexpr (std::is_same_v<T, GameObject*>) {
    if (auto* o = std::get_if<ObjectRef>(&v_)) { out = o->get(); return true; }
    return false;
  } else {
    if (auto* p = std::get_if<T>(&v_)) { out = *p; return true; }
    return false;
  }
}

}  // namespace eng
