#include "frontend/settings_popup.h"

#include "core/sound_manager.h"
#include "frontend/operation_names.h"
#include "frontend/screen_kit.h"
#include "platform/core/game_object.h"

void settingspopupscript::describe(eng::ClassBuilder<settingspopupscript>& c) {
  c.op(ops::ClosePopUp, &settingspopupscript::ClosePopUp);
}

void settingspopupscript::onEnable() { screen::show(chARACHTER, false); }

void settingspopupscript::onDisable() { screen::show(chARACHTER, true); }

void settingspopupscript::ClosePopUp() {
  if (SoundManager* sound = screen::sound()) sound->CrossButtonClickSound();
  gameObject().setActive(false);
}
