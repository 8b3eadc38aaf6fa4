#pragma once
// Two HUD marks the windowed painter draws from plain state, fed by game code:
//
//  - MiniMapView: a top-down view round the player, in metres relative to him with his heading
//    up (x right, y ahead): wall footprints as rectangles, allies and seen enemies as dots. The
//    arrays are fixed so that feeding it every frame allocates nothing.
//  - DamageMark: a mark at the screen's edge toward where the last hit came from, fading out.
//
//   mark.show(eng::DamageMark::angleTo(me.forward(), me.right(), attacker - me.position()));
#include <array>
#include <cstdint>

#include "platform/base/math.h"
#include "platform/core/component.h"

namespace eng {

enum class MapDotKind : std::uint8_t { Ally, Enemy };

struct MapDot {
  Vec2 at;  // metres: x right of the player, y ahead of him
  MapDotKind kind = MapDotKind::Ally;
};

struct MapWall {
  Vec2 corners[4];  // metres, the footprint turned into the player's frame
  Vec2 min, max;     // the corners' extent
};

class MiniMapView : public Behaviour<MiniMapView> {
 public:
  static constexpr int kMaxDots = 48;
  static constexpr int kMaxWalls = 96;
  float range = 30;  // metres from the centre to the edge
  std::array<MapDot, kMaxDots> dots{};
  int dotCount = 0;
  std::array<MapWall, kMaxWalls> walls{};
  int wallCount = 0;

  void addDot(Vec2 at, MapDotKind kind);
  void addWall(const Vec2 (&corners)[4]);
};

enum class MarkSide { Ahead, Right, Behind, Left };

class DamageMark : public Behaviour<DamageMark> {
 public:
  float fadeSeconds = 1;
  float angle = 0;  // radians, 0 ahead, clockwise seen from above (pi/2 right)
  float alpha = 0;  // 1 when hit, down to 0 over fadeSeconds

  // The angle of `toSource` (world) seen from a player facing `forward` with `right`.
  static float angleTo(Vec3 forward, Vec3 right, Vec3 toSource);
  static MarkSide sideOf(float angle);
  void show(float atAngle);
  void update() override;
};

}  // namespace eng
