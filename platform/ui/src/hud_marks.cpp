/*
 * Appends dots and walls to the minimap's arrays until they are full, and turns a hit's direction
 * into a mark that fades; the add methods never reset the counts, so refilling starts with the
 * caller zeroing them.
 */
#include "platform/ui/hud_marks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace eng {

void MiniMapView::addDot(Vec2 at, MapDotKind kind) {
  if (dotCount >= kMaxDots || !std::isfinite(at.x) || !std::isfinite(at.y)) return;
  dots[static_cast<std::size_t>(dotCount++)] = {at, kind};
}

void MiniMapView::addWall(const Vec2 (&corners)[4]) {
  if (wallCount >= kMaxWalls) return;
  MapWall& w = walls[static_cast<std::size_t>(wallCount++)];
  // Seeding from a corner keeps the origin out of the extent of a wall lying wholly to one side.
  w.min = w.max = corners[0];
  for (int i = 0; i < 4; ++i) {
    w.corners[i] = corners[i];
    w.min = {std::min(w.min.x, corners[i].x), std::min(w.min.y, corners[i].y)};
    w.max = {std::max(w.max.x, corners[i].x), std::max(w.max.y, corners[i].y)};
  }
}

float DamageMark::angleTo(Vec3 forward, Vec3 right, Vec3 toSource) {
  const float x = toSource.x * right.x + toSource.z * right.z;
  const float y = toSource.x * forward.x + toSource.z * forward.z;
  if (!std::isfinite(x) || !std::isfinite(y) || (x == 0 && y == 0)) return 0;
  // With x first, a source 3 m right and 0 ahead gives pi/2.
  return std::atan2(x, y);
}

MarkSide DamageMark::sideOf(float a) {
  // Expects -pi..pi, as angleTo returns; exact diagonals count as Ahead or Behind.
  const float q = kPi / 4;
  if (a >= -q && a <= q) return MarkSide::Ahead;
  if (a > q && a < 3 * q) return MarkSide::Right;
  if (a < -q && a > -3 * q) return MarkSide::Left;
  return MarkSide::Behind;
}

void DamageMark::show(float atAngle) {
  if (!std::isfinite(atAngle)) return;
  angle = atAngle;
  alpha = 1;
}

void DamageMark::update() {
  if (alpha <= 0) return;
  const float dt = engine().deltaTime();  // a paused game keeps the mark
  // At fadeSeconds 2, a 0.5 s frame takes off 0.25.
  alpha = fadeSeconds > 0 ? std::max(0.0f, alpha - dt / fadeSeconds) : 0;
}

}  // namespace eng
