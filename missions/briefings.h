#pragma once
// The typed briefings. cutSceneCameraHandler opens the mission scene: the mission's briefing
// camera, its text typed out with a typing sound, a skip button after 7 s and the mission's
// controls after 20 s (or the skip). flangandbombcutsceneScript types a message over a
// cutscene and after 6 s hands over to the mission. textTyper types a panel's text and then
// lets its button be pressed.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class cutSceneCameraHandler : public eng::Behaviour<cutSceneCameraHandler> {
 public:
  static constexpr float kLetterSeconds = 0.1f;
  static constexpr float kSkipAfter = 7;
  static constexpr float kBriefingSeconds = 20;

  std::vector<eng::ObjectRef> cutScenecamera;  // one per mission
  eng::ObjectRef gamePlay;
  std::string str;                            // the text typed so far
  std::vector<eng::Ref<eng::Text>> MissionText;  // one per mission, each with a typing sound
  std::vector<std::string> LevelsDetail;         // one briefing per mission
  eng::ObjectRef timecanVas;
  eng::ObjectRef SkipButton;
  eng::ObjectRef skipCanvas;

  static void describe(eng::ClassBuilder<cutSceneCameraHandler>& c);

  void awake() override;

  void skipButton();
  void onOff();
  // True from the briefing's start until it hands the controls over.
  bool holdsControls() const { return holding_; }

  // A mission with a bomb countdown (its row of the mission table says so), whose briefing
  // shows the bomb timer.
  static bool isBombMission(int mission);

 private:
  eng::Routine typeBriefing(int mission);
  int mission_ = -1;  // "Level" as read when the briefing opened
  bool holding_ = false;
};

class flangandbombcutsceneScript : public eng::Behaviour<flangandbombcutsceneScript> {
 public:
  static constexpr float kLetterSeconds = 0.1f;
  static constexpr float kHandOverSeconds = 6;

  eng::ObjectRef Gameplay;  // its first child carries the mission controller
  eng::ObjectRef GameplayCam;
  std::string message;
  eng::Ref<eng::Text> textComp;

  static void describe(eng::ClassBuilder<flangandbombcutsceneScript>& c);

  void awake() override;

  void ShowGameplay();

 private:
  eng::Routine typeMessage();
};

class textTyper : public eng::Behaviour<textTyper> {
 public:
  eng::Ref<eng::Button> NextButton;
  float letterPause = 0.2f;
  eng::ClipRef typeSound1;  // not used
  eng::ClipRef typeSound2;  // not used
  std::vector<std::string> message;  // one per mission
  eng::Ref<eng::Text> textComp;

  void awake() override;

 private:
  eng::Routine typeText(int mission);
};
