#pragma once
// The first-run intro (scene "CutScene"): the outside camera sweeps in, the door swings, the
// character walks up and waits by the next button, jumps, and the first mission starts. Plus the
// one-line manager that makes sure cutscene scenes run at normal speed.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class CutSceneScript : public eng::Behaviour<CutSceneScript> {
 public:
  static constexpr eng::Vec3 kCameraTarget{5.54f, 0.39f, 14.09f};
  static constexpr float kCameraMoveSeconds = 3;
  static constexpr float kCameraTurnSeconds = 5;
  static constexpr float kStepSeconds = 5;  // each stage of the intro
  static constexpr float kCharacterTargetZ = 5.7f;
  static constexpr float kLookDownX = -10;
  static constexpr float kJumpY = -0.778f;
  static constexpr float kJumpZ = 11.0f;
  static constexpr float kJumpSeconds = 0.8f;

  eng::ObjectRef Loading;
  eng::ObjectRef CutScene;  // not used
  eng::ObjectRef Gameplay;
  eng::ObjectRef jumpingCharacter;
  eng::ObjectRef Nextbutton;
  eng::ObjectRef Cloudparticles;
  eng::ObjectRef Character;  // carries an animator with the state "Idle"
  eng::ObjectRef Door;
  eng::ObjectRef Canvas;
  eng::ObjectRef Outsidecamera;

  static void describe(eng::ClassBuilder<CutSceneScript>& c);

  void awake() override;

  void OnComplete();
  void ShowIdleAndNext();
  void jumpAndmove();
  void ShowGameplay();
  void LoadNextScene();
};

class cutscenemanger : public eng::Behaviour<cutscenemanger> {
 public:
  void start() override;
};
