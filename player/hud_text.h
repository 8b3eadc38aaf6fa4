#pragma once
// HUD number labels for health, hunger and thirst. The player writes the value to show; the
// label rewrites its text only when that value changed.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/ui/ui.h"

namespace hud_text {
// The label text for a value: the whole number, with non-finite values shown as 0.
std::string format(float value);
}  // namespace hud_text

class HealthText : public eng::Behaviour<HealthText> {
 public:
  float healthGui = 0;
  float oldHealthGui = -512;  // never a shown value, so the first frame writes the text
  eng::Color textColor = eng::Color::white();
  eng::Ref<eng::Text> guiTextComponent;  // the label on this object, found when missing

  void awake() override;
  void update() override;
  // Rewrites the text at once when the value changed.
  void refresh();
};

class HungerText : public eng::Behaviour<HungerText> {
 public:
  float hungerGui = 0;
  float oldHungerGui = -512;
  eng::Color textColor = eng::Color::white();
  eng::Ref<eng::Text> guiTextComponent;

  void awake() override;
  void update() override;
  void refresh();
};

class ThirstText : public eng::Behaviour<ThirstText> {
 public:
  float thirstGui = 0;
  float oldThirstGui = -512;
  eng::Color textColor = eng::Color::white();
  eng::Ref<eng::Text> guiTextComponent;

  void awake() override;
  void update() override;
  void refresh();
};
