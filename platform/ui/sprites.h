#pragma once
// The pictures the drawing backend makes itself, by an image's sprite name: a scene names one of
// these and the image shows it in its colour, fitted to its rectangle; any other name draws the
// plain rectangle.
namespace eng::sprites {

inline constexpr const char* kLogo = "Logo";  // the game's emblem: a ringed sight over a chevron
inline constexpr const char* kStar = "Star";  // a five-pointed star
inline constexpr const char* kLock = "Lock";  // a padlock
// The reticles: thin shapes in the image's colour, readable over any scene.
inline constexpr const char* kAimingReticle = "AimingReticle";        // four ticks around a dot
inline constexpr const char* kHitmarkerReticle = "HitmarkerReticle";  // four diagonal strokes
inline constexpr const char* kPickupReticle = "PickupReticle";        // a ring with a dot
inline constexpr const char* kSwapReticle = "SwapReticle";            // two arrows turning round
inline constexpr const char* kNoPickupReticle = "NoPickupReticle";    // a struck-through ring

}  // namespace eng::sprites
