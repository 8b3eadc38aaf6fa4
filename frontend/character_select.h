#pragma once
// The team-members screen (scene "CharacterSelect"): shows one of the two characters with its
// statistics (display only: nothing stores the choice), the privacy policy and the sound switch.
#include "frontend/screen_kit.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class CharacterSelect : public eng::Behaviour<CharacterSelect> {
 public:
  eng::ObjectRef Character1;
  eng::ObjectRef Chacater2;
  eng::ObjectRef CharStats1;
  eng::ObjectRef CharStats2;
  eng::Ref<eng::Text> CoinsText;
  eng::ObjectRef SoundOn;
  eng::ObjectRef SoundOff;

  static void describe(eng::ClassBuilder<CharacterSelect>& c);

  void update() override;

  void SelectChar1();
  void SelectChar2();
  void MainMenu();
  void ShowPrivacypolicy();
  void SoundOnn();
  void SoundOFFF();

 private:
  void selectCharacter(bool first);
  screen::CoinCounter coins_;
};
