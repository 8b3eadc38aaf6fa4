#pragma once
// The console's view of one squad agent: `ai NAME`.
#include <string>

namespace eng {
class GameObject;
}

namespace app {

class Console;

void registerAiCommand(Console& console);
// One line: the behaviour in each slot, engagement, target, health and shields, navigation.
std::string describeAgent(const eng::GameObject& agent);

}  // namespace app
