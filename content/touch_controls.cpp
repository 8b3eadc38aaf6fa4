#include "content/touch_controls.h"

#include <string>

#include "content/player_rig.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/touch_control.h"
#include "platform/ui/ui.h"

namespace {

using eng::TouchControlKind;

// One control: a button, the stick or the look area, and its caption.
struct Control {
  const char* name;
  TouchControlKind kind;
  const char* button;  // Button: the input name
  const char* axisX;   // Stick, LookArea: the input names
  const char* axisY;
  const char* caption;
};

// In drawing order: the look area first, so that every button over it takes its own touches.
constexpr Control kControls[] = {
    {"TouchLook", TouchControlKind::LookArea, nullptr, "Mouse X", "Mouse Y", nullptr},
    {"MoveStick", TouchControlKind::Stick, nullptr, "Joystick Move X", "Joystick Move Y", nullptr},
    {"FireButton", TouchControlKind::Button, "Fire", nullptr, nullptr, "FIRE"},
    {"JumpButton", TouchControlKind::Button, "Jump", nullptr, nullptr, "JUMP"},
    {"CrouchButton", TouchControlKind::Button, "Crouch", nullptr, nullptr, "CROUCH"},
    {"RunButton", TouchControlKind::Button, "Sprint", nullptr, nullptr, "RUN"},
    {"ReloadButton", TouchControlKind::Button, "Reload", nullptr, nullptr, "RELOAD"},
    {"UseButton", TouchControlKind::Button, "Use", nullptr, nullptr, "USE"},
    {"WeaponButton", TouchControlKind::Button, "Select Next Weapon", nullptr, nullptr, "WEAPON"},
};

// 1280 x 720 reference units; buttons are placed by their centres from the bottom-right corner.
constexpr eng::Vec2 kBottomLeft{0, 0}, kBottomRight{1, 0};
constexpr kit::Placement kLayout[] = {
    kit::spanning("TouchLook", {0.4f, 0}, {1, 0.82f}),
    kit::pinned("MoveStick", kBottomLeft, {210, 220}, {250, 250}),
    kit::pinned("FireButton", kBottomRight, {-210, 200}, {150, 150}),
    kit::pinned("JumpButton", kBottomRight, {-80, 115}, {100, 100}),
    kit::pinned("CrouchButton", kBottomRight, {-80, 245}, {100, 100}),
    kit::pinned("RunButton", kBottomRight, {-345, 95}, {90, 90}),
    kit::pinned("ReloadButton", kBottomRight, {-360, 225}, {90, 90}),
    kit::pinned("UseButton", kBottomRight, {-215, 345}, {90, 90}),
    kit::pinned("WeaponButton", kBottomRight, {-80, 375}, {90, 90}),
};

// The rig's parts the mission's panels take over.
constexpr kit::Placement kRigLayout[] = {
    // The auto-fire pair share one place: only one of them shows at a time.
    kit::pinned("Autofiretrue", kBottomRight, {-345, 350}, {90, 90}),
    kit::pinned("Autofirefalse", kBottomRight, {-345, 350}, {90, 90}),
    kit::pinned("crosshairUiObj", {0.5f, 0.5f}, {0, 0}, player_rig::kReticleSize),
    kit::pinned("hitmarkerUiObj", {0.5f, 0.5f}, {0, 0}, player_rig::kHitmarkerSize),
};

eng::GameObject* part(eng::GameObject& rig, const char* path) {
  eng::Transform* t = rig.transform().find(path);
  if (!t) eng::log::warning(std::string("touch controls: the player rig has no \"") + path + "\"");
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

void buildTouchControls(kit::SceneMaker& m, eng::GameObject& panel) {
  for (const Control& c : kControls) {
    eng::GameObject& o = m.make(c.name, &panel);
    o.addComponent<eng::RectTransform>();
    auto& t = o.addComponent<eng::TouchControl>();
    t.kind = c.kind;
    if (c.button) t.button = c.button;
    if (c.axisX) t.axisX = c.axisX;
    if (c.axisY) t.axisY = c.axisY;
    if (c.kind == TouchControlKind::LookArea) t.sensitivity = 0.08f;
    t.announce();  // the briefing may hide the panel before the controls first show
    if (c.caption) {
      auto& label = o.addComponent<eng::Text>();
      label.text = c.caption;
      label.fontSize = 20;
      label.alignment = eng::TextAnchor::MiddleCenter;
    }
  }
  kit::placeWidgets(m, kLayout);
}

void adoptRigControls(kit::SceneMaker& m, eng::GameObject& rig, eng::GameObject& panel, eng::GameObject& crosshair) {
  struct Move {
    const char* path;
    const char* name;
    eng::GameObject* to;
  };
  const Move moves[] = {{"canvasObj/Autofiretrue", "Autofiretrue", &panel},
                        {"canvasObj/Autofirefalse", "Autofirefalse", &panel},
                        {"canvasObj/crosshairUiObj", "crosshairUiObj", &crosshair},
                        {"canvasObj/hitmarkerUiObj", "hitmarkerUiObj", &crosshair}};
  for (const Move& mv : moves) {
    eng::GameObject* o = part(rig, mv.path);
    if (!o) continue;
    o->transform().setParent(&mv.to->transform(), false);
    m.keep(mv.name, *o);
  }
  kit::placeWidgets(m, kRigLayout);
  // Drawn like the other touch buttons: see-through, with a caption saying what auto fire is.
  for (const char* name : {"Autofiretrue", "Autofirefalse"}) {
    eng::GameObject* o = m.find(name);
    if (!o) continue;
    if (auto* image = o->getComponent<eng::Image>()) image->color = eng::Color(1, 1, 1, 0.25f);
    eng::GameObject& caption = m.engine().createObject("Caption", o);
    auto& rt = caption.addComponent<eng::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    auto& t = caption.addComponent<eng::Text>();
    t.text = std::string(name) == "Autofiretrue" ? "AUTO\nOFF" : "AUTO\nON";
    t.fontSize = 18;
    t.alignment = eng::TextAnchor::MiddleCenter;
  }

}
