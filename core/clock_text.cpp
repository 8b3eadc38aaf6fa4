/*
 * Splits a seconds count into padded minute and second strings, which show() then joins on a
 * label.
 */
#include "core/clock_text.h"

#include <cmath>
#include <limits>

#include "platform/base/math.h"
#include "platform/ui/ui.h"

namespace clock_text {

namespace {
void twoDigits(int v, std::string& out) {
  out.clear();
  // Pads only; longer values keep their digits, so 6000 seconds gives "100" minutes.
  if (v <= 9) out.push_back('0');
  out.append(std::to_string(v));
}
}  // namespace

void split(float seconds, int& min, int& sec, std::string& minsString, std::string& secString) {
  int s = 0;
  // A countdown that overshoots zero within a frame shows 00 : 00, never a negative second.
  if (seconds > 0 && std::isfinite(seconds))
    s = seconds >= static_cast<float>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                        : static_cast<int>(seconds);
  // For 125.9 seconds, s is 125, giving 2 and 5, shown as "02 : 05".
  min = s / 60;
  sec = s % 60;
  twoDigits(sec, secString);
  twoDigits(min, minsString);
}

void show(float seconds, int& min, int& sec, std::string& minsString, std::string& secString, eng::Text* label) {
  split(seconds, min, sec, minsString, secString);
  if (!label) return;
  // Tests the untruncated value: 9.9 turns red, while NaN shows 00 : 00 with its colour unchanged.
  if (seconds < kRedBelow) label->color = eng::Color::red();
  label->text.assign(minsString).append(" : ").append(secString);
}

}  // namespace clock_text
