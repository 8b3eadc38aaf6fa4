#pragma once
// The weapon store (the weapon page of scene "GunSelection"): the ten store weapons one at a
// time, each with its model, statistics, name and prices; buying a locked weapon with coins or
// with rewarded videos; and the loadout, "SelectedGunIndex": the last owned weapon looked at in
// this visit, or weapon 0 (slot 15) when there is none. Store weapon n is slot 15 + n; weapon 0
// is always owned, weapon n when "BuyGun" + n is 1.
#include <string>
#include <vector>

#include "frontend/screen_kit.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace eng {
class SettingsStore;
}

class GunSelection : public eng::Behaviour<GunSelection> {
 public:
  eng::ObjectRef NoCoinPopup;
  eng::ObjectRef StoreMainScript;  // carries the StoreMainScript
  eng::ObjectRef inventoryStore;   // carries the GameStoreScript
  eng::ObjectRef WeaponModel;
  std::vector<eng::ObjectRef> GunGlows;
  std::vector<eng::ObjectRef> GunGlowsRed;
  std::vector<int> GunsCoinPrices;  // the catalogue's unless the scene sets others
  std::vector<int> videosPrice;     // the catalogue's unless the scene sets others
  eng::ObjectRef Nextbutton;
  eng::ObjectRef buybutton;
  eng::Ref<eng::Text> InGameCurreny;
  eng::Ref<eng::Text> gunsnametext;
  eng::ObjectRef PopUpNotEnough;
  std::vector<eng::ObjectRef> GunModels;
  std::vector<eng::ObjectRef> GunStats;
  std::vector<std::string> gunsName;  // the catalogue's unless the scene sets others
  eng::Ref<eng::Text> MissionText;
  eng::Ref<eng::Text> coinsPrice;
  eng::Ref<eng::Text> videoPrice;
  int BuyGunIndex = 0;

  GunSelection();

  static void describe(eng::ClassBuilder<GunSelection>& c);

  void start() override;
  void update() override;

  void nextWeapon();
  void PreviousWeapon();
  void NextChar(int currentGun);
  void BuyWithCoins();
  void ExitCashPopup();
  void GoTOGameplay();
  void BackTOMainMenu();
  void ShowCoinStore();
  void ShowRewardedVideo();

  // Weapon 0 always; 1 ... 9 when bought; nothing else is a store weapon.
  static bool isOwned(const eng::SettingsStore& store, int weapon);
  // Rewarded videos watched toward the weapon's video price.
  static int videosWatched(const eng::SettingsStore& store, int weapon);
  // A video watched to the end for `weapon`: one more toward its price; at the price the weapon
  // is owned (both written in one transaction). Returns whether the weapon is owned now.
  static bool countVideo(eng::SettingsStore& store, int weapon, int price);

 private:
  // A store weapon this screen can show: in the catalogue and in the models it browses.
  bool showable(int weapon) const;
  bool shownThisVisit_ = false;  // a weapon was shown before the set-up ran
  screen::CoinCounter coins_;
};
