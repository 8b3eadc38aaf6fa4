/*
 * Swaps between two characters with their statistics, switches the sound, and leads to the main
 * menu and the privacy page. Both selection buttons go through selectCharacter(), which keeps
 * exactly one of the two pairs switched on. The choice lives only in what is visible, while the
 * sound switch changes state outside this screen.
 */
#include "frontend/character_select.h"

#include "core/game_manager.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/sound_manager.h"
#include "frontend/device_links.h"
#include "frontend/operation_names.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

void CharacterSelect::describe(eng::ClassBuilder<CharacterSelect>& c) {
  c.op(ops::SelectChar1, &CharacterSelect::SelectChar1);
  c.op(ops::SelectChar2, &CharacterSelect::SelectChar2);
  c.op(ops::MainMenu, &CharacterSelect::MainMenu);
  c.op(ops::ShowPrivacypolicy, &CharacterSelect::ShowPrivacypolicy);
  c.op(ops::SoundOnn, &CharacterSelect::SoundOnn);
  c.op(ops::SoundOFFF, &CharacterSelect::SoundOFFF);
}

void CharacterSelect::update() { coins_.refresh(engine(), CoinsText); }

// One flag drives all four objects: true shows the first character and its statistics and hides
// the second pair, false does the reverse.
void CharacterSelect::selectCharacter(bool first) {
  screen::show(Character1, first);
  screen::show(CharStats1, first);
  screen::show(Chacater2, !first);
  screen::show(CharStats2, !first);
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
}

void CharacterSelect::SelectChar1() { selectCharacter(true); }
void CharacterSelect::SelectChar2() { selectCharacter(false); }

void CharacterSelect::MainMenu() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().loadScene(scenes::MainMenu);
}

void CharacterSelect::ShowPrivacypolicy() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  links::open(engine(), links::privacyPage());
}

void CharacterSelect::SoundOnn() {
  screen::show(SoundOn, true);
  screen::show(SoundOff, false);
  // Volume and flag change together here and in SoundOFFF(), 1 with true and 0 with false, so code
  // that reads either one gets the same answer.
  engine().ensureModule<eng::AudioSystem>().listenerVolume = 1.0f;
  GameManager::Instance().IsSoundPlaying = true;
}

void CharacterSelect::SoundOFFF() {
  screen::show(SoundOff, true);
  screen::show(SoundOn, false);
  engine().ensureModule<eng::AudioSystem>().listenerVolume = 0.0f;
  GameManager::Instance().IsSoundPlaying = false;
}
