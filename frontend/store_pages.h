#pragma once
// The two pages of the store scene and the inventory page's panels. StoreMainScript opens the
// page "StoreType" asks for and switches between the weapon store and the inventory store;
// GameStoreScript shows one inventory panel with its tab highlight, and opens a weapon's page
// in the weapon store from a weapon tile.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class StoreMainScript : public eng::Behaviour<StoreMainScript> {
 public:
  // "StoreType": 0 the weapon store, 1 the inventory on its first panel, 2 on its gifts panel.
  static constexpr int kWeaponStore = 0;
  static constexpr int kInventory = 1;
  static constexpr int kGifts = 2;

  eng::ObjectRef settingspanel;
  eng::ObjectRef Storesettingpanel;
  eng::ObjectRef inventoryStore;  // carries the GameStoreScript
  eng::ObjectRef WeaponStore;     // carries the GunSelection
  eng::ObjectRef WeaponsModel;

  static void describe(eng::ClassBuilder<StoreMainScript>& c);

  void start() override;

  void ShowInventorySrore();
  void ShowWeaponStore();
  void shoesettingpanel();
  void ShowStoreSettingspanel();
};

class GameStoreScript : public eng::Behaviour<GameStoreScript> {
 public:
  static constexpr int kFirstPanel = 0;
  static constexpr int kCoinPanel = 2;
  static constexpr int kGiftsPanel = 5;

  eng::ObjectRef WeaponStorePanel;  // carries the GunSelection
  std::vector<eng::ObjectRef> StorePanels;
  std::vector<eng::ObjectRef> PanelGlows;  // one per panel

  static void describe(eng::ClassBuilder<GameStoreScript>& c);

  void ShowPanel(int PanelId);
  void showgunsDetails(int gunid);
  void GoTomainMenu();
};
