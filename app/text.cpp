#include "app/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <type_traits>

namespace app {

namespace {
// One optional sign, digits, and for fractional numbers an optional fraction and exponent:
// "+-1", ".5", "1.", "inf", "nan" and "0x10" are not numbers here.
bool wellFormed(std::string_view s, bool fractional) {
  // The digits helper moves this shared position and reports whether it passed at least one digit.
  // In "1.5e3" it runs three times, over 1, 5 and 3.
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits()) return false;
  if (fractional && i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (fractional && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

std::optional<double> parseWellFormedWithoutFromChars(std::string_view s);

template <class T>
std::optional<T> parseWhole(std::string_view s) {
  if (!wellFormed(s, std::is_floating_point_v<T>)) return std::nullopt;
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>) {
    return parseWellFormedWithoutFromChars(s);
  } else
#endif
  {
    T v{};
    const char* first = s.data();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  }
}
// The standard library of the web build (clang 14's) has from_chars for integers only. The text
// is already well formed here; the stream reads it in the classic locale, and the range rules
// are from_chars' own: a value beyond the largest double, or one that rounds to zero although a
// digit is not zero, is no number.
std::optional<double> parseWellFormedWithoutFromChars(std::string_view s) {
  std::istringstream in{std::string(s)};
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  if (in.fail() || !std::isfinite(v)) return std::nullopt;
  if (v == 0) {
    for (char c : s) {
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') return std::nullopt;
    }
  }
  return v;
}
}  // namespace

std::optional<double> parseNumberWithoutFromChars(std::string_view s) {
  if (!wellFormed(s, true)) return std::nullopt;
  return parseWellFormedWithoutFromChars(s);
}

std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }

std::optional<std::uint64_t> parseUint64(std::string_view s) {
  // Turns away every minus sign, even in "-0", which wellFormed would accept.
  if (!s.empty() && s.front() == '-') return std::nullopt;
  return parseWhole<std::uint64_t>(s);
}

std::optional<double> parseNumber(std::string_view s) {
  auto v = parseWhole<double>(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(std::string_view s) {
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

// With three decimals -0.0004 prints as "-0.000". It holds nothing but minus, zeros and point, so
// the sign is dropped; "-0.001" keeps its sign.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string out(buf);
  // "-0.000" reads as a sign change where there is none.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string formatVec3(eng::Vec3 v) { return "(" + fixed(v.x) + ", " + fixed(v.y) + ", " + fixed(v.z) + ")"; }

}  // namespace app
