#pragma once
// Inside the animation module: the names that warnings give the kinds of parameter. Shared by
// the controller builder and the animator; not for game code.
#include "platform/animation/animator.h"

namespace eng::anim {

inline const char* kindName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "integer";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace eng::anim
