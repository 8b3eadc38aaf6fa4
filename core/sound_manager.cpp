/*
 * Plays the interface clips as one-shots through one audio source and mutes the music by volume on
 * another. awake() settles which copy lives, publishes it in the static instance and picks the
 * click source, so the play methods stay silent until it has run. Callers reach the object through
 * instance and must allow for it being empty.
 */
#include "core/sound_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

eng::Ref<SoundManager> SoundManager::instance;

void SoundManager::describe(eng::ClassBuilder<SoundManager>& c) {
  c.op("OnButtonPressedSound", &SoundManager::OnButtonPressedSound);
  c.op("PlayMainmenuClick", &SoundManager::PlayMainmenuClick);
  c.op("PlayBackNextClick", &SoundManager::PlayBackNextClick);
  c.op("CrossButtonClickSound", &SoundManager::CrossButtonClickSound);
  c.op("PlayWeaponClickSound", &SoundManager::PlayWeaponClickSound);
  c.op("PlayKillConfirm", &SoundManager::PlayKillConfirm);
  c.op("PlayWhatIsThat", &SoundManager::PlayWhatIsThat);
  c.op("StopBgMusic", &SoundManager::StopBgMusic);
  c.op("PlayBgSound", &SoundManager::PlayBgSound);
}

void SoundManager::awake() {
  SoundManager* live = instance.get();
  if (live && live != this) {
    // A scene may carry a copy for convenience; the first one keeps playing.
    engine().destroyNow(&gameObject());
    return;
  }
  instance = this;
  engine().keepAcrossLoads(&gameObject());
  std::vector<eng::AudioSource*> sources;
  gameObject().getComponents(sources);
  // Takes the first source that isn't the music player, which keeps the clicks clear of
  // StopBgMusic() setting the music source's volume to 0.
  for (eng::AudioSource* s : sources)
    if (s != BgSound.get()) {
      clicks_ = s;
      break;
    }
}

void SoundManager::playOnce(const eng::ClipRef& clip) {
  eng::AudioSource* s = clicks_.get();
  // A missing source, an unset clip or a disabled source drops the sound quietly.
  if (s && clip && s->isActiveAndEnabled()) s->playOneShot(clip);
}

void SoundManager::OnButtonPressedSound() { playOnce(ButtonBackClick); }
void SoundManager::PlayMainmenuClick() { playOnce(MainMenuclickSound); }
void SoundManager::PlayBackNextClick() { playOnce(BackNextClick); }
void SoundManager::CrossButtonClickSound() { playOnce(CrossButtonClick); }
void SoundManager::PlayWeaponClickSound() { playOnce(WeaponClickSound); }
void SoundManager::PlayKillConfirm() { playOnce(ScoreCountingSound); }
void SoundManager::PlayWhatIsThat() { playOnce(WhatIsThat); }

void SoundManager::StopBgMusic() {
  if (auto* bg = BgSound.get()) bg->volume = 0;
}

void SoundManager::PlayBgSound() {
  if (auto* bg = BgSound.get()) bg->volume = 1;
}
