#pragma once
// The game's keyboard and mouse controls for desktop play, in one table (README.md lists it).
#include <span>

#include "platform/window/key_bindings.h"

namespace app {

std::span<const eng::KeyBinding> keyBindingTable();

}  // namespace app
