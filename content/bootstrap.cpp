/*
 * Builds the sound player and the ad controller in code and hands each a full configuration, so no
 * scene has to contain them. The entry point checks for each object separately, so calling it
 * before every scene costs two lookups once both exist. The click clips come from a table that a
 * single loop copies into the sound manager.
 */
#include "content/bootstrap.h"

#include "ads/ad_manager.h"
#include "core/scene_names.h"
#include "core/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {

struct ClickClip {
  // A pointer to member lets the table say which SoundManager field a row fills, so a new click
  // sound needs a row here and no further code.
  eng::ClipRef SoundManager::*field;
  const char* name;
  float seconds;
};

constexpr ClickClip kClickClips[] = {
    {&SoundManager::ButtonBackClick, "ButtonBackClick", 0.2f},
    {&SoundManager::MainMenuclickSound, "MainMenuclickSound", 0.25f},
    {&SoundManager::BackNextClick, "BackNextClick", 0.2f},
    {&SoundManager::CrossButtonClick, "CrossButtonClick", 0.2f},
    {&SoundManager::WhatIsThat, "WhatIsThat", 1.4f},
    {&SoundManager::WeaponClickSound, "WeaponClickSound", 0.3f},
    {&SoundManager::ScoreCountingSound, "ScoreCountingSound", 0.6f},
};

void createSoundManager(eng::Engine& engine) {
  eng::GameObject& root = engine.createObject(names::SoundManager);
  auto& clicks = root.addComponent<eng::AudioSource>();
  clicks.playOnAwake = false;

  eng::GameObject& music = engine.createObject("BgSound", &root);
  auto& bg = music.addComponent<eng::AudioSource>();
  bg.clip = eng::AudioClip::make("BgMusic", 142.0f);
  bg.loop = true;
  bg.playOnAwake = true;

  auto& sm = root.addComponent<SoundManager>();
  sm.BgSound = &bg;
  for (const ClickClip& c : kClickClips) sm.*(c.field) = eng::AudioClip::make(c.name, c.seconds);
}

void createAdManager(eng::Engine& engine) {
  eng::GameObject& root = engine.createObject(names::AdManager);
  // Configured while inactive, so its creation hook sees ad sequence 0 whether or not a scene
  // is being built.
  root.setActive(false);
  root.addComponent<AdManager>().configureDefaultSequences();
  // The ad state (sequence position, loaded ads) must outlive every scene.
  engine.keepAcrossLoads(&root);
  root.setActive(true);
}

}  // namespace

void ensurePersistentObjects(eng::Engine& engine) {
  // Creation needs both checks to come up empty: the static pointer and the search through the
  // engine's objects.
  if (!SoundManager::instance && !engine.findComponent<SoundManager>(true)) createSoundManager(engine);
  if (!AdManager::Instance && !engine.findComponent<AdManager>(true)) createAdManager(engine);
}
