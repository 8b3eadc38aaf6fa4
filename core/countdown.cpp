#include "core/countdown.h"

#include <cmath>

void Countdown::step(float& field, double dt) {
  // Bit-for-bit comparison: any outside write (or the very first step) resynchronises.
  if (!(field == written_)) left_ = field;
  if (std::isfinite(dt)) left_ -= dt;
  field = static_cast<float>(left_);
  written_ = field;
}
