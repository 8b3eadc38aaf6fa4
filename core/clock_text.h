#pragma once
// The "MM : SS" countdown display shared by the mission timer, the objectives' hold display,
// the bomb countdown and the match clock.
#include <string>

namespace eng {
class Text;
}

namespace clock_text {

// Below this many seconds left the display turns red, and stays red.
inline constexpr float kRedBelow = 10.0f;

// `seconds` truncated to whole seconds (negative and NaN read as 0), split into minutes and
// seconds, written as at least two digits each.
void split(float seconds, int& min, int& sec, std::string& minsString, std::string& secString);

// split() and then, when `label` is set, shows minsString + " : " + secString on it and turns
// it red when `seconds` < kRedBelow. Reuses the strings' storage.
void show(float seconds, int& min, int& sec, std::string& minsString, std::string& secString, eng::Text* label);

}  // namespace clock_text
