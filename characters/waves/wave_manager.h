#pragma once
// Brings fighters into a scene in numbered waves. Each run of StartWave moves to the next row of
// the wave table, sets every spawner from it, counts the warm-up down on the HUD and then lets
// the spawners copy; the wave labels show the wave number and how many of its fighters are
// still to be beaten. A new wave asked for while a run is going waits for that run to end.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class NPCSpawner;
class WaveText;
class WarmupText;

// One wave: entry i of each array is for the manager's i-th spawner.
struct MultiDimensionalInt {
  std::vector<int> NpcCounts;
  std::vector<int> NpcLoads;
  std::vector<float> NpcDelay;
  std::vector<eng::ObjectRef> NpcTypes;
};

class WaveManager : public eng::Behaviour<WaveManager> {
 public:
  static constexpr float kCompleteSeconds = 3;      // "WAVE COMPLETE" before a later wave's countdown
  static constexpr float kBeginSeconds = 2.75f;     // "INCOMING WAVE" after the countdown
  static constexpr float kFadeSlide = 9;            // units the notice slides down while fading

  eng::ObjectRef FPSPlayerComponent;  // the player object
  std::vector<eng::Ref<NPCSpawner>> NpcSpawners;
  std::vector<MultiDimensionalInt> waves;
  float warmupTime = 30;
  float startTime = -512;
  float countDown = 0;
  int NpcsToSpawn = 0;
  int killedNpcs = 0;
  int waveNumber = 0;
  eng::ClipRef waveStartFx, waveEndFx;      // the wave begins only with waveStartFx set
  bool fxPlayed = false;
  bool lastWave = false;
  // The HUD labels (the player's wave and warm-up labels with their shadows).
  eng::ObjectRef waveUiObj, waveUiObjShadow, warmupUiObj, warmupUiObjShadow;
  eng::Ref<::WaveText> WaveText, WaveTextShadow;
  eng::Ref<::WarmupText> WarmupText, WarmupTextShadow;
  eng::Color tempColor, tempColor2;
  eng::Ref<eng::Text> WarmupUIText1, WarmupUIText2;
  eng::Vec2 warmupTextPos1Orig, warmupTextPos2Orig;
  eng::Vec2 warmupTextPos1, warmupTextPos2;

  static void describe(eng::ClassBuilder<WaveManager>& c);

  void start() override;
  void fixedUpdate() override;

  void StartNewWave();
  eng::Routine StartWave();
  eng::Routine FadeWarmupText();

  // A run of StartWave is going (warm-up, begin notice or fade).
  bool running() const { return running_; }
  int pendingWaves() const { return pending_; }

 private:
  void setUpWave();
  void setWarmup(float value);
  void setWaveLabels();
  void placeWarmup(eng::Vec2 p1, eng::Vec2 p2);
  void paintWarmup();
  bool running_ = false;
  int pending_ = 0;  // new waves asked for during a run
  eng::RoutineHandle fade_;
};
