#pragma once
// The main menu (scene "MainMenu") and the small mode-selection screen. The main menu keeps the
// first-run marker, sends the player to the intro on the very first play and to the level list
// after that, opens the store on the page asked for, the team members, the settings and exit
// pop-ups, and the game's store page.
#include "frontend/screen_kit.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class mainmenuscreen : public eng::Behaviour<mainmenuscreen> {
 public:
  eng::ObjectRef settingpopup;
  eng::Ref<eng::Text> InGameCurreny;
  eng::ObjectRef ExitopopUp;

  static void describe(eng::ClassBuilder<mainmenuscreen>& c);

  void start() override;
  void update() override;

  void PlayGame();
  void PlayDeathmatch();
  void GunSelection();
  void GunStore();
  void ShowStore();
  void ShowGifts();
  void ShowTeamMembers();
  void RateOurGames();
  void showsettingpopup();
  void OnExit();
  void exitYes();
  void exitNo();
  void QuitGame();
  void WatchVideoAd();
  void OurMoregames();

 private:
  void openStore(int storeType);
  screen::CoinCounter coins_;
};

class ModeSelection : public eng::Behaviour<ModeSelection> {
 public:
  static void describe(eng::ClassBuilder<ModeSelection>& c);

  void MainMenu();
  void GunSelcetion();
};
