/*
 * Does the angle arithmetic of the hand: directions to angles, a turn limited per frame, and an
 * aim error that decays by half-life.
 */
#include "autoplay/hand.h"

#include <cmath>

#include "platform/base/random.h"

namespace autoplay {

namespace {
constexpr float kDegrees = 57.29578f;
float wrap(float a) {
  // Brings an angle into -180 up to but not including 180, so turns go the short way: 350 becomes
  // 530, fmod leaves 170, and the result is -10.
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

Angles anglesOf(eng::Vec3 d) {
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  return {std::atan2(d.x, d.z) * kDegrees, std::atan2(d.y, flat) * kDegrees};
}

Angles boundedTurn(Angles now, Angles want, float maxDegreesPerSecond, float dt) {
  const float dy = wrap(want.yaw - now.yaw), dp = want.pitch - now.pitch;
  const float len = std::sqrt(dy * dy + dp * dp);
  const float most = maxDegreesPerSecond > 0 && dt > 0 ? maxDegreesPerSecond * dt : 0;
  if (!(len > most)) return {dy, dp};
  const float k = most / len;
  return {dy * k, dp * k};
}

void AimError::retarget(eng::Random& random) {
  const float a = random.range(0.0f, 6.2831853f);
  size = startDegrees;
  offset = {std::cos(a) * size, std::sin(a) * size};
}

void AimError::track(float dt) {
  if (!(size > floorDegrees) || !(dt > 0) || !(halfLife > 0)) return;
  // At halfLife 0.35, an error of 6 is 3 after 0.35 s, whatever the frame rate.
  const float next = std::fmax(floorDegrees, size * std::exp2(-dt / halfLife));
  const float k = next / size;
  offset = {offset.yaw * k, offset.pitch * k};
  size = next;
}

}  // namespace autoplay
