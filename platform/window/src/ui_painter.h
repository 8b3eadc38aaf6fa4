#pragma once
// Paints the laid-out widgets into an ImGui draw list: labels with the DejaVu font (size,
// colour, alignment, wrapped to their rectangle), pictures as coloured rectangles (filled
// ones by fill amount and method, for health bars and hold progress), buttons, toggles, scroll
// bars and the on-screen touch controls; 3D labels and world-space canvases through the main
// camera, smaller with distance, fading out beyond a range, and a far label never drawn over a
// nearer one.
#include <array>
#include <vector>

#include "platform/base/math.h"
#include "platform/window/ui_layout.h"

struct ImDrawList;
struct ImFont;

namespace eng {

class Engine;
class GameObject;
class TextMesh;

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
  // World-space canvases: their pictures and labels around the canvas's point on the screen,
  // in canvas units that are window pixels at kWorldUiNear metres.
  void paintWorldCanvases(ImDrawList& list, Engine& engine, const gl::SceneRenderer& view, Vec2 window);

  // Sizes in the world: full at kWorldUiNear metres and nearer, shrinking with distance down to
  // a floor; fading out from kWorldUiFade to kWorldUiFar metres, gone beyond.
  static constexpr float kWorldUiNear = 10, kWorldUiFade = 22, kWorldUiFar = 35;
  static float worldScale(float depth, float floor);
  static float worldAlpha(float depth);

 private:
  ImFont* fontFor(float pixels) const;
  void text(ImDrawList& list, const char* begin, const char* end, float pixels, unsigned color, const UiItem& item,
            int alignment, bool wrap);
  void image(ImDrawList& list, const UiItem& item, float alpha = 1);
  void worldItem(ImDrawList& list, GameObject& o, const UiRect& parent, Vec2 at, float k, float alpha);
  void miniMap(ImDrawList& list, const UiItem& item);
  void damageMark(ImDrawList& list, const UiItem& item);
  std::array<ImFont*, 3> fonts_{};
  struct WorldLabel {
    const TextMesh* label;
    Vec2 at;
    float depth;
  };
  std::vector<WorldLabel> labels_;  // reused each frame
  std::vector<PixelRect> drawn_;
};

}  // namespace eng
