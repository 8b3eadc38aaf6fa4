#include "app/text.h"

#include <gtest/gtest.h>

#include <optional>

namespace app {
namespace {

// Numbers are read strictly: one optional sign, digits, and for parseNumber an optional fraction
// and exponent, the whole text or nothing.
TEST(TextNumbers, OnlyWellFormedNumbersAreRead) {
  struct Case {
    const char* text;
    std::optional<double> number;
    std::optional<int> integer;
  };
  const Case cases[] = {
      {"0", 0, 0},
      {"+1", 1, 1},
      {"-1", -1, -1},
      {"-0", -0.0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648.0, std::nullopt},
      {"0.5", 0.5, std::nullopt},
      {"-1.25e-3", -1.25e-3, std::nullopt},
      {"+2E+2", 200, std::nullopt},
      {"1e308", 1e308, std::nullopt},
      {"007", 7, 7},
      // Two signs, missing digits, words, other bases, blanks and trailing junk.
      {"+-1", std::nullopt, std::nullopt},
      {"-+1", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {".5", std::nullopt, std::nullopt},
      {"5.", std::nullopt, std::nullopt},
      {"-.5", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},
      {"1e+", std::nullopt, std::nullopt},
      {"1e5.5", std::nullopt, std::nullopt},
      {"1e999", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"-inf", std::nullopt, std::nullopt},
      {"infinity", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"1x", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(parseNumberWithoutFromChars(c.text), c.number) << "fallback: \"" << c.text << '"';
    EXPECT_EQ(parseInt(c.text), c.integer) << '"' << c.text << '"';
  }
  EXPECT_EQ(parseUint64("+18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(parseUint64("+-1"), std::nullopt);
  EXPECT_EQ(parseUint64("-0"), std::nullopt);
}

// At the ends of the double's range the web build's reading (without from_chars) gives what
// from_chars gives: the nearest double, or no number when the value overflows or rounds to zero.
TEST(TextNumbers, FallbackKeepsTheRangeRules) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  const Case cases[] = {
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", std::nullopt},
      {"-1e400", std::nullopt},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"1e-310", 1e-310},
      {"4.9e-324", 4.9e-324},
      {"2e-324", std::nullopt},
      {"-1e-400", std::nullopt},
      {"0e999", 0.0},
      {"0.000e-999", 0.0},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(parseNumberWithoutFromChars(c.text), c.number) << "fallback: \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace app
