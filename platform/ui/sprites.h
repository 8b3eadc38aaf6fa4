#pragma once
// The pictures the drawing backend makes itself, by an image's sprite name: a scene names one of
// these and the image shows it in its colour, fitted to its rectangle; pictures that the game
// makes of boxes (the weapons' icons) are kept in the SpriteBook by name; any other name draws
// the plain rectangle.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine.h"

namespace eng {

// One box of a picture: its centre and size in the picture's square (0..1 each way, y up), a
// turn in degrees (counter-clockwise) and its own colour.
struct SpriteBox {
  Vec2 centre{0.5f, 0.5f};
  Vec2 size{0, 0};
  float angle = 0;
  Color color = Color::white();
};

// Pictures made of boxes, by name, for as long as the engine lives.
class SpriteBook : public EngineModule {
 public:
  explicit SpriteBook(Engine&) {}
  void runPhase(ModulePhase, float) override {}
  // Replaces any picture of that name; an empty name is refused.
  void add(std::string name, std::vector<SpriteBox> boxes) {
    if (!name.empty()) pictures_[std::move(name)] = std::move(boxes);
  }
  const std::vector<SpriteBox>* find(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::vector<SpriteBox>, std::less<>> pictures_;
};

}  // namespace eng

namespace eng::sprites {

inline constexpr const char* kLogo = "Logo";  // the game's emblem: a ringed sight over a chevron
inline constexpr const char* kStar = "Star";  // a five-pointed star
inline constexpr const char* kLock = "Lock";  // a padlock
// Bands along the rectangle's four edges fading to nothing inward (a flash that leaves the middle
// of the view clear), filling the whole rectangle rather than a square in it.
inline constexpr const char* kScreenEdges = "ScreenEdges";
// The reticles: thin shapes in the image's colour, readable over any scene.
inline constexpr const char* kAimingReticle = "AimingReticle";        // four ticks around a dot
inline constexpr const char* kHitmarkerReticle = "HitmarkerReticle";  // four diagonal strokes
inline constexpr const char* kPickupReticle = "PickupReticle";        // a ring with a dot
inline constexpr const char* kSwapReticle = "SwapReticle";            // two arrows turning round
inline constexpr const char* kNoPickupReticle = "NoPickupReticle";    // a struck-through ring

}  // namespace eng::sprites
