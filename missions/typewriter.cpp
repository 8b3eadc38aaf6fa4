/*
 * Finds boundaries by skipping bytes of the form 10xxxxxx, without validating the text; counting
 * repeats the same step, so both agree on every boundary.
 */
#include "missions/typewriter.h"

namespace typewriter {

std::size_t nextCharacterEnd(std::string_view text, std::size_t i) {
  if (i >= text.size()) return text.size();
  std::size_t end = i + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i = nextCharacterEnd(text, i)) ++n;
  return n;
}

}  // namespace typewriter
