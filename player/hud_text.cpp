/*
 * Each label's update calls refresh, which hands its own value and last written value to the
 * shared write, so the three classes differ only in the fields they pass.
 */
#include "player/hud_text.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace hud_text {
std::string format(float value) {
  // Converting NaN or infinity to an integer is undefined. Halves go to the even number: 2.5 shows
  // 2 and 3.5 shows 4.
  if (!std::isfinite(value)) return "0";
  return std::to_string(eng::roundToIntHalfEven(value));
}

namespace {
void resolve(eng::Component& c, eng::Ref<eng::Text>& label) {
  // A label that is already assigned is kept.
  if (!label) label = c.getComponent<eng::Text>();
}

// The text is rebuilt only on a change, so a steady HUD allocates nothing.
void write(eng::Ref<eng::Text>& label, float value, float& old) {
  if (value == old) return;
  old = value;
  if (eng::Text* t = label.get()) t->text = format(value);
}
}  // namespace
}  // namespace hud_text

void HealthText::awake() { hud_text::resolve(*this, guiTextComponent); }
void HealthText::update() { refresh(); }
void HealthText::refresh() { hud_text::write(guiTextComponent, healthGui, oldHealthGui); }

void HungerText::awake() { hud_text::resolve(*this, guiTextComponent); }
void HungerText::update() { refresh(); }
void HungerText::refresh() { hud_text::write(guiTextComponent, hungerGui, oldHungerGui); }

void ThirstText::awake() { hud_text::resolve(*this, guiTextComponent); }
void ThirstText::update() { refresh(); }
void ThirstText::refresh() { hud_text::write(guiTextComponent, thirstGui, oldThirstGui); }
