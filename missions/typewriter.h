#pragma once
// Typing text out one character at a time: where the next character of UTF-8 text ends, so
// that a character of several bytes is never shown in halves.
#include <cstddef>
#include <string_view>

namespace typewriter {

// The end of the character starting at byte `i` (a stray continuation byte counts as one).
std::size_t nextCharacterEnd(std::string_view text, std::size_t i);
// The number of characters in the text, as the typing shows them.
std::size_t characterCount(std::string_view text);

}  // namespace typewriter
