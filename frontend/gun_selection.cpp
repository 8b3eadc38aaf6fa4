/*
 * Browses the store's weapons and sells them for coins or rewarded videos, keeping ownership,
 * video counts and the chosen slot in the settings store. BuyGunIndex is the weapon on display,
 * and both ways of buying act on it. NextChar() does the redraw for the arrows, a finished
 * purchase and a counted video, and also stores the slot of an owned weapon. Ownership is read
 * from the store each time rather than cached, so writing the key and calling NextChar() again is
 * enough to turn a locked weapon into an owned one on screen.
 */
#include "frontend/gun_selection.h"

#include <algorithm>
#include <limits>

#include "ads/ad_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/operation_names.h"
#include "frontend/store_pages.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/analytics.h"
#include "platform/store/settings_store.h"
#include "weapons/weapon_catalogue.h"

// Every store weapon but the free first one has its ownership and video keys.
static_assert(weapon_catalogue::kStoreWeapons == keys::kLastBoughtGun + 1);

namespace {

// Returns null for an index outside the list, so lists of different lengths can share one weapon
// index. The pointer refers into the list and must not be kept across a change to it.
template <class T>
const T* at(const std::vector<T>& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

void showAt(const std::vector<eng::ObjectRef>& list, int i, bool on) {
  if (const eng::ObjectRef* o = at(list, i)) screen::show(*o, on);
}

void setText(const eng::Ref<eng::Text>& label, std::string text) {
  if (eng::Text* t = label.get()) t->text = std::move(text);
}

}  // namespace

// Fills the three lists in catalogue order, so that one weapon index reads the name, coin price
// and video price of the same weapon.
GunSelection::GunSelection() {
  for (const auto& w : weapon_catalogue::kStore) {
    gunsName.emplace_back(w.name);
    GunsCoinPrices.push_back(w.price);
    videosPrice.push_back(w.videos);
  }
}

void GunSelection::describe(eng::ClassBuilder<GunSelection>& c) {
  c.op(ops::nextWeapon, &GunSelection::nextWeapon);
  c.op(ops::PreviousWeapon, &GunSelection::PreviousWeapon);
  c.op("NextChar", &GunSelection::NextChar);
  c.op(ops::BuyWithCoins, &GunSelection::BuyWithCoins);
  c.op(ops::ExitCashPopup, &GunSelection::ExitCashPopup);
  c.op(ops::GoTOGameplay, &GunSelection::GoTOGameplay);
  c.op(ops::BackTOMainMenu, &GunSelection::BackTOMainMenu);
  c.op(ops::ShowCoinStore, &GunSelection::ShowCoinStore);
  c.op(ops::ShowRewardedVideo, &GunSelection::ShowRewardedVideo);
}

// Only a stored 1 counts as bought; a missing key reads as 0. An empty key name means there is
// nothing to look up, so the weapon is not owned.
bool GunSelection::isOwned(const eng::SettingsStore& store, int weapon) {
  if (weapon == 0) return true;
  const std::string key = keys::BuyGun(weapon);
  return !key.empty() && store.getInt(key, 0) == 1;
}

// A negative stored count is read as 0, so it cannot raise the number of videos still to watch.
int GunSelection::videosWatched(const eng::SettingsStore& store, int weapon) {
  const std::string key = keys::GunVideos(weapon);
  return key.empty() ? 0 : std::max(0, store.getInt(key, 0));
}

// With a price of 3 and 1 video watched, this call stores 2 and returns false; the next one
// reaches 3, writes the count and the ownership together and returns true.
bool GunSelection::countVideo(eng::SettingsStore& store, int weapon, int price) {
  const std::string key = keys::GunVideos(weapon);
  // An owned weapon returns true without its count moving, so a late video changes nothing.
  if (key.empty() || isOwned(store, weapon)) return isOwned(store, weapon);
  const int before = videosWatched(store, weapon);
  // Stays at the largest int instead of adding one, because signed overflow is undefined.
  const int watched = before == std::numeric_limits<int>::max() ? before : before + 1;
  if (watched < price) {
    store.setInt(key, watched);
    return false;
  }
  store.setIntsTogether({{key, watched}, {keys::BuyGun(weapon), 1}});
  return true;
}

bool GunSelection::showable(int weapon) const {
  return weapon >= 0 && weapon < weapon_catalogue::kStoreWeapons && static_cast<std::size_t>(weapon) < GunModels.size();
}

void GunSelection::start() {
  // Each visit starts on weapon 0's slot, unless the player already chose a weapon on the way
  // in (a weapon tile of the inventory page opened this page before its set-up ran).
  if (!shownThisVisit_) engine().settings().setInt(keys::SelectedGunIndex, weapon_catalogue::kStoreFirstSlot);
  engine().setTimeScale(1);
  engine().analytics().progression(eng::ProgressionStatus::Start, "Weapon Selection");
  screen::show(WeaponModel, true);
}

void GunSelection::update() { coins_.refresh(engine(), InGameCurreny); }

void GunSelection::nextWeapon() {
  // Browsing is bounded by the models, and by the catalogue when the scene has more models.
  const int last = std::min(static_cast<int>(GunModels.size()), weapon_catalogue::kStoreWeapons) - 1;
  // Without models last is -1, so the index does not move. At either end of the range the arrows
  // do nothing but log.
  if (BuyGunIndex < last) {
    ++BuyGunIndex;
    NextChar(BuyGunIndex);
  }
  eng::log::info(std::to_string(BuyGunIndex));
}

void GunSelection::PreviousWeapon() {
  if (BuyGunIndex > 0) {
    --BuyGunIndex;
    NextChar(BuyGunIndex);
  }
  eng::log::info(std::to_string(BuyGunIndex));
}

// Shows one weapon: clears the previous one, fills in the labels, then chooses between the buy and
// next buttons by ownership. It sets BuyGunIndex itself, so a caller may pass an index directly
// without going through the arrows.
void GunSelection::NextChar(int currentGun) {
  // A weapon the catalogue or the scene does not have is never shown, so the buy button can
  // only ever stand for a real store weapon.
  if (!showable(currentGun)) {
    eng::log::warning("store: no weapon " + std::to_string(currentGun) + " to show");
    return;
  }
  // Set only once the index is accepted. start() tests it, and would otherwise put the slot back
  // to weapon 0 after an early call had stored another.
  shownThisVisit_ = true;
  BuyGunIndex = currentGun;
  if (SoundManager* sound = screen::sound()) sound->PlayWeaponClickSound();

  for (int i = 0; i < static_cast<int>(GunGlows.size()); ++i) {
    showAt(GunGlows, i, false);
    showAt(GunGlowsRed, i, false);
    showAt(GunStats, i, false);
    showAt(GunModels, i, false);
  }
  showAt(GunStats, currentGun, true);
  showAt(GunModels, currentGun, true);
  setText(MissionText, "");
  if (const std::string* name = at(gunsName, currentGun)) setText(gunsnametext, *name);
  if (const int* price = at(GunsCoinPrices, currentGun)) setText(coinsPrice, std::to_string(*price));
  eng::SettingsStore& store = engine().settings();
  // The count shown is capped at the price: 7 videos watched against a price of 5 reads "5/5".
  if (const int* videos = at(videosPrice, currentGun))
    setText(videoPrice, std::to_string(std::min(videosWatched(store, currentGun), std::max(*videos, 0))) + "/" +
                            std::to_string(*videos));

  if (currentGun == 0) {
    // Looking at weapon 0 keeps the loadout as it is.
    screen::show(buybutton, false);
    screen::show(Nextbutton, true);
    showAt(GunGlows, 0, true);
  } else if (isOwned(store, currentGun)) {
    screen::show(Nextbutton, true);
    screen::show(buybutton, false);
    // Looking at an owned weapon is what equips it: weapon 3 stores slot 15 + 3 = 18. Locked
    // weapons leave the stored slot alone.
    store.setInt(keys::SelectedGunIndex, weapon_catalogue::kStoreFirstSlot + currentGun);
    showAt(GunGlows, currentGun, true);
  } else {
    screen::show(Nextbutton, false);
    screen::show(buybutton, true);
    showAt(GunGlowsRed, currentGun, true);
  }
}

void GunSelection::BuyWithCoins() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  const int weapon = BuyGunIndex;
  // Weapon 0 gets no price here, since it is owned from the start.
  const int* price = weapon >= 1 && weapon < weapon_catalogue::kStoreWeapons ? at(GunsCoinPrices, weapon) : nullptr;
  // Only a store weapon not yet owned can be bought, and never for a negative price.
  if (!price || *price < 0) {
    eng::log::warning("store: weapon " + std::to_string(weapon) + " is not for sale");
    return;
  }
  eng::log::info("buyWithCoins" + std::to_string(*price));
  eng::SettingsStore& store = engine().settings();
  // Checked before the balance, so pressing again after a purchase takes no more coins.
  if (isOwned(store, weapon)) return;
  const int balance = store.getInt(keys::GameCurrency, 0);
  // A balance equal to the price is enough: 500 coins for a price of 500 leaves 0. This test also
  // keeps the new balance from going below zero.
  if (balance < *price) {
    eng::log::info("buyWithCoins2");
    screen::show(NoCoinPopup, true);
    return;
  }
  // The coins leave and the weapon arrives together, or neither does.
  store.setIntsTogether({{keys::GameCurrency, balance - *price}, {keys::BuyGun(weapon), 1}});
  // The weapon now counts as owned, so this redraw swaps the buy button for the next button and
  // stores the weapon's slot.
  NextChar(weapon);
}

void GunSelection::ExitCashPopup() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  screen::show(PopUpNotEnough, false);
}

void GunSelection::GoTOGameplay() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  engine().loadScene(scenes::LevelSelection);
  eng::SettingsStore& store = engine().settings();
  // Picks the assault family for the level list. The battle-royale flag is not touched, and the
  // list tests that one first, so assault opens only if it is not 1.
  store.setInt(keys::AssaultMissions, 1);
  store.setInt(keys::tdmMissions, 0);
}

void GunSelection::BackTOMainMenu() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().loadScene(scenes::MainMenu);
}

// StoreMainScript switches the page and GameStoreScript then picks the coin panel on it; a missing
// object or component skips just its own step.
void GunSelection::ShowCoinStore() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  if (eng::GameObject* o = StoreMainScript.get())
    if (auto* pages = o->getComponent<::StoreMainScript>()) pages->ShowInventorySrore();
  if (eng::GameObject* o = inventoryStore.get())
    if (auto* inventory = o->getComponent<GameStoreScript>()) inventory->ShowPanel(GameStoreScript::kCoinPanel);
}

void GunSelection::ShowRewardedVideo() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  const int weapon = BuyGunIndex;
  const int* price = weapon >= 1 && weapon < weapon_catalogue::kStoreWeapons ? at(videosPrice, weapon) : nullptr;
  // A video price of 0 or less means the weapon is not offered for videos, and an owned weapon
  // needs none.
  if (!price || *price <= 0 || isOwned(engine().settings(), weapon)) return;
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  // The engine outlives the ad SDK's deliveries; this screen may not, and the video counts
  // either way.
  ads->ShowRewardedVideoFor([engine = &engine(), self = eng::Ref<GunSelection>(this), weapon, videos = *price](bool watched) {
    if (!watched) {
      eng::log::info("store: the video for weapon " + std::to_string(weapon) + " was not watched to the end");
      return;
    }
    // Credits the weapon and price captured when the video was requested, whatever the player has
    // browsed to since.
    countVideo(engine->settings(), weapon, videos);
    // Redraws only if the page still exists and still shows this weapon; otherwise NextChar()
    // would pull the player back from the one being looked at.
    if (GunSelection* page = self.get(); page && page->BuyGunIndex == weapon) page->NextChar(weapon);
  });
}
