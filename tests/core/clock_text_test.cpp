/*
 * Checks how a number of seconds becomes a minutes-and-seconds text and how its label is coloured.
 * One test calls the split alone over a table of inputs. The other passes the same four variables
 * and a live label through a falling, then rising clock, because the colour depends on what was
 * shown before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/clock_text.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace {

// Fractions are cut, not rounded: 425.9 is 7 * 60 + 5.9 and reads 07 : 05. Negative and NaN input
// count as zero, and minutes may grow past two digits.
TEST(ClockText, WholeMinutesAndSecondsPaddedToTwoDigits) {
  struct Case {
    float seconds;
    const char* text;
    int min, sec;
  } cases[] = {
      {2000, "33 : 20", 33, 20}, {425.9f, "07 : 05", 7, 5}, {60, "01 : 00", 1, 0},
      {9.99f, "00 : 09", 0, 9},  {0, "00 : 00", 0, 0},      {-0.4f, "00 : 00", 0, 0},
      {6000, "100 : 00", 100, 0}, {NAN, "00 : 00", 0, 0},
  };
  for (const Case& c : cases) {
    int min = -1, sec = -1;
    std::string m, s;
    clock_text::split(c.seconds, min, sec, m, s);
    EXPECT_EQ(m + " : " + s, c.text) << c.seconds;
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(sec, c.sec);
  }
}

class ClockLabel : public eng::testing::GameTest {};

TEST_F(ClockLabel, TurnsRedBelowTenSecondsAndStaysRed) {
  auto& label = engine.createObject("time").addComponent<eng::Text>();
  int min = 0, sec = 0;
  std::string m, s;
  clock_text::show(10, min, sec, m, s, &label);
  EXPECT_EQ(label.text, "00 : 10");
  EXPECT_EQ(label.color, eng::Color::white());
  clock_text::show(9.5f, min, sec, m, s, &label);
  EXPECT_EQ(label.color, eng::Color::red());
  // With 300 s back on the clock the text follows, but the colour does not return to white.
  clock_text::show(300, min, sec, m, s, &label);
  EXPECT_EQ(label.text, "05 : 00");
  EXPECT_EQ(label.color, eng::Color::red());
  clock_text::show(5, min, sec, m, s, nullptr);  // no display: the fields still follow
  EXPECT_EQ(sec, 5);
}

}  // namespace
