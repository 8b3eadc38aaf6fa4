/*
 * Turns interface components into ImGui draw commands. paint walks the items of an already built
 * UiLayout in order, so later items cover earlier ones, and hands each part to image, miniMap,
 * damageMark or text. paintWorldLabels and paintWorldCanvases instead collect live components from
 * the engine, project their positions through the scene renderer, and shrink and fade them by
 * depth before using the same image and text routines. Pictures are built from shapes by name. The
 * components are only read; labels_ and drawn_ are working lists refilled on each call of
 * paintWorldLabels.
 */
#include "platform/window/src/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/hud_marks.h"
#include "platform/ui/sprites.h"
#include "platform/ui/touch_control.h"
#include "platform/window/src/scene_renderer.h"
#include "platform/window/ui_layout.h"

namespace eng {

namespace {

ImU32 rgba(Color c) {
  // A non-finite channel counts as 0, since rounding a NaN to an integer has no defined result;
  // 0.5 becomes 128.
  auto ch = [](float v) { return static_cast<int>(std::lround(clamp01(std::isfinite(v) ? v : 0) * 255)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 iv(Vec2 v) { return {v.x, v.y}; }

// Rows and columns of the nine text anchors, 0..2 each (top/left first).
int anchorRow(int a) { return a / 3; }
// Anchor 5, for example, is row 1 and column 2: middle right.
int anchorColumn(int a) { return a % 3; }

// The pictures made here (sprites.h), inside the square centred in `r`; false for any other name.
bool paintSprite(ImDrawList& list, const std::string& name, const PixelRect& r, Color tint) {
  // The result says whether the name was handled, not whether anything was drawn. A known picture
  // too small to draw still returns true, or the caller would fill its rectangle with plain
  // colour.
  if (name.empty()) return false;
  if (name == sprites::kScreenEdges) {
    // The band is 16% of the shorter side: about 115 pixels in a 1280 × 720 rectangle.
    const float band = 0.16f * std::min(r.size().x, r.size().y);
    if (!(band > 0)) return true;
    // Stronger at the very edge than the plain flash was, as it covers less of the view.
    const ImU32 edge = rgba({tint.r, tint.g, tint.b, std::min(1.0f, tint.a * 1.5f)}), none = rgba({tint.r, tint.g, tint.b, 0});
    const ImVec2 a = iv(r.min), b = iv(r.max);
    // The corner colours go clockwise from the upper left, so each band is opaque along the outer
    // edge and fades inwards.
    list.AddRectFilledMultiColor(a, ImVec2(b.x, a.y + band), edge, edge, none, none);
    list.AddRectFilledMultiColor(ImVec2(a.x, b.y - band), b, none, none, edge, edge);
    // The side bands start and end where the top and bottom ones stop; overlapping them would
    // blend the corners twice.
    list.AddRectFilledMultiColor(ImVec2(a.x, a.y + band), ImVec2(a.x + band, b.y - band), edge, none, none, edge);
    list.AddRectFilledMultiColor(ImVec2(b.x - band, a.y + band), ImVec2(b.x, b.y - band), none, edge, edge, none);
    return true;
  }
  const Vec2 c = r.center();
  const float side = std::min(r.size().x, r.size().y);
  // Written as a negation so that a NaN size is refused too.
  if (!(side > 1)) return true;
  const float h = side / 2;
  const ImU32 col = rgba(tint);
  const ImU32 dark = rgba({tint.r * 0.25f, tint.g * 0.25f, tint.b * 0.25f, tint.a});
  auto at = [&](float x, float y) { return ImVec2(c.x + x * h, c.y + y * h); };  // y down, -1..1
  if (name == sprites::kStar) {
    // A star is concave and AddConvexPolyFilled takes only convex shapes, so it is drawn as an
    // inner pentagon and five triangles. Point 0 is straight up, the others follow every 72
    // degrees, and inner corners lie 36 degrees after their points.
    ImVec2 outer[5], inner[5];
    for (int i = 0; i < 5; ++i) {
      const float a = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
      outer[i] = at(std::cos(a) * 0.95f, std::sin(a) * 0.95f + 0.05f);
      inner[i] = at(std::cos(a + kPi / 5) * 0.4f, std::sin(a + kPi / 5) * 0.4f + 0.05f);
    }
    list.AddConvexPolyFilled(inner, 5, col);
    // Each point stands on the inner corners at either side of it; for point 0 these are 0 and 4.
    for (int i = 0; i < 5; ++i) list.AddTriangleFilled(outer[i], inner[i], inner[(i + 4) % 5], col);
    return true;
  }
  if (name == sprites::kLock) {
    // With y down, the angles from pi to 2 pi are the upper half of the circle, the lock's
    // shackle.
    list.PathArcTo(at(0, -0.2f), 0.38f * h, kPi, 2 * kPi, 16);
    list.PathStroke(col, 0, 0.16f * h);
    // The legs run down to 0.05, just inside the body that starts at 0, so no gap shows between
    // them.
    list.AddLine(at(-0.38f, -0.2f), at(-0.38f, 0.05f), col, 0.16f * h);
    list.AddLine(at(0.38f, -0.2f), at(0.38f, 0.05f), col, 0.16f * h);
    list.AddRectFilled(at(-0.62f, 0), at(0.62f, 0.9f), col, 0.12f * h);
    list.AddCircleFilled(at(0, 0.35f), 0.14f * h, dark, 12);
    list.AddRectFilled(at(-0.06f, 0.38f), at(0.06f, 0.68f), dark);
    return true;
  }
  // The reticles' strokes stay at least two pixels thick, whatever their size.
  const float stroke = std::max(2.0f, 0.14f * h);
  if (name == sprites::kAimingReticle) {
    // The arms start at 0.35, which leaves clear space around the centre dot.
    for (const Vec2 d : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)})
      list.AddLine(at(d.x * 0.35f, d.y * 0.35f), at(d.x * 0.95f, d.y * 0.95f), col, stroke);
    list.AddCircleFilled(at(0, 0), stroke * 0.6f, col, 8);
    return true;
  }
  if (name == sprites::kHitmarkerReticle) {
    for (const Vec2 d : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)})
      list.AddLine(at(d.x * 0.3f, d.y * 0.3f), at(d.x * 0.9f, d.y * 0.9f), col, stroke * 1.3f);
    return true;
  }
  if (name == sprites::kPickupReticle || name == sprites::kNoPickupReticle) {
    // Both pickup pictures share the ring; a dot marks the one and a slash the other.
    list.AddCircle(at(0, 0), 0.8f * h, col, 24, stroke);
    if (name == sprites::kPickupReticle) list.AddCircleFilled(at(0, 0), 0.22f * h, col, 12);
    else list.AddLine(at(-0.56f, 0.56f), at(0.56f, -0.56f), col, stroke);
    return true;
  }
  if (name == sprites::kSwapReticle) {
    for (int half = 0; half < 2; ++half) {
      // The two arcs start half a turn apart and cover 135 degrees each, which leaves 45 degrees
      // between them for the arrowheads.
      const float a0 = half == 0 ? kPi * 1.1f : kPi * 0.1f;
      list.PathArcTo(at(0, 0), 0.7f * h, a0, a0 + kPi * 0.75f, 12);
      list.PathStroke(col, 0, stroke);
      const float a1 = a0 + kPi * 0.75f;
      const ImVec2 tip = at(std::cos(a1) * 0.7f, std::sin(a1) * 0.7f);
      const Vec2 t(-std::sin(a1), std::cos(a1));  // along the arc
      const Vec2 n(std::cos(a1), std::sin(a1));
      // The head reaches 0.3 ahead of the arc's end along its tangent and 0.22 to either side of
      // it.
      list.AddTriangleFilled(ImVec2(tip.x + t.x * 0.3f * h, tip.y + t.y * 0.3f * h),
                             ImVec2(tip.x + n.x * 0.22f * h, tip.y + n.y * 0.22f * h),
                             ImVec2(tip.x - n.x * 0.22f * h, tip.y - n.y * 0.22f * h), col);
    }
    return true;
  }
  if (name == sprites::kLogo) {
    // A dark disc ringed in the colour, a sight's cross with a gap at its centre, a chevron.
    list.AddCircleFilled(at(0, 0), 0.98f * h, rgba({0.06f, 0.07f, 0.08f, tint.a}), 48);
    list.AddCircle(at(0, 0), 0.9f * h, col, 48, 0.08f * h);
    list.AddCircle(at(0, 0), 0.55f * h, col, 40, 0.05f * h);
    for (const Vec2 d : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)})
      list.AddLine(at(d.x * 0.2f, d.y * 0.2f), at(d.x * 0.82f, d.y * 0.82f), col, 0.06f * h);
    list.AddCircleFilled(at(0, 0), 0.07f * h, rgba({0.9f, 0.15f, 0.1f, tint.a}), 16);
    // The outline bends inwards, so it is cut at its middle points, 1 and 4, into two convex
    // halves.
    const ImVec2 chevron[] = {at(-0.42f, 0.5f), at(0, 0.3f), at(0.42f, 0.5f), at(0.42f, 0.66f), at(0, 0.46f), at(-0.42f, 0.66f)};
    const ImVec2 left[] = {chevron[0], chevron[1], chevron[4], chevron[5]};
    const ImVec2 right[] = {chevron[1], chevron[2], chevron[3], chevron[4]};
    list.AddConvexPolyFilled(left, 4, col);
    list.AddConvexPolyFilled(right, 4, col);
    return true;
  }
  // An unknown name is left to the caller, which looks in the SpriteBook next.
  return false;
}

// A picture of boxes in the square centred in `r`, each box in its own colour.
void paintBoxes(ImDrawList& list, const std::vector<SpriteBox>& boxes, const PixelRect& r, float alpha) {
  // Box centres and sizes are fractions of the square's side, with y up. Boxes are drawn in list
  // order, so a later one covers an earlier one.
  const float side = std::min(r.size().x, r.size().y);
  const Vec2 corner(r.center().x - side / 2, r.center().y + side / 2);  // the square's bottom-left
  for (const SpriteBox& b : boxes) {
    const float a = b.angle * kDeg2Rad;
    // u and v are the box's own axes; a positive angle turns the box anticlockwise as seen on the
    // screen.
    const Vec2 u(std::cos(a), -std::sin(a)), v(std::sin(a), std::cos(a));  // y down on the screen
    // In a square of 100 pixels, a centre of (0.5, 0.25) lies 50 pixels right of the corner and 25
    // above it.
    const Vec2 c(corner.x + b.centre.x * side, corner.y - b.centre.y * side);
    const Vec2 hu = u * (b.size.x * side / 2), hv = v * (b.size.y * side / 2);
    const ImU32 col = rgba({b.color.r, b.color.g, b.color.b, b.color.a * alpha});
    list.AddQuadFilled(iv(c - hu - hv), iv(c + hu - hv), iv(c + hu + hv), iv(c - hu + hv), col);
  }
}

}  // namespace

// Takes the first loaded font in kFontSizes order that is at least the wanted size, so glyphs are
// scaled down rather than up. If none is large enough the last loaded one serves, and with none
// loaded ImGui's current font.
ImFont* UiPainter::fontFor(float pixels) const {
  for (std::size_t i = 0; i < kFontSizes.size(); ++i)
    if (fonts_[i] && kFontSizes[i] >= pixels) return fonts_[i];
  for (std::size_t i = kFontSizes.size(); i-- > 0;)
    if (fonts_[i]) return fonts_[i];
  return ImGui::GetFont();
}

// Lays out the bytes from begin to end in two passes: the first counts the lines, the second
// breaks them again and draws. Both must break and skip in the same way, or the block is placed
// for a height it does not have. Lines are `pixels` apart, and a block taller than the rectangle
// runs over it, not clipped here.
void UiPainter::text(ImDrawList& list, const char* begin, const char* end, float pixels, ImU32 color,
                     const UiItem& item, int alignment, bool wrap) {
  if (begin == end || !(pixels > 0.5f)) return;
  ImFont* font = fontFor(pixels);
  // The wrapping call wants a factor on the font's native size, while the measuring and drawing
  // calls take pixels.
  const float scale = pixels / font->FontSize;
  const PixelRect& r = item.rect;
  const float width = std::max(1.0f, r.size().x);
  // Measure the lines first (wrapped at the rectangle's width), then place them.
  float total = 0;
  int lines = 0;
  for (const char* s = begin; s < end;) {
    const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
    if (!lineEnd) lineEnd = end;
    const char* wrapAt = wrap ? font->CalcWordWrapPositionA(scale, s, lineEnd, width) : lineEnd;
    // Where not even one character fits, one byte is taken all the same, as otherwise the loop
    // would never advance. On an empty line this stays at s, and the newline is consumed below.
    if (wrapAt <= s) wrapAt = std::min(lineEnd, s + 1);
    ++lines;
    total += pixels;
    s = wrapAt;
    // Spaces at a break are dropped, but at most one newline is, so "A\n\nB" keeps its blank line
    // and counts three lines. Spaces after a newline stay as indentation.
    while (s < end && (*s == ' ' || *s == '\n')) {
      const bool newline = *s == '\n';
      ++s;
      if (newline) break;
    }
  }
  const int row = anchorRow(alignment), col = anchorColumn(alignment);
  float y = row == 0 ? r.min.y : row == 1 ? r.center().y - total / 2 : r.max.y - total;
  for (const char* s = begin; s < end && lines-- > 0;) {
    const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
    if (!lineEnd) lineEnd = end;
    const char* wrapAt = wrap ? font->CalcWordWrapPositionA(scale, s, lineEnd, width) : lineEnd;
    if (wrapAt <= s) wrapAt = std::min(lineEnd, s + 1);
    // Trailing spaces are cut before measuring, as they would push centred and right-aligned lines
    // to the left.
    const char* shownEnd = wrapAt;
    while (shownEnd > s && shownEnd[-1] == ' ') --shownEnd;
    const float w = font->CalcTextSizeA(pixels, 1e9f, 0, s, shownEnd).x;
    const float x = col == 0 ? r.min.x : col == 1 ? r.center().x - w / 2 : r.max.x - w;
    // Whole-pixel positions keep the glyphs from blurring between pixels.
    list.AddText(font, pixels, ImVec2(std::round(x), std::round(y)), color, s, shownEnd);
    y += pixels;
    s = wrapAt;
    while (s < end && (*s == ' ' || *s == '\n')) {
      const bool newline = *s == '\n';
      ++s;
      if (newline) break;
    }
  }
}

// The extra alpha lets world canvases fade with distance. An image that is not Filled tries the
// pictures made here, then the engine's SpriteBook, then a plain rectangle; a Filled one ignores
// its sprite name and draws part of the rectangle in flat colour.
void UiPainter::image(ImDrawList& list, const UiItem& item, float alpha) {
  const Image& im = *item.image;
  const ImU32 col = rgba({im.color.r, im.color.g, im.color.b, im.color.a * alpha});
  // Tested after rounding to a byte, so an alpha too faint to show also stops here.
  if ((col >> IM_COL32_A_SHIFT) == 0) return;
  const PixelRect& r = item.rect;
  if (im.type != ImageType::Filled) {
    const Color tint{im.color.r, im.color.g, im.color.b, im.color.a * alpha};
    if (paintSprite(list, im.sprite, r, tint)) return;
    // The SpriteBook is reached through the object's engine, so an item without an object goes on
    // to the plain rectangle.
    if (item.object && !im.sprite.empty())
      if (const SpriteBook* book = item.object->engine().module<SpriteBook>())
        if (const std::vector<SpriteBox>* boxes = book->find(im.sprite)) {
          paintBoxes(list, *boxes, r, tint.a);
          return;
        }
    list.AddRectFilled(iv(r.min), iv(r.max), col);
    return;
  }
  // A non-finite amount counts as empty and draws nothing.
  const float amount = clamp01(std::isfinite(im.fillAmount) ? im.fillAmount : 0);
  if (amount <= 0) return;
  const Vec2 size = r.size();
  switch (im.fillMethod) {
    case FillMethod::Horizontal: {
      const bool fromRight = im.fillOrigin == 1;
      // A quarter fill of a 200-pixel bar is 50 pixels, measured from the left unless fillOrigin
      // is 1.
      const float w = size.x * amount;
      list.AddRectFilled(ImVec2(fromRight ? r.max.x - w : r.min.x, r.min.y), ImVec2(fromRight ? r.max.x : r.min.x + w, r.max.y), col);
      return;
    }
    case FillMethod::Vertical: {
      const bool fromTop = im.fillOrigin == 1;
      const float h = size.y * amount;
      list.AddRectFilled(ImVec2(r.min.x, fromTop ? r.min.y : r.max.y - h), ImVec2(r.max.x, fromTop ? r.min.y + h : r.max.y), col);
      return;
    }
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360: {
      // A pie swept clockwise from the origin side, clipped to the rectangle.
      const int origin = std::clamp(im.fillOrigin, 0, 3);
      float sweep = 2 * kPi;
      Vec2 centre = r.center();
      float start = 0;  // screen angle, y down: 0 right, pi/2 down
      if (im.fillMethod == FillMethod::Radial360) {
        const float starts[4] = {kPi / 2, 0, -kPi / 2, kPi};  // bottom, right, top, left
        start = starts[origin];
      } else if (im.fillMethod == FillMethod::Radial180) {
        sweep = kPi;
        // The centre is the middle of the bottom, left, top or right edge. From the bottom the
        // sweep starts at the left, passes over the top and ends at the right.
        const Vec2 centres[4] = {{r.center().x, r.max.y}, {r.min.x, r.center().y}, {r.center().x, r.min.y}, {r.max.x, r.center().y}};
        const float starts[4] = {kPi, -kPi / 2, 0, kPi / 2};
        centre = centres[origin];
        start = starts[origin];
      } else {
        sweep = kPi / 2;
        // The centre is the bottom-left, top-left, top-right or bottom-right corner, and the
        // quarter turn from each start angle covers the rectangle's inside.
        const Vec2 corners[4] = {{r.min.x, r.max.y}, {r.min.x, r.min.y}, {r.max.x, r.min.y}, {r.max.x, r.max.y}};
        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
        centre = corners[origin];
        start = starts[origin];
      }
      // The diagonal is the distance from a corner centre to the opposite corner, the farthest the
      // pie has to reach.
      const float radius = std::sqrt(size.x * size.x + size.y * size.y);
      // A full circle takes 48 triangles, a half-filled one 24; small fills keep at least two.
      const int steps = std::max(2, static_cast<int>(48 * amount * sweep / (2 * kPi)));
      // The triangles overshoot the rectangle, so the clip gives the pie its straight edges. It is
      // combined with the clip already set and must be popped before returning.
      list.PushClipRect(iv(r.min), iv(r.max), true);
      for (int i = 0; i < steps; ++i) {
        const float a0 = start + sweep * amount * static_cast<float>(i) / static_cast<float>(steps);
        const float a1 = start + sweep * amount * static_cast<float>(i + 1) / static_cast<float>(steps);
        list.AddTriangleFilled(iv(centre), ImVec2(centre.x + std::cos(a0) * radius, centre.y + std::sin(a0) * radius),
                               ImVec2(centre.x + std::cos(a1) * radius, centre.y + std::sin(a1) * radius), col);
      }
      list.PopClipRect();
      return;
    }
  }
}

// Draws walls, then dots, then the player on top, from positions relative to the player. The
// shorter side sets the scale, so `range` metres reach from the centre to the nearer edges.
void UiPainter::miniMap(ImDrawList& list, const UiItem& item) {
  const MiniMapView& m = *item.miniMap;
  const PixelRect& r = item.rect;
  const Vec2 c = r.center();
  const float half = std::min(r.size().x, r.size().y) / 2;
  // Refuses a zero, negative or NaN range before the division below.
  if (!(half > 1) || !(m.range > 0)) return;
  const float k = half / m.range;  // pixels per metre
  // With half = 100 and range = 50, a point at (10, 20) lands 20 pixels right of the centre and 40
  // above it.
  auto at = [&](Vec2 p) { return ImVec2(c.x + p.x * k, c.y - p.y * k); };
  list.PushClipRect(iv(r.min), iv(r.max), true);
  // The count is capped at the array's capacity, so too large a wallCount cannot read past its
  // end; the dots below do the same.
  for (int i = 0; i < std::min(m.wallCount, MiniMapView::kMaxWalls); ++i) {
    const MapWall& w = m.walls[static_cast<std::size_t>(i)];
    list.AddQuadFilled(at(w.corners[0]), at(w.corners[1]), at(w.corners[2]), at(w.corners[3]), IM_COL32(170, 180, 170, 200));
  }
  const float dot = std::max(3.0f, half * 0.05f);
  for (int i = 0; i < std::min(m.dotCount, MiniMapView::kMaxDots); ++i) {
    const MapDot& d = m.dots[static_cast<std::size_t>(i)];
    const ImU32 col = d.kind == MapDotKind::Enemy ? IM_COL32(235, 50, 40, 255) : IM_COL32(70, 160, 255, 255);
    list.AddCircleFilled(at(d.at), dot, col, 12);
  }
  // The player: an arrow at the centre pointing up (the view turns with him).
  list.AddTriangleFilled(ImVec2(c.x, c.y - dot * 2.2f), ImVec2(c.x - dot * 1.4f, c.y + dot * 1.4f), ImVec2(c.x + dot * 1.4f, c.y + dot * 1.4f),
                         IM_COL32(255, 255, 255, 255));
  // The frame is drawn after the clip is removed, as its line is centred on the edge and the outer
  // half would be cut off.
  list.PopClipRect();
  list.AddRect(iv(r.min), iv(r.max), IM_COL32(200, 220, 200, 160), 0, 0, 2);
}

// Angle 0 points up and grows clockwise, so pi/2 puts the mark at the right. A non-finite angle or
// a zero alpha draws nothing.
void UiPainter::damageMark(ImDrawList& list, const UiItem& item) {
  const DamageMark& d = *item.damageMark;
  const float alpha = clamp01(std::isfinite(d.alpha) ? d.alpha : 0);
  if (alpha <= 0 || !std::isfinite(d.angle)) return;
  const PixelRect& r = item.rect;
  const Vec2 c = r.center(), size = r.size();
  // On an ellipse just inside the screen's edge, a wedge pointing outwards toward the source.
  const float s = std::sin(d.angle), co = std::cos(d.angle);
  // On a 1000 × 500 rectangle the tip runs on an ellipse of 440 by 200 pixels, and the wedge is 45
  // long and 36 wide to either side.
  const float rx = size.x * 0.44f, ry = size.y * 0.40f;
  const ImVec2 tip(c.x + s * rx, c.y - co * ry);
  const float len = std::min(size.x, size.y) * 0.09f, wide = len * 0.8f;
  const ImVec2 base(tip.x - s * len, tip.y + co * len);
  // At a right angle to the pointing direction, so the wedge stays symmetrical at any angle.
  const ImVec2 side(co * wide, s * wide);
  list.AddTriangleFilled(tip, ImVec2(base.x + side.x, base.y + side.y), ImVec2(base.x - side.x, base.y - side.y),
                         IM_COL32(230, 30, 20, static_cast<int>(alpha * 220)));
}

// The layout also lists items whose components are disabled, so each part checks
// isActiveAndEnabled for itself. Within an item the image comes first and the text last, which
// keeps labels readable on their background.
void UiPainter::paint(ImDrawList& list, const UiLayout& layout) {
  for (const UiItem& item : layout.items()) {
    const PixelRect& r = item.rect;
    if (item.image && item.image->isActiveAndEnabled()) image(list, item);
    if (item.miniMap && item.miniMap->isActiveAndEnabled()) miniMap(list, item);
    if (item.damageMark && item.damageMark->isActiveAndEnabled()) damageMark(list, item);
    // Without an image the toggle gets a square box at the left of its rectangle, filled while it
    // is on.
    if (item.toggle && item.toggle->isActiveAndEnabled() && !item.image) {
      const float side = std::min(r.size().x, r.size().y);
      const ImVec2 a(r.min.x, r.center().y - side / 2), b(r.min.x + side, r.center().y + side / 2);
      list.AddRect(a, b, IM_COL32(230, 230, 230, 255), 0, 0, 2);
      if (item.toggle->isOn) list.AddRectFilled(ImVec2(a.x + side * 0.2f, a.y + side * 0.2f), ImVec2(b.x - side * 0.2f, b.y - side * 0.2f), IM_COL32(230, 230, 230, 255));
    }
    if (item.scrollbar && item.scrollbar->isActiveAndEnabled()) {
      const Scrollbar& s = *item.scrollbar;
      if (!item.image) list.AddRectFilled(iv(r.min), iv(r.max), IM_COL32(40, 40, 40, 160));
      const float size = clamp01(s.size), value = clamp01(s.value);
      const bool vertical = s.direction == ScrollbarDirection::BottomToTop || s.direction == ScrollbarDirection::TopToBottom;
      // Value 0 lies at the start of the pixel axis for left-to-right and top-to-bottom, where the
      // two flags are equal; the other two directions have to be mirrored.
      const bool reversed = s.direction == ScrollbarDirection::RightToLeft || s.direction == ScrollbarDirection::TopToBottom;
      const float len = vertical ? r.size().y : r.size().x;
      // At least four pixels, so that the handle stays visible however small the size.
      const float handle = std::max(4.0f, len * size);
      // The handle travels only the length it does not cover: 200 pixels with size 0.25 gives a
      // handle of 50, and value 0.5 puts it at 75.
      float at = (len - handle) * value;
      // Bottom-to-top starts at the bottom, which is the far end in y-down pixels.
      if (vertical != reversed) at = len - handle - at;
      const ImVec2 a = vertical ? ImVec2(r.min.x, r.min.y + at) : ImVec2(r.min.x + at, r.min.y);
      const ImVec2 b = vertical ? ImVec2(r.max.x, r.min.y + at + handle) : ImVec2(r.min.x + at + handle, r.max.y);
      list.AddRectFilled(a, b, IM_COL32(220, 220, 220, 230));
    }
    if (item.touch && item.touch->isActiveAndEnabled()) {
      const TouchControl& t = *item.touch;
      const ImU32 ring = IM_COL32(255, 255, 255, t.pressed() ? 200 : 110);
      if (t.kind == TouchControlKind::Stick) {
        const float radius = std::min(r.size().x, r.size().y) / 2;
        list.AddCircle(iv(r.center()), radius, ring, 32, 3);
      } else if (t.kind == TouchControlKind::Button && !item.image) {
        // A touch button with no image gets a translucent disc, brighter while pressed, and its
        // button name if it has no text.
        list.AddCircleFilled(iv(r.center()), std::min(r.size().x, r.size().y) / 2, IM_COL32(255, 255, 255, t.pressed() ? 120 : 60), 32);
        const std::string& name = t.button;
        if (!item.hasTextBelow && !name.empty())
          text(list, name.data(), name.data() + name.size(), std::max(12.0f, 16 * item.scale), IM_COL32(255, 255, 255, 230), item,
               static_cast<int>(TextAnchor::MiddleCenter), true);
      }
    }
    if (item.button && item.button->isActiveAndEnabled() && !item.hasTextBelow) {
      // A button without a label of its own shows its name, so every action can be found.
      const std::string& name = item.object->name();
      // Judged by the image's red, green and blue together: above 1.5 of 3 the background is
      // bright and gets dark letters. Without an image the letters are light.
      const bool dark = item.image && item.image->color.r + item.image->color.g + item.image->color.b > 1.5f;
      const ImU32 col = item.button->interactable ? (dark ? IM_COL32(20, 20, 20, 255) : IM_COL32(240, 240, 240, 255))
                                                  : IM_COL32(128, 128, 128, 255);
      text(list, name.data(), name.data() + name.size(), std::max(11.0f, 16 * item.scale), col, item,
           static_cast<int>(TextAnchor::MiddleCenter), true);
    }
    if (item.text && item.text->isActiveAndEnabled()) {
      const Text& t = *item.text;
      // The font size is in canvas units, so it takes the item's scale to become pixels, as the
      // rectangle did in the layout.
      text(list, t.text.data(), t.text.data() + t.text.size(), static_cast<float>(t.fontSize) * item.scale,
           rgba(times(t.color, t.materialColor)), item, static_cast<int>(t.alignment), true);
    }
  }
}

// Full size up to kWorldUiNear, then shrinking in proportion to distance, but not below `floor`.
// At twice kWorldUiNear a floor of 0.3 gives 0.5, and a floor of 0.55 gives 0.55. A depth that is
// not positive gives 1.
float UiPainter::worldScale(float depth, float floor) {
  if (!(depth > 0)) return 1;
  return std::clamp(kWorldUiNear / depth, floor, 1.0f);
}

// Opaque up to kWorldUiFade, then falling evenly to 0 at kWorldUiFar. The negated test turns a NaN
// depth into 0, and the division is reached only between the two limits, where its divisor is
// positive.
float UiPainter::worldAlpha(float depth) {
  if (!(depth < kWorldUiFar)) return 0;
  return depth <= kWorldUiFade ? 1.0f : (kWorldUiFar - depth) / (kWorldUiFar - kWorldUiFade);
}

// Gathers the visible labels, sorts them by depth and draws those that no nearer label overlaps.
// labels_ holds pointers to live components, so its entries are good only within this call.
void UiPainter::paintWorldLabels(ImDrawList& list, Engine& engine, const gl::SceneRenderer& view) {
  labels_.clear();
  for (Component* c : engine.liveComponents(TypeInfo::of<TextMesh>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine) continue;
    auto* t = static_cast<TextMesh*>(c);
    if (!t->isActiveAndEnabled() || t->text.empty()) continue;
    WorldLabel l{t, {}, 0};
    // project fills in the position and depth, so it has to run before worldAlpha reads the depth.
    if (!view.project(t->transform().position(), l.at, l.depth) || worldAlpha(l.depth) <= 0) continue;
    labels_.push_back(l);
  }
  // Nearest first: a farther label that would cover a nearer one is left out.
  std::sort(labels_.begin(), labels_.end(), [](const WorldLabel& a, const WorldLabel& b) { return a.depth < b.depth; });
  drawn_.clear();
  for (const WorldLabel& l : labels_) {
    const TextMesh& t = *l.label;
    // A font size of 0 or less counts as 20, and characterSize does not go below 0.25, so a label
    // without settings still shows.
    const float pixels =
        static_cast<float>(t.fontSize > 0 ? t.fontSize : 20) * std::max(0.25f, t.characterSize) * worldScale(l.depth, 0.55f);
    const Vec2 size(fontFor(pixels)->CalcTextSizeA(pixels, 1e9f, 0, t.text.data(), t.text.data() + t.text.size()).x, pixels);
    const int a = static_cast<int>(t.anchor);
    // The anchor's column moves the box left by none, half or all of its width, and the row moves
    // it up likewise; this has to match where text() puts the letters.
    const Vec2 min(l.at.x - size.x * 0.5f * static_cast<float>(anchorColumn(a)), l.at.y - size.y * 0.5f * static_cast<float>(anchorRow(a)));
    const PixelRect box{min, min + size};
    bool covered = false;
    for (const PixelRect& d : drawn_)
      covered = covered || (box.min.x < d.max.x && d.min.x < box.max.x && box.min.y < d.max.y && d.min.y < box.max.y);
    // A label left out is not added to drawn_, so it does not hide others behind it. Boxes that
    // only touch do not count as overlapping.
    if (covered) continue;
    drawn_.push_back(box);
    Color col = t.color;
    col.a *= worldAlpha(l.depth);
    UiItem item;
    // A rectangle of no size at the projected point makes text() align about that point. Wrapping
    // is off because the width would count as one pixel and break the label after each letter.
    item.rect = {l.at, l.at};
    text(list, t.text.data(), t.text.data() + t.text.size(), pixels, rgba(col), item, a, false);
  }
}

// Draws one object and then its children, working out rectangles as UiLayout::walk does but
// drawing at once instead of storing items. Only images and texts are drawn, and an inactive
// object ends its whole branch.
void UiPainter::worldItem(ImDrawList& list, GameObject& o, const UiRect& parent, Vec2 at, float k, float alpha) {
  if (!o.activeInHierarchy()) return;
  const RectTransform* rt = o.getComponent<RectTransform>();
  UiRect r = rt ? rt->rectIn(parent) : parent;
  // The object's own scale shrinks it about its pivot (a health bar by the health left).
  const Vec3 sc = o.transform().localScale();
  if (rt && std::isfinite(sc.x) && std::isfinite(sc.y)) {
    // A bar from 0 to 100 at scale 0.3 becomes 0..30 with its pivot at 0, and 35..65 with its
    // pivot at 0.5. Children are laid out in the scaled rectangle, but the font size does not
    // follow this scale.
    const Vec2 pivot(r.min.x + rt->pivot.x * r.size().x, r.min.y + rt->pivot.y * r.size().y);
    r.min = {pivot.x + (r.min.x - pivot.x) * sc.x, pivot.y + (r.min.y - pivot.y) * sc.y};
    r.max = {pivot.x + (r.max.x - pivot.x) * sc.x, pivot.y + (r.max.y - pivot.y) * sc.y};
  }
  UiItem item;
  item.object = &o;
  item.scale = k;
  // Canvas units are y up about the canvas's point; window pixels are y down.
  item.rect.min = {at.x + r.min.x * k, at.y - r.max.y * k};
  item.rect.max = {at.x + r.max.x * k, at.y - r.min.y * k};
  if (const Image* im = o.getComponent<Image>(); im && im->isActiveAndEnabled()) {
    // UiItem holds a non-const pointer; image() only reads through it.
    item.image = const_cast<Image*>(im);
    image(list, item, alpha);
  }
  if (const Text* t = o.getComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
    Color col = times(t->color, t->materialColor);
    col.a *= alpha;
    text(list, t->text.data(), t->text.data() + t->text.size(), static_cast<float>(t->fontSize) * k, rgba(col), item,
         static_cast<int>(t->alignment), true);
  }
  for (Transform* child : o.transform().children()) worldItem(list, child->gameObject(), r, at, k, alpha);
}

// Each canvas is placed by its projected position alone, so it always faces the viewer. Unlike
// labels, canvases are neither sorted by depth nor dropped when they overlap; they are drawn in
// the order the engine lists them.
void UiPainter::paintWorldCanvases(ImDrawList& list, Engine& engine, const gl::SceneRenderer& view, Vec2 window) {
  for (Component* c : engine.liveComponents(TypeInfo::of<Canvas>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine) continue;
    auto* canvas = static_cast<Canvas*>(c);
    if (!canvas->isActiveAndEnabled() || canvas->renderMode != CanvasRenderMode::World) continue;
    Vec2 at;
    float depth = 0;
    if (!view.project(canvas->transform().position(), at, depth)) continue;
    const float alpha = worldAlpha(depth);
    if (alpha <= 0) continue;
    // Distance and window size multiply: 0.5 for depth, with a window twice the reference on both
    // sides, gives 1.
    const float k = worldScale(depth, 0.3f) * UiLayout::canvasScale(window, canvas->referenceResolution);
    const RectTransform* rt = canvas->gameObject().getComponent<RectTransform>();
    // The area is centred on the canvas's point: a sizeDelta of 200 × 100 runs from (-100, -50) to
    // (100, 50). Without a RectTransform it has no size, and children are placed about the point
    // itself.
    const Vec2 half = rt ? rt->sizeDelta * 0.5f : Vec2(0, 0);
    const UiRect area{{-half.x, -half.y}, {half.x, half.y}};
    for (Transform* child : canvas->transform().children()) worldItem(list, child->gameObject(), area, at, k, alpha);
  }
}

}  // namespace eng
