#include "app/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {
template <class T>
std::optional<T> parseWhole(std::string_view s) {
  T v{};
  if (s.empty()) return std::nullopt;
  const char* first = s.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || first == end) return std::nullopt;
  return v;
}
}  // namespace

std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }

std::optional<std::uint64_t> parseUint64(std::string_view s) {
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
