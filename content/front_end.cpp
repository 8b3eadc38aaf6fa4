/*
 * Registers the six front-end scenes and holds the two builders that menus can share: a button
 * that passes a number, and a settings pop-up. The pop-up is put together as an inactive tree in
 * which the sound buttons call the toggle object, and the look bars and the close button call the
 * pop-up itself.
 */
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
  // The button gets no place and no words here; the caller sets them on the returned object, as
  // the main menu does for its rating stars.
  eng::GameObject& o = m.make(name, &parent);
  o.addComponent<eng::RectTransform>();
  o.addComponent<eng::Image>();
  o.addComponent<eng::Button>().onClick.push_back(eng::UiBinding{&target, op, arg});
  return o;
}

eng::GameObject& settingsPopup(kit::SceneMaker& m, const std::string& name, eng::GameObject& parent,
                               const std::string& suffix) {
  // A suffix "2" turns "SettingsPanel" into "SettingsPanel (2)". The pop-up's own name gets no
  // suffix, so the caller has to pass a different one for each pop-up.
  const std::string s = suffix.empty() ? "" : " (" + suffix + ")";
  eng::GameObject& popup = m.make(name, &parent, false);
  popup.addComponent<eng::RectTransform>();
  popup.addComponent<eng::Image>();
  // A panel in the middle of a dimmed screen: its heading, the sound switch, close.
  kit::place(popup, kit::kCentre, {0, 0}, {0, 0}, {0, 0}, {1, 1});
  popup.getComponent<eng::Image>()->color = {0, 0, 0, 0.75f};
  eng::GameObject& panel = m.make("SettingsPanel" + s, &popup);
  kit::place(panel, kit::kCentre, {0, 0}, {560, 540});
  panel.addComponent<eng::Image>().color = {0.15f, 0.17f, 0.2f, 0.97f};
  kit::words(panel, "SETTINGS", 40, eng::TextAnchor::UpperCenter);
  auto make = [&](const std::string& n, eng::GameObject& under, bool active) -> eng::GameObject& {
    // A new part first fills its parent. Those that need a fixed size, such as the bars and the
    // close button, are placed a second time by their caller.
    eng::GameObject& o = m.make(n + s, &under, active);
    kit::place(o, kit::kCentre, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    o.addComponent<eng::Image>().color = kit::kButtonColour;
    return o;
  };
  // A child of the pop-up and not of the panel. Both are centred, so positions mean the same, and
  // being made later it is drawn over the panel.
  eng::GameObject& toggle = m.make("SoundToggle" + s, &popup);
  kit::place(toggle, kit::kCentre, {0, 50}, {300, 76});
  // Each half shows the present state and holds the button that changes it: "SOUND: ON" is the
  // button that mutes.
  eng::GameObject& on = make("SoundOn", toggle, true);
  eng::GameObject& off = make("SoundOff", toggle, false);
  eng::GameObject& mute = make("SoundOFFF", on, true);
  mute.addComponent<eng::Button>().onClick.push_back({&toggle, ops::SoundOFFF, {}});
  kit::words(mute, "SOUND: ON", 28);
  eng::GameObject& unmute = make("SoundOnn", off, true);
  unmute.addComponent<eng::Button>().onClick.push_back({&toggle, ops::SoundOnn, {}});
  kit::words(unmute, "SOUND: OFF", 28);
  auto& sound = toggle.addComponent<PauseSoundOnOff>();
  sound.SoundOn = &on;
  sound.SoundOff = &off;
  auto& script = popup.addComponent<settingspopupscript>();
  // The look sensitivities, a bar each under its label; the pop-up stores and applies them.
  auto bar = [&](const std::string& n, const char* label, const char* op, float y) -> eng::Scrollbar& {
    eng::GameObject& words = m.make(n + "Label" + s, &popup);
    kit::place(words, kit::kCentre, {-150, y}, {180, 64});
    kit::words(words, label, 24);
    eng::GameObject& o = make(n, popup, true);
    kit::place(o, kit::kCentre, {90, y}, {280, 64});
    auto& b = o.addComponent<eng::Scrollbar>();
    b.onValueChanged.push_back({&popup, op, {}});
    return b;
  };
  // The rows are 80 apart and 64 high, which leaves 16 between them. The close button at -210 ends
  // at -244, inside the panel's lower edge at -270.
  script.MouseSensitivity = &bar("MouseSensitivity", "MOUSE LOOK", ops::SetMouseSensitivity, -50);
  script.TouchSensitivity = &bar("TouchSensitivity", "TOUCH LOOK", ops::SetTouchSensitivity, -130);
  eng::GameObject& close = make("ClosePopUp", popup, true);
  kit::place(close, kit::kCentre, {0, -210}, {220, 68});
  close.addComponent<eng::Button>().onClick.push_back({&popup, ops::ClosePopUp, {}});
  kit::words(close, "CLOSE", 28);
  return popup;
}

}  // namespace front_end
