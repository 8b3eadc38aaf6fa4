#pragma once
// Which links the game hands to the system: well-formed http, https and mailto links only.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng::links {

// Why the link is refused, in a few words; nullptr when it may be opened.
const char* problem(std::string_view url);

// The link as one harmless log line: controls, bytes outside ASCII and backslashes as %XX, so
// that a refused link cannot reorder or break the line it is logged on. At most `maxBytes` of
// the link are shown.
std::string printable(std::string_view url, std::size_t maxBytes);

}  // namespace eng::links
