#include "content/front_end.h"

#include "content/scenes.h"
#include "core/operation_names.h"
#include "core/pause_sound_on_off.h"
#include "core/scene_names.h"
#include "frontend/operation_names.h"
#include "frontend/settings_popup.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

void registerFrontEnd(eng::Engine& engine) {
  registerGameScene(engine, scenes::Splash, front_end::buildSplash);
  registerGameScene(engine, scenes::MainMenu, front_end::buildMainMenu);
  registerGameScene(engine, scenes::CharacterSelect, front_end::buildCharacterSelect);
  registerGameScene(engine, scenes::ModeSelection, front_end::buildModeSelection);
  registerGameScene(engine, scenes::LevelSelection, front_end::buildLevelSelection);
  registerGameScene(engine, scenes::GunSelection, front_end::buildGunSelection);
}

namespace front_end {

eng::GameObject& argumentButton(kit::SceneMaker& m, const std::string& name, eng::GameObject& parent,
                                eng::GameObject& target, const char* op, int arg) {
  eng::GameObject& o = m.make(name, &parent);
  o.addComponent<eng::RectTransform>();
  o.addComponent<eng::Image>();
  o.addComponent<eng::Button>().onClick.push_back(eng::UiBinding{&target, op, arg});
  return o;
}

eng::GameObject& settingsPopup(kit::SceneMaker& m, const std::string& name, eng::GameObject& parent,
                               const std::string& suffix) {
  const std::string s = suffix.empty() ? "" : " (" + suffix + ")";
  eng::GameObject& popup = m.make(name, &parent, false);
  popup.addComponent<eng::RectTransform>();
  popup.addComponent<eng::Image>();
  auto make = [&](const std::string& n, eng::GameObject& under, bool active) -> eng::GameObject& {
    eng::GameObject& o = m.make(n + s, &under, active);
    o.addComponent<eng::RectTransform>();
    o.addComponent<eng::Image>();
    return o;
  };
  eng::GameObject& toggle = m.make("SoundToggle" + s, &popup);
  toggle.addComponent<eng::RectTransform>();
  eng::GameObject& on = make("SoundOn", toggle, true);
  eng::GameObject& off = make("SoundOff", toggle, false);
  make("SoundOFFF", on, true).addComponent<eng::Button>().onClick.push_back({&toggle, ops::SoundOFFF, {}});
  make("SoundOnn", off, true).addComponent<eng::Button>().onClick.push_back({&toggle, ops::SoundOnn, {}});
  auto& sound = toggle.addComponent<PauseSoundOnOff>();
  sound.SoundOn = &on;
  sound.SoundOff = &off;
  auto& script = popup.addComponent<settingspopupscript>();
  // The look sensitivities, a bar each; the pop-up stores and applies what they are set to.
  auto bar = [&](const std::string& n, const char* op) -> eng::Scrollbar& {
    auto& b = make(n, popup, true).addComponent<eng::Scrollbar>();
    b.onValueChanged.push_back({&popup, op, {}});
    return b;
  };
  script.MouseSensitivity = &bar("MouseSensitivity", ops::SetMouseSensitivity);
  script.TouchSensitivity = &bar("TouchSensitivity", ops::SetTouchSensitivity);
  make("ClosePopUp", popup, true).addComponent<eng::Button>().onClick.push_back({&popup, ops::ClosePopUp, {}});
  return popup;
}

}  // namespace front_end
