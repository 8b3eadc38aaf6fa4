// The store "GunSelection": the weapon page with the ten store weapons' models, statistics,
// thumbnails and prices; the inventory page with six panels and their tabs (weapon tiles on the
// first, free coins for a video on the third, gifts on the sixth); the settings pop-ups; and the
// preview that turns when dragged.
#include <string>

#include "content/front_end.h"
#include "ads/operation_names.h"
#include "content/kit.h"
#include "core/scene_names.h"
#include "frontend/drag_code.h"
#include "frontend/gun_selection.h"
#include "frontend/operation_names.h"
#include "frontend/store_pages.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "weapons/weapon_catalogue.h"

namespace front_end {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

constexpr const char* kPages = "StoreMainScript";
constexpr const char* kWeaponPage = "WeaponStore";
constexpr const char* kInventory = "inventoryStore";
constexpr int kPanels = 6;

constexpr Widget kWidgets[] = {
    {kWeaponPage, nullptr, WidgetKind::Group, true},
    {"InGameCurreny", kWeaponPage, WidgetKind::Label, true},
    {"gunsnametext", kWeaponPage, WidgetKind::Label, true},
    {"coinsPrice", kWeaponPage, WidgetKind::Label, true},
    {"videoPrice", kWeaponPage, WidgetKind::Label, true},
    {"MissionText", kWeaponPage, WidgetKind::Label, true},
    {"PreviousWeapon", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::PreviousWeapon},
    {"nextWeapon", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::nextWeapon},
    {"buybutton", kWeaponPage, WidgetKind::Button, false, kWeaponPage, ops::BuyWithCoins},
    {"ShowRewardedVideo", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::ShowRewardedVideo},
    {"Nextbutton", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::GoTOGameplay},
    {"BackTOMainMenu", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::BackTOMainMenu},
    {"ShowCoinStore", kWeaponPage, WidgetKind::Button, true, kWeaponPage, ops::ShowCoinStore},
    {"ShowInventorySrore", kWeaponPage, WidgetKind::Button, true, kPages, ops::ShowInventorySrore},
    {"shoesettingpanel", kWeaponPage, WidgetKind::Button, true, kPages, ops::shoesettingpanel},
    {"ShowStoreSettingspanel", kWeaponPage, WidgetKind::Button, true, kPages, ops::ShowStoreSettingspanel},
    {"Thumbnails", kWeaponPage, WidgetKind::Group, true},
    {"NoCoinPopup", kWeaponPage, WidgetKind::Group, false},
    {"NotEnoughCoins", "NoCoinPopup", WidgetKind::Label, true},
    {"ExitCashPopup", "NoCoinPopup", WidgetKind::Button, true, kWeaponPage, ops::ExitCashPopup},

    {kInventory, nullptr, WidgetKind::Group, false},
    {"ShowWeaponStore", kInventory, WidgetKind::Button, true, kPages, ops::ShowWeaponStore},
    {"GoTomainMenu", kInventory, WidgetKind::Button, true, kInventory, ops::GoTomainMenu},
};

constexpr kit::Wire<GunSelection> kWeaponWiring[] = {
    kit::field<&GunSelection::NoCoinPopup>("NoCoinPopup"),
    kit::field<&GunSelection::StoreMainScript>(kPages),
    kit::field<&GunSelection::inventoryStore>(kInventory),
    kit::field<&GunSelection::WeaponModel>("WeaponModel"),
    kit::field<&GunSelection::Nextbutton>("Nextbutton"),
    kit::field<&GunSelection::buybutton>("buybutton"),
    kit::field<&GunSelection::InGameCurreny>("InGameCurreny"),
    kit::field<&GunSelection::gunsnametext>("gunsnametext"),
    kit::field<&GunSelection::PopUpNotEnough>("NoCoinPopup"),
    kit::field<&GunSelection::MissionText>("MissionText"),
    kit::field<&GunSelection::coinsPrice>("coinsPrice"),
    kit::field<&GunSelection::videoPrice>("videoPrice"),
};

constexpr kit::Wire<StoreMainScript> kPagesWiring[] = {
    kit::field<&StoreMainScript::settingspanel>("settingspanel"),
    kit::field<&StoreMainScript::Storesettingpanel>("Storesettingpanel"),
    kit::field<&StoreMainScript::inventoryStore>(kInventory),
    kit::field<&StoreMainScript::WeaponStore>(kWeaponPage),
    kit::field<&StoreMainScript::WeaponsModel>("WeaponModel"),
};

// The rest pose of the preview, where dragging leaves it.
void buildPreview(SceneMaker& m, GunSelection& weapons) {
  GameObject& model = m.make("WeaponModel");
  model.transform().setPosition(dragCode::kRestPosition);
  model.transform().setRotation(eng::Quat::euler(dragCode::kRestEuler));
  const float s = dragCode::kRestScale;
  model.transform().setLocalScale({s, s, s});
  for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n) {
    const auto* entry = weapon_catalogue::find(weapon_catalogue::kStoreFirstSlot + n);
    GameObject& gun = m.make("GunModels " + std::to_string(n), &model, n == 0);
    auto& r = gun.addComponent<eng::Renderer>();
    // Longer barrels for longer reach.
    r.size = {0.08f, 0.18f, entry ? 0.4f + entry->range / 500.0f : 0.6f};
    r.setSharedMaterial(eng::Material::create(entry ? entry->name : "Weapon", {0.2f, 0.22f, 0.25f, 1}));
    weapons.GunModels.emplace_back(&gun);
  }
  GameObject& cam = m.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
}

void buildWeaponPage(SceneMaker& m, GunSelection& weapons) {
  GameObject* page = m.find(kWeaponPage);
  GameObject* thumbs = m.find("Thumbnails");
  if (!page || !thumbs) return;
  for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n) {
    const std::string i = std::to_string(n);
    GameObject& glow = m.make("GunGlows " + i, thumbs, n == 0);
    glow.addComponent<eng::RectTransform>();
    glow.addComponent<eng::Image>();
    GameObject& red = m.make("GunGlowsRed " + i, thumbs, false);
    red.addComponent<eng::RectTransform>();
    red.addComponent<eng::Image>().color = eng::Color::red();
    weapons.GunGlows.emplace_back(&glow);
    weapons.GunGlowsRed.emplace_back(&red);

    GameObject& stats = m.make("GunStats " + i, page, n == 0);
    stats.addComponent<eng::RectTransform>();
    auto& text = stats.addComponent<eng::Text>();
    if (const auto* w = weapon_catalogue::find(weapon_catalogue::kStoreFirstSlot + n))
      text.text = "Damage " + std::to_string(w->damage) + "\nMagazine " + std::to_string(w->clip) + "\nRange " +
                  std::to_string(static_cast<int>(w->range)) + " m";
    weapons.GunStats.emplace_back(&stats);
  }
  // What the page shows before the first arrow press: weapon 0, always owned.
  const auto& first = weapon_catalogue::kStore[0];
  if (auto* t = m.get<eng::Text>("gunsnametext")) t->text = first.name;
  if (auto* t = m.get<eng::Text>("coinsPrice")) t->text = std::to_string(first.price);
  if (auto* t = m.get<eng::Text>("videoPrice")) t->text = "0/" + std::to_string(first.videos);
  if (auto* t = m.get<eng::Text>("NotEnoughCoins")) t->text = "Not enough coins. Win missions to earn more.";
}

void buildInventory(SceneMaker& m, GameStoreScript& inventory) {
  GameObject* page = m.find(kInventory);
  if (!page) return;
  static constexpr const char* kCaptions[kPanels] = {"Weapons", "Armour", "Coins", "Boosts", "Offers", "Gifts"};
  for (int p = 0; p < kPanels; ++p) {
    const std::string i = std::to_string(p);
    GameObject& panel = m.make("StorePanels " + i, page, p == 0);
    panel.addComponent<eng::RectTransform>();
    panel.addComponent<eng::Text>().text = kCaptions[p];
    GameObject& glow = m.make("PanelGlows " + i, page, p == 0);
    glow.addComponent<eng::RectTransform>();
    glow.addComponent<eng::Image>();
    argumentButton(m, p == 0 ? "ShowPanel" : "ShowPanel (" + i + ")", *page, *page, ops::ShowPanel, p);
    inventory.StorePanels.emplace_back(&panel);
    inventory.PanelGlows.emplace_back(&glow);
  }
  // Weapon tiles: each opens its weapon's page in the weapon store.
  if (GameObject* weaponsPanel = m.find("StorePanels 0"))
    for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n)
      argumentButton(m, n == 0 ? "showgunsDetails" : "showgunsDetails (" + std::to_string(n) + ")", *weaponsPanel,
                     *page, ops::showgunsDetails, n);
  // Free coins: a rewarded video paid by the ad manager.
  GameObject* coinsPanel = m.find("StorePanels 2");
  GameObject* ads = m.engine().find(names::AdManager);
  if (coinsPanel && ads) {
    GameObject& video = m.make("ShowKestroRewardedVideo", coinsPanel);
    video.addComponent<eng::RectTransform>();
    video.addComponent<eng::Image>();
    video.addComponent<eng::Button>().onClick.push_back({ads, ops::ShowKestroRewardedVideo, {}});
  }
}

}  // namespace

void buildGunSelection(eng::Engine& engine) {
  SceneMaker m(engine);
  // Made first, so that its set-up picks the page before the weapon page's own set-up runs (and
  // is deferred when the store opens on the inventory page).
  auto& pages = m.make(kPages).addComponent<StoreMainScript>();
  GameObject& ui = m.make("Store UI");
  ui.addComponent<eng::Canvas>();
  ui.addComponent<eng::RectTransform>();
  kit::buildWidgets(m, ui, kWidgets);

  GameObject* page = m.find(kWeaponPage);
  GameObject* inventoryObj = m.find(kInventory);
  if (!page || !inventoryObj) return;
  auto& weapons = page->addComponent<GunSelection>();
  buildPreview(m, weapons);
  buildWeaponPage(m, weapons);
  kit::wire(m, weapons, kWeaponWiring, "weapon store");

  auto& inventory = inventoryObj->addComponent<GameStoreScript>();
  inventory.WeaponStorePanel = page;
  buildInventory(m, inventory);

  settingsPopup(m, "settingspanel", ui);
  settingsPopup(m, "Storesettingpanel", ui, "store");
  kit::wire(m, pages, kPagesWiring, "store pages");

  // Dragging across the preview turns it; the overlay shows while the finger is down.
  GameObject& drag = m.make("PreviewDrag", &ui);
  drag.addComponent<eng::RectTransform>();
  drag.addComponent<eng::Image>();
  auto& turn = drag.addComponent<dragCode>();
  turn.speed = 120;
  turn.gun = m.ref("WeaponModel");
  GameObject& overlay = m.make("Panel", &ui, false);
  overlay.addComponent<eng::RectTransform>();
  overlay.addComponent<eng::Image>();
  turn.Panel = &overlay;
}

}  // namespace front_end
