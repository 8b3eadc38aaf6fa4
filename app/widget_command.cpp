#include "app/widget_command.h"

#include <string>

#include "app/console.h"
#include "app/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/window/ui_layout.h"

namespace app {

namespace {

std::string point(eng::Vec2 p) { return "(" + fixed(p.x, 1) + ", " + fixed(p.y, 1) + ")"; }

}  // namespace

void registerWidgetCommand(Console& console, ViewSize size) {
  if (!size) return;
  console.registerCommand("widget", "OBJECT", [size = std::move(size)](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("widget");
    const eng::GameObject* o = c.findObject(a[0]);
    if (!o) return CommandResult::error("widget: no object " + quoteWord(a[0]));
    const auto [w, h] = size();
    if (w <= 0 || h <= 0) return CommandResult::error("widget: nothing is drawn at " + std::to_string(w) + "x" + std::to_string(h));
    // A console command, not a frame's work: the layout is built afresh for the one answer.
    eng::UiLayout layout;
    layout.build(c.engine(), eng::Vec2(static_cast<float>(w), static_cast<float>(h)));
    const eng::UiItem* item = layout.find(o);
    if (!item) return CommandResult::error(quoteWord(a[0]) + " is not drawn (inactive, or on no screen canvas)");
    std::string text = point(item->rect.min) + " to " + point(item->rect.max) + ", centre " +
                       point(item->rect.center()) + ", in " + std::to_string(w) + "x" + std::to_string(h);
    // Whether a press at the centre reaches it: the top-most control there must be this one.
    if (!item->interactable()) return CommandResult::ok(text + ", not pressable");
    const eng::UiItem* top = layout.hitTest(item->rect.center());
    if (top == item) return CommandResult::ok(text + ", pressable");
    return CommandResult::ok(text + ", covered by " + (top ? quoteWord(top->object->name()) : std::string("a backdrop")));
  });
}

}  // namespace app
