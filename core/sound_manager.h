#pragma once
// The interface sounds of every screen and the background music's mute switch. One per process:
// created with the first scene that carries it and kept across scene loads; a later copy removes
// itself at once.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class SoundManager : public eng::Behaviour<SoundManager> {
 public:
  eng::Ref<eng::AudioSource> BgSound;  // the music player; its clip, loop and start are the scene's
  eng::ClipRef ButtonBackClick;
  eng::ClipRef MainMenuclickSound;
  eng::ClipRef BackNextClick;
  eng::ClipRef CrossButtonClick;
  eng::ClipRef WhatIsThat;
  eng::ClipRef WeaponClickSound;
  eng::ClipRef ScoreCountingSound;

  // The one live SoundManager; empty until the first scene's copy has been created.
  static eng::Ref<SoundManager> instance;

  static void describe(eng::ClassBuilder<SoundManager>& c);

  void awake() override;

  void OnButtonPressedSound();
  void PlayMainmenuClick();
  void PlayBackNextClick();
  void CrossButtonClickSound();
  void PlayWeaponClickSound();
  void PlayKillConfirm();
  void PlayWhatIsThat();
  // The music is never stopped: these only set its volume, so it goes on silently and is heard
  // again from where it has got to.
  void StopBgMusic();
  void PlayBgSound();

 private:
  void playOnce(const eng::ClipRef& clip);
  // The source on this object that plays the one-shots, apart from the music.
  eng::Ref<eng::AudioSource> clicks_;
};
