#pragma once
// Strict number parsing and fixed formatting shared by the options and the console. Parsing
// takes the whole text or nothing, and never depends on the locale: one optional sign, then
// digits; parseNumber also takes a fraction (digits on both sides of the point) and an
// exponent. No inf, nan, hex or blanks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace app {

std::optional<int> parseInt(std::string_view s);
std::optional<std::uint64_t> parseUint64(std::string_view s);
// Finite values only.
std::optional<double> parseNumber(std::string_view s);
std::optional<bool> parseBool(std::string_view s);  // "true" or "false"
// parseNumber's reading where the standard library has no floating-point from_chars (the web
// build uses it in parseNumber); built everywhere so that tests hold it to the same rules.
std::optional<double> parseNumberWithoutFromChars(std::string_view s);

// Fixed precision, with -0 shown as 0 so that transcripts do not flicker in sign.
std::string fixed(double v, int decimals = 3);
std::string formatVec3(eng::Vec3 v);

}  // namespace app
