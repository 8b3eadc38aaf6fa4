#pragma once
// The pictures the drawing backend makes itself, by an image's sprite name: a scene names one of
// these and the image shows it in its colour, fitted to its rectangle; any other name draws the
// plain rectangle.
namespace eng::sprites {

inline constexpr const char* kLogo = "Logo";  // the game's emblem: a ringed sight over a chevron
inline constexpr const char* kStar = "Star";  // a five-pointed star
inline constexpr const char* kLock = "Lock";  // a padlock

}  // namespace eng::sprites
