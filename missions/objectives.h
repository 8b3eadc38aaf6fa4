#pragma once
// Mission objectives: the player defuses a bomb or captures a flag by standing inside its
// trigger volume for `necessaryTime` seconds without leaving; the bomb's countdown fails the
// mission when it runs out.
#include <string>

#include "core/countdown.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace eng {
class GameObject;
}

// What the bomb and the flag share: the hold, its progress indicator and its display.
class HoldObjective : public eng::Behaviour<HoldObjective> {
 public:
  // The hold display restarts from this and the progress divides by it, whatever
  // `necessaryTime` is.
  static constexpr float kHoldSeconds = 5.0f;

  eng::Ref<eng::Text> time;  // countdown display of the hold
  eng::ObjectRef UiImage;    // shown while the player holds; its second child shows the progress
  float necessaryTime = 5;
  float elapsed = 0;
  float timer = 5;
  int min = 0;
  int sec = 0;
  std::string minsString;
  std::string secString;

  void awake() override;

  // The player's body may meet the volume with several colliders: the hold counts one step per
  // physics step, and only the last of them leaving ends it.
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  // One physics step with `other` inside the trigger volume.
  void triggerStay(eng::GameObject& other);
  // `other` has left the trigger volume.
  void triggerExit(eng::GameObject& other);

 protected:
  // Called once when the hold is complete, before the objective deactivates itself.
  virtual void completed() {}

 private:
  // Finds the sound and the progress image once they are there (fields may be set after
  // creation).
  void resolve();
  void setSound(bool on);
  eng::Ref<eng::AudioSource> sound_;  // the defuse or capture sound on this object
  eng::Ref<eng::Image> fill_;
  int playerCollidersInside_ = 0;
  double lastStayStep_ = -1;  // physics time of the last counted stay
};

class BombDisposeScript : public eng::Behaviour<BombDisposeScript, HoldObjective> {
 protected:
  // The mission is won if this is the mission's first completed objective.
  void completed() override;
};

class flagCapture : public eng::Behaviour<flagCapture, HoldObjective> {};

// The bomb's countdown: fails the mission once when it runs out. Counts from the moment its
// object becomes active, with the mission's level content.
class BombTimeController : public eng::Behaviour<BombTimeController> {
 public:
  float timer = 200;
  int min = 0;
  int sec = 0;
  std::string minsString;
  std::string secString;
  eng::Ref<eng::Text> time;

  void update() override;

 private:
  Countdown clock_;  // `timer` in full precision
  bool reported_ = false;
};
