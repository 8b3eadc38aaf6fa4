/*
 * Runs the wave cycle: start binds the labels and asks for the first wave, and StartNewWave either
 * starts the StartWave routine or queues the request. StartWave sets counters and spawners through
 * setUpWave, keeps the spawners paused during the countdown, releases them and leaves the notice
 * to FadeWarmupText. Spawners raise killedNpcs as fighters fall, and a death report that brings it
 * to NpcsToSpawn calls StartNewWave. Both routines write the same label colours and positions, so
 * a new wave stops the old fade first.
 */
#include "characters/waves/wave_manager.h"

#include <algorithm>
#include <string>

#include "characters/waves/npc_spawner.h"
#include "characters/waves/wave_text.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {
eng::RectTransform* rectOf(const eng::Ref<eng::Text>& t) {
  eng::Text* text = t.get();
  return text ? text->getComponent<eng::RectTransform>() : nullptr;
}
}  // namespace

void WaveManager::describe(eng::ClassBuilder<WaveManager>& c) {
  c.op("StartNewWave", &WaveManager::StartNewWave);
  c.op("StartWave", &WaveManager::StartWave);
  c.op("FadeWarmupText", &WaveManager::FadeWarmupText);
}

void WaveManager::start() {
  auto take = []<class T>(const eng::ObjectRef& o, eng::Ref<T>& field) {
    // An unset object leaves the field as it was, so a label assigned directly is kept.
    if (eng::GameObject* g = o.get()) field = g->getComponent<T>();
  };
  take(waveUiObj, WaveText);
  take(waveUiObjShadow, WaveTextShadow);
  take(warmupUiObj, WarmupText);
  take(warmupUiObjShadow, WarmupTextShadow);
  setWaveLabels();
  if (::WarmupText* w = WarmupText.get()) {
    tempColor = w->textColor;
    WarmupUIText1 = w->getComponent<eng::Text>();
  }
  if (::WarmupText* w = WarmupTextShadow.get()) {
    tempColor2 = w->textColor;
    WarmupUIText2 = w->getComponent<eng::Text>();
  }
  setWarmup(countDown);
  // Read before the first wave starts, because StartWave puts the labels back at these positions
  // every frame.
  if (eng::RectTransform* r = rectOf(WarmupUIText1)) warmupTextPos1Orig = r->anchoredPosition;
  if (eng::RectTransform* r = rectOf(WarmupUIText2)) warmupTextPos2Orig = r->anchoredPosition;
  StartNewWave();
}

void WaveManager::setWarmup(float value) {
  for (auto* w : {WarmupText.get(), WarmupTextShadow.get()})
    if (w) w->warmupGui = value;
}

void WaveManager::setWaveLabels() {
  for (auto* w : {WaveText.get(), WaveTextShadow.get()})
    if (w) {
      w->waveGui = waveNumber;
      w->waveGui2 = NpcsToSpawn - killedNpcs;
    }
}

// Stores the positions as well as applying them, since the fade works out each step from the last
// stored one.
void WaveManager::placeWarmup(eng::Vec2 p1, eng::Vec2 p2) {
  warmupTextPos1 = p1;
  warmupTextPos2 = p2;
  if (eng::RectTransform* r = rectOf(WarmupUIText1)) r->anchoredPosition = p1;
  if (eng::RectTransform* r = rectOf(WarmupUIText2)) r->anchoredPosition = p2;
}

void WaveManager::paintWarmup() {
  if (eng::Text* t = WarmupUIText1.get()) t->color = tempColor;
  if (eng::Text* t = WarmupUIText2.get()) t->color = tempColor2;
}

// A run already going finishes first; the new wave follows it. Two calls in quick succession
// thus bring two waves, one after the other, each with its full warm-up.
void WaveManager::StartNewWave() {
  eng::log::info("Spawn Next Wave");
  if (running_) {
    ++pending_;
    return;
  }
  // setUpWave indexes the table without checking for an empty one, so the run must not start here.
  if (waves.empty()) {
    eng::log::warning("WaveManager: no waves to start");
    return;
  }
  // Set before the routine starts, so a request made meanwhile is queued.
  running_ = true;
  startRoutine(StartWave());
}

void WaveManager::setUpWave() {
  // The previous notice's fade gives way to the new one.
  if (isRunning(fade_)) stopRoutine(fade_);
  countDown = warmupTime;
  setWarmup(warmupTime);
  NpcsToSpawn = 0;
  killedNpcs = 0;
  const int count = static_cast<int>(waves.size());
  // Steps through the rows and wraps: with three rows the number goes 0, 1, 2, 3, 1. lastWave
  // marks the wrap, so that wave 1 shows the completion notice which the very first wave skips.
  if (waveNumber > count) {
    waveNumber = 1;
  } else if (waveNumber < count) {
    waveNumber = std::max(waveNumber, 0) + 1;
  } else {
    waveNumber = 1;
    lastWave = true;
  }
  tempColor.a = 1;
  tempColor2.a = 1;
  for (auto* w : {WarmupText.get(), WarmupTextShadow.get()})
    if (w) w->waveBegins = false;
  if (waveNumber > 1 || lastWave) {
    // Holds the countdown back for kCompleteSeconds. The first wave keeps the initial -512 and
    // counts down at once.
    startTime = static_cast<float>(engine().time().time);
    for (auto* w : {WarmupText.get(), WarmupTextShadow.get()})
      if (w) w->waveComplete = true;
    lastWave = false;
  }
  eng::log::info("Npc to Spawn " + std::to_string(NpcSpawners.size()));
  // A row shorter than the spawner list leaves the spawners it has no entry for idle.
  const MultiDimensionalInt& row = waves[static_cast<std::size_t>(waveNumber - 1)];
  for (std::size_t i = 0; i < NpcSpawners.size(); ++i) {
    NPCSpawner* s = NpcSpawners[i].get();
    if (!s) continue;
    const bool fits = i < row.NpcTypes.size() && i < row.NpcCounts.size() && i < row.NpcLoads.size() &&
                      i < row.NpcDelay.size();
    s->NPCPrefab = fits ? row.NpcTypes[i] : eng::ObjectRef();
    s->NpcsToSpawn = fits ? std::max(row.NpcCounts[i], 0) : 0;
    // Zero alone keeps a spawner without an entry idle, since its live count is never below it.
    s->maxActiveNpcs = fits ? row.NpcLoads[i] : 0;
    s->spawnDelay = fits ? row.NpcDelay[i] : 0;
    s->pauseSpawning = true;
    s->spawnedNpcAmt = 0;
    s->unlimitedSpawning = false;
    // Fighters left from the previous wave are forgotten here, so their later deaths do not count
    // towards this one.
    s->Npcs.clear();
    // Spawners without a template are left out, as the total must be reachable by kills.
    if (s->NPCPrefab) NpcsToSpawn += s->NpcsToSpawn;
    eng::log::info("Npc to Spawn " + std::to_string(NpcsToSpawn));
  }
  setWaveLabels();
  eng::log::info("Wave No. " + std::to_string(waveNumber));
}

eng::Routine WaveManager::StartWave() {
  setUpWave();
  for (;;) {
    placeWarmup(warmupTextPos1Orig, warmupTextPos2Orig);
    if (engine().time().time > static_cast<double>(startTime) + kCompleteSeconds) {
      for (auto* w : {WarmupText.get(), WarmupTextShadow.get()})
        if (w) w->waveComplete = false;
      countDown -= engine().time().deltaTime;
      setWarmup(countDown);
    }
    for (auto* t : {WarmupUIText1.get(), WarmupUIText2.get()})
      if (t) t->setEnabled(true);
    paintWarmup();
    // fxPlayed limits this to once per run, while the loop goes on to show the begin notice.
    if (countDown <= 0 && waveStartFx && !fxPlayed) {
      for (auto& s : NpcSpawners)
        if (NPCSpawner* sp = s.get()) sp->pauseSpawning = false;
      for (auto* w : {WarmupText.get(), WarmupTextShadow.get()})
        if (w) w->waveBegins = true;
      fxPlayed = true;
    }
    // With a warm-up of 30 the loop lasts about 32.75 seconds, or 35.75 when the completion notice
    // comes first.
    if (countDown > -kBeginSeconds) {
      co_await eng::nextFrame();
      continue;
    }
    break;
  }
  // The handle is stored before a queued run starts, because that run's setUpWave uses it to stop
  // this fade.
  fade_ = startRoutine(FadeWarmupText());
  fxPlayed = false;
  // Cleared while the fade is still going, so a request made during the fade starts a run at once.
  running_ = false;
  if (pending_ > 0) {
    --pending_;
    running_ = true;
    startRoutine(StartWave());
  }
}

eng::Routine WaveManager::FadeWarmupText() {
  for (;;) {
    const float dt = engine().time().deltaTime;
    // Alpha falls by one per second from 1, so the fade takes about a second and slides the labels
    // some nine units.
    tempColor.a -= dt;
    tempColor2.a -= dt;
    paintWarmup();
    placeWarmup(warmupTextPos1 - eng::Vec2(0, kFadeSlide * dt), warmupTextPos2 - eng::Vec2(0, kFadeSlide * dt));
    if (!(tempColor.a > 0 || tempColor2.a > 0)) break;
    co_await eng::nextFrame();
  }
  for (auto* t : {WarmupUIText1.get(), WarmupUIText2.get()})
    if (t) t->setEnabled(false);
}

void WaveManager::fixedUpdate() {
  const int remaining = NpcsToSpawn - killedNpcs;
  // Compares only the remaining count; a changed wave number reaches the labels through setUpWave.
  if (::WaveText* w = WaveText.get(); w && w->waveGui2 != remaining) setWaveLabels();
}
