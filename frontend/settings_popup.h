#pragma once
// A settings pop-up: while it shows, the 3D character behind it is hidden. Its close button is
// ClosePopUp, since the screens that open a settings pop-up have no operation to close it.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class settingspopupscript : public eng::Behaviour<settingspopupscript> {
 public:
  eng::ObjectRef chARACHTER;  // optional
  // The look sensitivities: the bar's middle is the default, its ends a quarter and four times
  // that. Optional.
  eng::Ref<eng::Scrollbar> MouseSensitivity;
  eng::Ref<eng::Scrollbar> TouchSensitivity;

  static void describe(eng::ClassBuilder<settingspopupscript>& c);

  void onEnable() override;
  void onDisable() override;

  // The cross button: its sound, then the pop-up hides.
  void ClosePopUp();
  // A bar moved: the new sensitivity is stored and applied at once.
  void SetMouseSensitivity(float bar);
  void SetTouchSensitivity(float bar);

  // Bar position (0..1) to thousandths of a degree around a default, and back.
  static int fromBar(float bar, int fallback);
  static float toBar(int millidegrees, int fallback);
};
