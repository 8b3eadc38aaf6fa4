/*
 * Builds two things into the mission scene: an opening briefing for every mission, and the
 * counters that run beside the figures of the result screens. Objects are found and joined by name
 * through the scene maker, so the spawn points, the touch panel and the result screens are looked
 * up here, not made. The briefing handler holds a camera, a text and the words of each mission in
 * three lists filled side by side, so one mission index serves them all.
 */
#include "content/mission_cutscenes.h"

#include <string>

#include "core/mission_table.h"
#include "missions/briefings.h"
#include "missions/operation_names.h"
#include "missions/result_counter.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace mission_cutscenes {

namespace {

// The camera stands 14 above its target and 10 behind it along z: for a spawn point at (5, 0, 20)
// it sits at (5, 14, 10) and looks down at about 54 degrees.
constexpr float kCameraHeight = 14;
constexpr float kCameraBack = 10;

// Gives the object its rectangle at once, so callers can anchor it right after; pass `active` as
// false for one that starts hidden.
eng::GameObject& uiObject(kit::SceneMaker& m, const std::string& name, eng::GameObject* parent, bool active = true) {
  eng::GameObject& o = m.make(name, parent, active);
  o.addComponent<eng::RectTransform>();
  return o;
}

void buildBriefing(kit::SceneMaker& m) {
  eng::GameObject& handlerObj = m.make("cutSceneCameraHandler");
  eng::GameObject& canvasObj = uiObject(m, "Briefing", nullptr);
  canvasObj.addComponent<eng::Canvas>().sortingOrder = 10;
  eng::GameObject& cameras = m.make("Briefing Cameras");

  auto& handler = handlerObj.addComponent<cutSceneCameraHandler>();
  handler.gamePlay = m.ref("ControllerPanel");
  // Off from the start, because the handler brings the controls up only when the briefing is over.
  if (eng::GameObject* controls = handler.gamePlay.get()) controls->setActive(false);

  eng::GameObject& skip = uiObject(m, "skipCanvas", &canvasObj);
  if (auto* rect = skip.getComponent<eng::RectTransform>()) {  // the whole screen
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
  }
  const auto typing = eng::AudioClip::make("BriefingTyping", 0.6f);
  for (int i = 0; i < mission_table::kCount; ++i) {
    const std::string n = std::to_string(i);
    // Starts inactive: with its depth of 10, an active briefing camera would cover the player's
    // view.
    eng::GameObject& cam = m.make("cutScenecamera " + n, &cameras, false);
    const eng::GameObject* spawn = m.find("Spawnpoints " + n);
    // A mission whose spawn object is not found still gets a camera, aimed at the origin. Skipping
    // it would shift every later entry of the lists by one.
    const eng::Vec3 target = spawn ? spawn->transform().position() : eng::Vec3();
    cam.transform().setPosition(target + eng::Vec3(0, kCameraHeight, -kCameraBack));
    cam.transform().lookAt(target);
    cam.addComponent<eng::Camera>().depth = 10;  // over the player's view
    handler.cutScenecamera.emplace_back(&cam);

    // Under the skip canvas, so the briefing's words go with it when the mission is handed over.
    eng::GameObject& text = uiObject(m, "MissionText " + n, &skip);
    if (auto* rect = text.getComponent<eng::RectTransform>()) {
      rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
      rect->anchoredPosition = {0, 120};
      rect->sizeDelta = {900, 140};
    }
    auto& label = text.addComponent<eng::Text>();
    label.fontSize = 28;
    label.alignment = eng::TextAnchor::MiddleCenter;
    handler.MissionText.emplace_back(&label);
    auto& sound = text.addComponent<eng::AudioSource>();
    // All missions share this short clip; looping stretches its 0.6 s over the whole typing, and
    // it stays silent until it is started.
    sound.clip = typing;
    sound.loop = true;
    sound.playOnAwake = false;
    handler.LevelsDetail.emplace_back(mission_table::kMissions[i].briefing);
  }

  // A child of the canvas, not of the skip canvas, so it can be shown or hidden on its own.
  eng::GameObject& bomb = uiObject(m, "timecanVas", &canvasObj, false);
  bomb.addComponent<eng::Text>().text = "BOMB ON SITE";
  handler.timecanVas = &bomb;

  // The group fills the screen, so the button inside it can be anchored to the screen's corner.
  eng::GameObject& skipGroup = uiObject(m, "SkipButton", &skip, false);
  if (auto* rect = skipGroup.getComponent<eng::RectTransform>()) {
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
  }
  eng::GameObject& skipButton = uiObject(m, "onOff", &skipGroup);
  if (auto* rect = skipButton.getComponent<eng::RectTransform>()) {  // bottom right, clear of the words
    rect->anchorMin = rect->anchorMax = {1, 0};
    rect->anchoredPosition = {-110, 60};
    rect->sizeDelta = {160, 64};
  }
  skipButton.addComponent<eng::Image>().color = eng::Color(0.1f, 0.1f, 0.1f, 0.6f);
  auto& skipLabel = skipButton.addComponent<eng::Text>();
  skipLabel.text = "SKIP";
  skipLabel.fontSize = 26;
  skipLabel.alignment = eng::TextAnchor::MiddleCenter;
  skipButton.addComponent<eng::Button>().onClick.push_back({&handlerObj, ops::onOff, {}});
  handler.skipCanvas = &skip;
  handler.SkipButton = &skipGroup;
}

// "+N" counters beside each result screen's figures.
void buildCounters(kit::SceneMaker& m) {
  const auto counting = eng::AudioClip::make("ScoreCounting", 0.1f);
  struct Counter {
    const char* screen;
    const char* name;
    bool kills, headShots, bonus;
    float y;  // level with its row's figure, to its right
  };
  // The heights repeat those of the result figures in the HUD's layout, so a row moved there must
  // be moved here too. The fail screen has no bonus row.
  const Counter counters[] = {
      {"SuccessScreen", "KillsCounted", true, false, false, 150},
      {"SuccessScreen", "HeadShotsCounted", false, true, false, 100},
      {"SuccessScreen", "BonusCounted", false, false, true, 50},
      {"LevelFail", "KillsCounted (fail)", true, false, false, 150},
      {"LevelFail", "HeadShotsCounted (fail)", false, true, false, 100},
  };
  for (const Counter& c : counters) {
    eng::GameObject* screen = m.find(c.screen);
    if (!screen) continue;
    eng::GameObject& o = uiObject(m, c.name, screen);
    // A figure's rectangle ends 220 right of the centre (120 plus half of 200) and the counter's
    // begins at 240 (330 less half of 180), which leaves 20 between them.
    kit::place(o, {0.5f, 0.5f}, {330, c.y}, {180, 44});
    auto& count = o.addComponent<AnimateCount>();
    count.CoinCounter = &kit::words(o, "", 28, eng::TextAnchor::MiddleLeft);
    count.CoinCounter->color = {1, 0.85f, 0.3f, 1};
    // Each row of the table sets exactly one of these three flags, which tells the counter what it
    // counts.
    count.IsKillCount = c.kills;
    count.IsHeadShot = c.headShots;
    count.isBonus = c.bonus;
    count.ItemssToCount = 300;  // the mission's pay
    auto& sound = o.addComponent<eng::AudioSource>();
    sound.clip = counting;
    sound.playOnAwake = false;
  }
}

}  // namespace

std::string_view briefing(int mission) {
  const mission_table::Mission* row = mission_table::find(mission);
  return row ? row->briefing : std::string_view();
}

}  // namespace mission_cutscenes

void buildMissionCutscenes(kit::SceneMaker& m) {
  mission_cutscenes::buildBriefing(m);
  mission_cutscenes::buildCounters(m);
}
