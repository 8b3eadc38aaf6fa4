/*
 * Each button changes the faces, the listener volume and GameManager's flag together. awake() only
 * reads the flag back to pick the face, so a newly created toggle shows the current state and
 * leaves the volume alone.
 */
#include "core/pause_sound_on_off.h"

#include "core/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void PauseSoundOnOff::awake() { showFaces(GameManager::Instance().IsSoundPlaying); }

void PauseSoundOnOff::showFaces(bool on) {
  if (auto* o = SoundOn.get()) o->setActive(on);
  if (auto* o = SoundOff.get()) o->setActive(!on);
}

void PauseSoundOnOff::SoundOnn() {
  showFaces(true);
  engine().ensureModule<eng::AudioSystem>().listenerVolume = 1.0f;
  GameManager::Instance().IsSoundPlaying = true;
}

void PauseSoundOnOff::SoundOFFF() {
  showFaces(false);
  engine().ensureModule<eng::AudioSystem>().listenerVolume = 0.0f;
  GameManager::Instance().IsSoundPlaying = false;
}
