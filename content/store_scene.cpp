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
#include "content/weapon_models.h"
#include "weapons/weapon_catalogue.h"

namespace front_end {

namespace {

using eng::GameObject;
using kit::SceneMaker;
using kit::Widget;
using kit::WidgetKind;

// Names the object that holds the page switcher. The buttons that change pages or open settings
// send their clicks to it, and GunSelection is wired to it by the same name.
constexpr const char* kPages = "StoreMainScript";
// Both the root group of the weapon page and the target of most of its buttons, because
// GunSelection is added to this very object.
constexpr const char* kWeaponPage = "WeaponStore";
constexpr const char* kInventory = "inventoryStore";
// Sizes the name and tab arrays in buildInventory and bounds its loop. Raising it without adding
// names would leave null entries in those arrays.
constexpr int kPanels = 6;

// A row gives the name, the parent, the kind and whether it starts active; a button adds the
// object that gets its click and the operation to run there. A null parent means the canvas root.
// The weapon page starts shown and the inventory hidden. "buybutton" starts hidden because the
// weapon shown first, weapon 0, is always owned.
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

// The weapon page: back and the coin balance (with a button to get more) along the top, the
// weapon's name under them, the previous and next arrows either side of the turning preview,
// its statistics on the left, then the prices over their buttons (buy with coins, watch videos,
// choose it) and the inventory and settings buttons along the bottom. The not-enough-coins
// pop-up dims the page. The inventory page: its tabs down the left, the shown panel beside them.
using kit::pinned;
using kit::spanning;
// The three deals stand in columns at -270, 0 and 270, so at a width of 240 they are 30 apart. A
// button 72 high around 130 reaches up to 166, and a price 44 high around 192 starts at 170, which
// leaves 4 between them.
constexpr float kBuyY = 130, kPriceY = 192, kDealW = 240;
// Offsets run from the named edge or corner, so they are negative from the right and from the top.
// The coin balance, 250 wide at -150, ends 275 from the right edge, and the "+" button, 64 wide at
// -330, begins 298 from it, so the two do not touch.
constexpr kit::Placement kLayout[] = {
    spanning(kWeaponPage),
    pinned("BackTOMainMenu", kit::kTopLeft, {110, -48}, {170, 64}),
    pinned("InGameCurreny", kit::kTopRight, {-150, -48}, {250, 56}),
    pinned("ShowCoinStore", kit::kTopRight, {-330, -48}, {64, 64}),
    pinned("gunsnametext", kit::kTop, {0, -120}, {600, 60}),
    pinned("PreviousWeapon", kit::kLeft, {70, 60}, {96, 96}),
    pinned("nextWeapon", kit::kRight, {-70, 60}, {96, 96}),
    pinned("Thumbnails", kit::kTop, {0, -160}, {600, 10}),
    pinned("coinsPrice", kit::kBottom, {-270, kPriceY}, {kDealW, 44}),
    pinned("buybutton", kit::kBottom, {-270, kBuyY}, {kDealW, 72}),
    pinned("videoPrice", kit::kBottom, {0, kPriceY}, {kDealW, 44}),
    pinned("ShowRewardedVideo", kit::kBottom, {0, kBuyY}, {kDealW, 72}),
    pinned("MissionText", kit::kBottom, {270, kPriceY}, {kDealW + 40, 44}),
    pinned("Nextbutton", kit::kBottom, {270, kBuyY}, {kDealW, 72}),
    pinned("ShowInventorySrore", kit::kBottomLeft, {130, 48}, {220, 64}),
    pinned("ShowStoreSettingspanel", kit::kBottomRight, {-350, 48}, {200, 64}),
    pinned("shoesettingpanel", kit::kBottomRight, {-120, 48}, {200, 64}),
    spanning("NoCoinPopup"),
    pinned("NotEnoughCoins", kit::kCentre, {0, 50}, {560, 110}),
    pinned("ExitCashPopup", kit::kCentre, {0, -70}, {200, 68}),

    spanning(kInventory),
    pinned("GoTomainMenu", kit::kTopLeft, {110, -48}, {170, 64}),
    pinned("ShowWeaponStore", kit::kTopRight, {-160, -48}, {260, 64}),
};
// A row with null text sets only size and alignment. buildWeaponPage has already written some of
// these texts by the time the captions are applied, so null must leave the text alone. The same
// table also decides which images get the button colour in buildGunSelection.
constexpr kit::Caption kCaptions[] = {
    {"BackTOMainMenu", "BACK", 26},
    {"InGameCurreny", nullptr, 30, eng::TextAnchor::MiddleRight},
    {"ShowCoinStore", "+", 36},
    {"gunsnametext", nullptr, 44},
    {"PreviousWeapon", "<", 48},
    {"nextWeapon", ">", 48},
    {"coinsPrice", nullptr, 28},
    {"buybutton", "BUY", 30},
    {"videoPrice", nullptr, 28},
    {"ShowRewardedVideo", "WATCH VIDEO", 26},
    {"MissionText", nullptr, 20},
    {"Nextbutton", "CHOOSE", 30},
    {"ShowInventorySrore", "INVENTORY", 24},
    {"ShowStoreSettingspanel", "OPTIONS", 24},
    {"shoesettingpanel", "SETTINGS", 24},
    {"NotEnoughCoins", nullptr, 28},
    {"ExitCashPopup", "OK", 30},
    {"GoTomainMenu", "BACK", 26},
    {"ShowWeaponStore", "WEAPON STORE", 24},
};

// The names are looked up in the whole scene, not just under the page: "WeaponModel" and the page
// switcher lie outside it. "NoCoinPopup" fills two fields with the same object.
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

// The two settings panels come from settingsPopup and the model from buildPreview, so this table
// can be applied only after those calls.
constexpr kit::Wire<StoreMainScript> kPagesWiring[] = {
    kit::field<&StoreMainScript::settingspanel>("settingspanel"),
    kit::field<&StoreMainScript::Storesettingpanel>("Storesettingpanel"),
    kit::field<&StoreMainScript::inventoryStore>(kInventory),
    kit::field<&StoreMainScript::WeaponStore>(kWeaponPage),
    kit::field<&StoreMainScript::WeaponsModel>("WeaponModel"),
};

// The rest pose of the preview, where dragging leaves it.
void buildPreview(SceneMaker& m, GunSelection& weapons) {
  // Made without a parent, so the model stands in the world before the camera and not on the
  // canvas.
  GameObject& model = m.make("WeaponModel");
  model.transform().setPosition(dragCode::kRestPosition);
  model.transform().setRotation(eng::Quat::euler(dragCode::kRestEuler));
  const float s = dragCode::kRestScale;
  model.transform().setLocalScale({s, s, s});
  // Store weapon n is catalogue slot kStoreFirstSlot + n. Only model 0 starts active, matching the
  // name and prices that buildWeaponPage puts on the page.
  for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n) {
    const auto* entry = weapon_catalogue::find(weapon_catalogue::kStoreFirstSlot + n);
    GameObject& gun = m.make("GunModels " + std::to_string(n), &model, n == 0);
    // A slot missing from the catalogue still gets its empty object. That keeps the lists in step:
    // entry n of GunModels is always weapon n.
    if (entry) weapon_models::buildModel(m.engine(), gun, weapon_models::shapeOf(*entry));
    weapons.GunModels.emplace_back(&gun);
  }
  GameObject& cam = m.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
}

// Adds the parts that repeat per weapon, which the widget table does not hold, and fills the three
// lists GunSelection indexes by weapon number. Needs the page and its "Thumbnails" group, and does
// nothing if either is absent.
void buildWeaponPage(SceneMaker& m, GunSelection& weapons) {
  GameObject* page = m.find(kWeaponPage);
  GameObject* thumbs = m.find("Thumbnails");
  if (!page || !thumbs) return;
  for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n) {
    const std::string i = std::to_string(n);
    // A row of marks under the name: the shown weapon's lit, red where it is locked.
    const eng::Vec2 at{60.0f * (static_cast<float>(n) - 4.5f), 0};
    // The row is centred on its parent: 4.5 is half of nine steps, so ten marks run from -270 to
    // 270. With another number of weapons that constant has to change too. Marks 48 wide at steps
    // of 60 leave gaps of 12.
    GameObject& glow = m.make("GunGlows " + i, thumbs, n == 0);
    kit::place(glow, kit::kCentre, at, {48, 8});
    glow.addComponent<eng::Image>().color = {1, 0.8f, 0.15f, 1};
    // Lies exactly over the yellow mark and is made after it, so when both are active the red one
    // covers it.
    GameObject& red = m.make("GunGlowsRed " + i, thumbs, false);
    kit::place(red, kit::kCentre, at, {48, 8});
    red.addComponent<eng::Image>().color = eng::Color::red();
    weapons.GunGlows.emplace_back(&glow);
    weapons.GunGlowsRed.emplace_back(&red);

    // A child of the page, not of the thumbnail row, because it is placed from the page's left
    // edge.
    GameObject& stats = m.make("GunStats " + i, page, n == 0);
    kit::place(stats, kit::kLeft, {300, -60}, {280, 110});
    auto& text = kit::words(stats, "", 24, eng::TextAnchor::MiddleLeft);
    // Without a catalogue entry the text stays blank, but the object is still added to the list.
    // The range is cut to whole metres, so 75.9 would read "75 m".
    if (const auto* w = weapon_catalogue::find(weapon_catalogue::kStoreFirstSlot + n))
      text.text = "Damage " + std::to_string(w->damage) + "\nMagazine " + std::to_string(w->clip) + "\nRange " +
                  std::to_string(static_cast<int>(w->range)) + " m";
    weapons.GunStats.emplace_back(&stats);
  }
  // What the page shows before the first arrow press: weapon 0, always owned.
  const auto& first = weapon_catalogue::kStore[0];
  if (auto* t = m.get<eng::Text>("gunsnametext")) t->text = first.name;
  if (auto* t = m.get<eng::Text>("coinsPrice")) t->text = std::to_string(first.price);
  // Counts from zero watched: a weapon that costs 3 videos starts as "0/3".
  if (auto* t = m.get<eng::Text>("videoPrice")) t->text = "0/" + std::to_string(first.videos);
  if (auto* t = m.get<eng::Text>("NotEnoughCoins")) t->text = "Not enough coins. Win missions to earn more.";
}

// Makes each panel with its tab and glow, then fills the first panel with weapon tiles and the
// third with the video button. The panels are found again by the names given in the loop.
void buildInventory(SceneMaker& m, GameStoreScript& inventory) {
  GameObject* page = m.find(kInventory);
  if (!page) return;
  static constexpr const char* kPanelNames[kPanels] = {"Weapons", "Armour", "Coins", "Boosts", "Offers", "Gifts"};
  static constexpr const char* kPanelTabs[kPanels] = {"WEAPONS", "ARMOUR", "COINS", "BOOSTS", "OFFERS", "GIFTS"};
  for (int p = 0; p < kPanels; ++p) {
    const std::string i = std::to_string(p);
    // Six tabs run from 190 down to -190, centred on the page's middle. The step of 76 leaves 12
    // between tabs 64 high.
    const float tabY = 190 - 76.0f * static_cast<float>(p);
    GameObject& panel = m.make("StorePanels " + i, page, p == 0);
    kit::place(panel, kit::kCentre, {130, -30}, {780, 470});
    panel.addComponent<eng::Image>().color = {0.12f, 0.14f, 0.17f, 0.9f};
    kit::words(panel, kPanelNames[p], 34, eng::TextAnchor::UpperCenter);
    GameObject& glow = m.make("PanelGlows " + i, page, p == 0);
    kit::place(glow, kit::kLeft, {24, tabY}, {8, 64});
    glow.addComponent<eng::Image>().color = {1, 0.8f, 0.15f, 1};
    // The page is both the button's parent and the receiver of its click, and p travels along as
    // the argument. Names follow the pattern "ShowPanel", "ShowPanel (1)", "ShowPanel (2)".
    GameObject& tab = argumentButton(m, p == 0 ? "ShowPanel" : "ShowPanel (" + i + ")", *page, *page, ops::ShowPanel, p);
    kit::place(tab, kit::kLeft, {130, tabY}, {190, 64});
    tab.getComponent<eng::Image>()->color = kit::kButtonColour;
    kit::words(tab, kPanelTabs[p], 24);
    // Panels and glows are added in the order of p, so the number a tab sends is also the index of
    // its panel and its glow.
    inventory.StorePanels.emplace_back(&panel);
    inventory.PanelGlows.emplace_back(&glow);
  }
  // Weapon tiles: each opens its weapon's page in the weapon store.
  if (GameObject* weaponsPanel = m.find("StorePanels 0"))
    for (int n = 0; n < weapon_catalogue::kStoreWeapons; ++n)
    {
      // The tile hangs under the weapons panel, yet its click goes to the inventory page, which
      // holds GameStoreScript. The argument is the store weapon's number, not its catalogue slot.
      GameObject& tile = argumentButton(m, n == 0 ? "showgunsDetails" : "showgunsDetails (" + std::to_string(n) + ")",
                                        *weaponsPanel, *page, ops::showgunsDetails, n);
      // Two rows of five: n % 5 - 2 gives columns -2 to 2, so x runs from -300 to 300. Tile 0 is
      // at (-300, 60), and tile 7 is at (0, -90).
      kit::place(tile, kit::kCentre, {150.0f * static_cast<float>(n % 5 - 2), n < 5 ? 60.0f : -90.0f}, {136, 120});
      tile.getComponent<eng::Image>()->color = kit::kButtonColour;
      const auto* entry = weapon_catalogue::find(weapon_catalogue::kStoreFirstSlot + n);
      kit::words(tile, entry ? entry->name : "WEAPON", 18, eng::TextAnchor::LowerCenter);
      // Its icon over the name: the weapon's model seen from the side.
      GameObject& icon = m.engine().createObject("Icon", &tile);
      kit::place(icon, kit::kCentre, {0, 14}, {112, 84});
      auto& look = icon.addComponent<eng::Image>();
      look.sprite = entry ? weapon_models::iconName(weapon_models::shapeOf(*entry)) : "";
      // An image with no entry behind it is made clear, so the tile shows just its fallback word
      // and no blank rectangle.
      look.color = entry ? eng::Color::white() : eng::Color::clear();
      // The icon covers most of its tile; a tap on it has to reach the tile's button.
      look.raycastTarget = false;
    }
  // The tiles only refer to their icons by name; this single call registers the icons with the
  // engine for all of them.
  weapon_models::registerIcons(m.engine());
  // Free coins: a rewarded video paid by the ad manager.
  GameObject* coinsPanel = m.find("StorePanels 2");
  // Searched in the engine and not in the SceneMaker, because the ad manager is not made by this
  // scene. If it is absent the button is left out, as its click would have no receiver.
  GameObject* ads = m.engine().find(names::AdManager);
  if (coinsPanel && ads) {
    GameObject& video = m.make("ShowKestroRewardedVideo", coinsPanel);
    kit::place(video, kit::kCentre, {0, 0}, {420, 80});
    video.addComponent<eng::Image>().color = kit::kButtonColour;
    kit::words(video, "WATCH A VIDEO FOR COINS", 24);
    video.addComponent<eng::Button>().onClick.push_back({ads, ops::ShowKestroRewardedVideo, {}});
  }
}

}  // namespace

// The order matters. The widget table comes first, then the objects made in code, then the wiring
// that finds both by name, and last the layout, captions and colours.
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
  // Both pages come from the widget table, so this stops the build only if their rows are renamed
  // or removed.
  if (!page || !inventoryObj) return;
  auto& weapons = page->addComponent<GunSelection>();
  // Must come before the weapon wiring, which looks for "WeaponModel".
  buildPreview(m, weapons);
  buildWeaponPage(m, weapons);
  kit::wire(m, weapons, kWeaponWiring, "weapon store");

  auto& inventory = inventoryObj->addComponent<GameStoreScript>();
  inventory.WeaponStorePanel = page;
  buildInventory(m, inventory);

  // Both pop-ups hang under the canvas and not under a page, so they do not depend on which page
  // is shown. They have to exist before the page wiring below.
  settingsPopup(m, "settingspanel", ui);
  settingsPopup(m, "Storesettingpanel", ui, "store");
  kit::wire(m, pages, kPagesWiring, "store pages");
  kit::placeWidgets(m, kLayout);
  kit::captionWidgets(m, kCaptions);
  kit::captionBeside(m, "InGameCurreny", "COINS");
  // The offset lifts the caption 34 above the number, so the heading stands over the price instead
  // of beside it.
  kit::captionBeside(m, "coinsPrice", "PRICE IN COINS", {0, 34});
  kit::captionBeside(m, "videoPrice", "VIDEOS WATCHED", {0, 34});
  // Labels in the table have no Image and are passed over, so in effect this colours the buttons.
  for (const kit::Caption& c : kCaptions)
    if (auto* image = m.get<eng::Image>(c.name)) image->color = kit::kButtonColour;
  // Drawn last on its page, over the statistics made after the table.
  if (GameObject* popup = m.find("NoCoinPopup")) {
    // Besides dimming the page, the image catches taps, so the buttons behind it do not react
    // while the pop-up is open.
    popup->addComponent<eng::Image>().color = {0, 0, 0, 0.8f};
    popup->transform().setAsLastSibling();
  }

  // Dragging across the preview turns it; the overlay shows while the finger is down.
  GameObject& drag = m.make("PreviewDrag", &ui);
  kit::place(drag, kit::kCentre, {0, 40}, {560, 260});
  // Fully transparent but still an image, which gives the drag area something for the finger to
  // hit.
  drag.addComponent<eng::Image>().color = {1, 1, 1, 0};
  auto& turn = drag.addComponent<dragCode>();
  turn.speed = 120;
  // Dragging turns the parent of all the gun models, so the chosen angle carries over when another
  // weapon is shown.
  turn.gun = m.ref("WeaponModel");
  GameObject& overlay = m.make("Panel", &ui, false);
  // The same position and size as the drag area, so the faint highlight shows exactly where
  // dragging works.
  kit::place(overlay, kit::kCentre, {0, 40}, {560, 260});
  overlay.addComponent<eng::Image>().color = {1, 1, 1, 0.08f};
  turn.Panel = &overlay;
}

}  // namespace front_end
