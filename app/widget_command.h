#pragma once
// The `widget` command: where a widget is drawn on the screen, as the window lays it out at
// the size the game is drawn at. Tests that press buttons through real input events (a browser
// page, a window) take the drawn centre from it, and compare two builds' layouts by it.
#include <functional>
#include <utility>

namespace app {

class Console;

// Drawable width and height in pixels.
using ViewSize = std::function<std::pair<int, int>()>;

// The size a window has unless told otherwise; the console lays out at it until a run with a
// window (or a --size) registers the command again with its own size.
inline constexpr int kDefaultViewWidth = 1280, kDefaultViewHeight = 720;

// Adds `widget`, or replaces it with one that lays out at `size`.
void registerWidgetCommand(Console& console, ViewSize size);

}  // namespace app
