#pragma once
// Paints the laid-out widgets into an ImGui draw list: labels with the DejaVu font (size,
// colour, alignment, wrapped to their rectangle), pictures as coloured rectangles (filled
// ones by fill amount and method, for health bars and hold progress), buttons, toggles, scroll
// bars and the on-screen touch controls; 3D labels through the main camera.
#include <array>

struct ImDrawList;
struct ImFont;

namespace eng {

class Engine;
class UiLayout;
struct UiItem;

namespace gl {
class SceneRenderer;
}

class UiPainter {
 public:
  // Fonts loaded at a few pixel sizes; text picks the nearest one at or above its size.
  static constexpr std::array<float, 3> kFontSizes = {18.0f, 36.0f, 72.0f};
  void setFonts(const std::array<ImFont*, 3>& fonts) { fonts_ = fonts; }

  void paint(ImDrawList& list, const UiLayout& layout);
  void paintWorldLabels(ImDrawList& list, Engine& engine, const gl::SceneRenderer& view);

 private:
  ImFont* fontFor(float pixels) const;
  void text(ImDrawList& list, const char* begin, const char* end, float pixels, unsigned color, const UiItem& item,
            int alignment, bool wrap);
  void image(ImDrawList& list, const UiItem& item);
  void miniMap(ImDrawList& list, const UiItem& item);
  void damageMark(ImDrawList& list, const UiItem& item);
  std::array<ImFont*, 3> fonts_{};
};

}  // namespace eng
