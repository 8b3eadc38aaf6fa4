#pragma once
// The intro cutscene of every fourth story mission, and the voice-overs that play every 5 s.
#include <array>
#include <vector>

#include "missions/operation_names.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class CutSceneHolderScript : public eng::Behaviour<CutSceneHolderScript> {
 public:
  eng::ObjectRef GamePlay;
  eng::ObjectRef mainCamera;
  std::array<eng::ObjectRef, 5> CutScene;

  // The cutscene a mission opens with (-1: none): missions 3, 7, 11, 15 and 19.
  static int cutSceneFor(int level);
  void start() override;
};

class DeathAudioHandler : public eng::Behaviour<DeathAudioHandler> {
 public:
  static constexpr int kVoiceOvers = 7;

  std::vector<eng::ClipRef> randomVoiceOvers;
  eng::ObjectRef VoiceOvers;

  static void describe(eng::ClassBuilder<DeathAudioHandler>& c) {
    c.op(ops::PlayVoiceOver, &DeathAudioHandler::PlayVoiceOver);
    c.sends(ops::PlayVoiceOver);
  }
  void start() override { invokeRepeating(ops::PlayVoiceOver, 5, 5); }
  void PlayVoiceOver();
};
