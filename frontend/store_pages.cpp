/*
 * Shows one of two store pages and, on the inventory page, one panel at a time.
 * StoreMainScript::start() turns the stored StoreType into a page and, for the inventory, passes a
 * panel number to the GameStoreScript found on that page's object. In the other direction, a
 * weapon tile in GameStoreScript opens the weapon page, tells its GunSelection which weapon to
 * show and hides the inventory. References may be empty: the missing piece is skipped and the rest
 * still switches.
 */
#include "frontend/store_pages.h"

#include <string>

#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/gun_selection.h"
#include "frontend/operation_names.h"
#include "frontend/screen_kit.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

// --- StoreMainScript ---------------------------------------------------------------------------

void StoreMainScript::describe(eng::ClassBuilder<StoreMainScript>& c) {
  c.op(ops::ShowInventorySrore, &StoreMainScript::ShowInventorySrore);
  c.op(ops::ShowWeaponStore, &StoreMainScript::ShowWeaponStore);
  c.op(ops::shoesettingpanel, &StoreMainScript::shoesettingpanel);
  c.op(ops::ShowStoreSettingspanel, &StoreMainScript::ShowStoreSettingspanel);
}

void StoreMainScript::start() {
  // The mission's and the match's store buttons leave a paused result screen, and on the
  // inventory page the weapon page's set-up (which restarts time) waits: the store's first
  // screen restarts time itself.
  engine().setTimeScale(1);
  const eng::SettingsStore& store = engine().settings();
  // The page is switched on before its panel is picked. Without a GameStoreScript on the object
  // the page still opens, with its panels as they stand.
  auto showInventoryPanel = [this](int panel) {
    ShowInventorySrore();
    if (eng::GameObject* o = inventoryStore.get())
      if (auto* inventory = o->getComponent<GameStoreScript>()) inventory->ShowPanel(panel);
  };
  // At most one of the three tests matches, as nothing between them writes StoreType. A missing
  // key reads 0 and opens the weapon store; a value outside 0 to 2 leaves the pages as the scene
  // has them.
  if (store.getInt(keys::StoreType, 0) == kInventory) showInventoryPanel(GameStoreScript::kFirstPanel);
  if (store.getInt(keys::StoreType, 0) == kWeaponStore) ShowWeaponStore();
  // The gifts panel has index 5, so StorePanels needs at least six entries; with fewer,
  // ShowPanel() logs a warning and changes no panel.
  if (store.getInt(keys::StoreType, 0) == kGifts) showInventoryPanel(GameStoreScript::kGiftsPanel);
}

// The weapon model is an object of its own, so it has to be switched along with the weapon page or
// it would stay in view behind the inventory.
void StoreMainScript::ShowInventorySrore() {
  screen::show(inventoryStore, true);
  screen::show(WeaponStore, false);
  screen::show(WeaponsModel, false);
}

void StoreMainScript::ShowWeaponStore() {
  screen::show(inventoryStore, false);
  screen::show(WeaponStore, true);
  screen::show(WeaponsModel, true);
}

void StoreMainScript::shoesettingpanel() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  screen::show(settingspanel, true);
  screen::requestAd();
}

// Opens a different panel from shoesettingpanel() and asks for no ad.
void StoreMainScript::ShowStoreSettingspanel() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  screen::show(Storesettingpanel, true);
}

// --- GameStoreScript ---------------------------------------------------------------------------

void GameStoreScript::describe(eng::ClassBuilder<GameStoreScript>& c) {
  c.op(ops::ShowPanel, &GameStoreScript::ShowPanel);
  c.op(ops::showgunsDetails, &GameStoreScript::showgunsDetails);
  c.op(ops::GoTomainMenu, &GameStoreScript::GoTomainMenu);
}

void GameStoreScript::ShowPanel(int PanelId) {
  // A panel the page does not have leaves the page as it is.
  if (PanelId < 0 || static_cast<std::size_t>(PanelId) >= StorePanels.size()) {
    eng::log::warning("store: no panel " + std::to_string(PanelId));
    return;
  }
  if (SoundManager* sound = screen::sound()) sound->PlayWeaponClickSound();
  // Every panel and glow is hidden before the chosen pair is shown, so no record of the open panel
  // is needed and picking the open one again is harmless.
  for (std::size_t i = 0; i < StorePanels.size(); ++i) {
    screen::show(StorePanels[i], false);
    if (i < PanelGlows.size()) screen::show(PanelGlows[i], false);
  }
  const auto id = static_cast<std::size_t>(PanelId);
  screen::show(StorePanels[id], true);
  // The glow list may be shorter than the panel list: with six panels and four glows, panel 5
  // opens with no tab lit.
  if (id < PanelGlows.size()) screen::show(PanelGlows[id], true);
}

void GameStoreScript::showgunsDetails(int gunid) {
  eng::GameObject* page = WeaponStorePanel.get();
  // A page without a GunSelection still opens, only without a weapon being picked.
  GunSelection* weapons = page ? page->getComponent<GunSelection>() : nullptr;
  screen::show(WeaponStorePanel, true);
  if (SoundManager* sound = screen::sound()) sound->PlayWeaponClickSound();
  if (weapons) {
    weapons->NextChar(gunid);
    // The weapon page opens with its preview, as the page tab opens it.
    screen::show(weapons->WeaponModel, true);
  }
  // Comes last because this component sits on the object being hidden; by now the weapon page has
  // taken over.
  gameObject().setActive(false);
}

void GameStoreScript::GoTomainMenu() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  engine().loadScene(scenes::MainMenu);
}
