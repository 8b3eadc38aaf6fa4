#pragma once
// A settings pop-up: while it shows, the 3D character behind it is hidden. Its close button is
// ClosePopUp, since the screens that open a settings pop-up have no operation to close it.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class settingspopupscript : public eng::Behaviour<settingspopupscript> {
 public:
  eng::ObjectRef chARACHTER;  // optional

  static void describe(eng::ClassBuilder<settingspopupscript>& c);

  void onEnable() override;
  void onDisable() override;

  // The cross button: its sound, then the pop-up hides.
  void ClosePopUp();
};
