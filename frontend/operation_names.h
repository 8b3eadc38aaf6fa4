#pragma once
// Operation names of the front-end screens.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* BuyWithCoins = "BuyWithCoins";  // GunSelection
inline constexpr const char* ClosePopUp = "ClosePopUp";  // settingspopupscript
inline constexpr const char* SetMouseSensitivity = "SetMouseSensitivity";  // settingspopupscript
inline constexpr const char* SetTouchSensitivity = "SetTouchSensitivity";  // settingspopupscript
inline constexpr const char* GoTOGameplay = "GoTOGameplay";  // GunSelection
inline constexpr const char* MainMenu = "MainMenu";  // splashscreen, CharacterSelect, ModeSelection
inline constexpr const char* RateUs = "RateUs";  // RateUsScript
inline constexpr const char* SelectedLevel = "SelectedLevel";  // LevelSelectionScript
inline constexpr const char* SendEmail = "SendEmail";  // RateUsScript
inline constexpr const char* showgunsDetails = "showgunsDetails";  // GameStoreScript
inline constexpr const char* ShowPanel = "ShowPanel";  // GameStoreScript
inline constexpr const char* ShowStars = "ShowStars";  // RateUsScript
inline constexpr const char* WhichBtnClicked = "WhichBtnClicked";  // swipe
inline constexpr const char* BackTOMainMenu = "BackTOMainMenu";  // GunSelection
inline constexpr const char* BacktoMenu = "BacktoMenu";  // LevelSelectionScript
inline constexpr const char* ExitCashPopup = "ExitCashPopup";  // GunSelection
inline constexpr const char* GoTomainMenu = "GoTomainMenu";  // GameStoreScript
inline constexpr const char* GunSelcetion = "GunSelcetion";  // ModeSelection
inline constexpr const char* GunSelection = "GunSelection";  // mainmenuscreen
inline constexpr const char* GunStore = "GunStore";  // mainmenuscreen
inline constexpr const char* OnExit = "OnExit";  // mainmenuscreen
inline constexpr const char* OurMoregames = "OurMoregames";  // mainmenuscreen
inline constexpr const char* PlayDeathmatch = "PlayDeathmatch";  // mainmenuscreen, LevelSelectionScript
inline constexpr const char* PlayGame = "PlayGame";  // mainmenuscreen
inline constexpr const char* PreviousWeapon = "PreviousWeapon";  // GunSelection
inline constexpr const char* QuitGame = "QuitGame";  // mainmenuscreen
inline constexpr const char* RateOurGames = "RateOurGames";  // mainmenuscreen
inline constexpr const char* SHOWSETTINGSPOPUP = "SHOWSETTINGSPOPUP";  // LevelSelectionScript
inline constexpr const char* SelectChar1 = "SelectChar1";  // CharacterSelect
inline constexpr const char* SelectChar2 = "SelectChar2";  // CharacterSelect
inline constexpr const char* ShowAssaultMissions = "ShowAssaultMissions";  // LevelSelectionScript
inline constexpr const char* ShowBattleRoyaleMission = "ShowBattleRoyaleMission";  // LevelSelectionScript
inline constexpr const char* ShowCoinStore = "ShowCoinStore";  // GunSelection
inline constexpr const char* ShowGifts = "ShowGifts";  // mainmenuscreen
inline constexpr const char* ShowInventorySrore = "ShowInventorySrore";  // StoreMainScript
inline constexpr const char* ShowPrivacypolicy = "ShowPrivacypolicy";  // CharacterSelect
inline constexpr const char* ShowRewardedVideo = "ShowRewardedVideo";  // GunSelection
inline constexpr const char* ShowStoreSettingspanel = "ShowStoreSettingspanel";  // StoreMainScript
inline constexpr const char* ShowTdmMission = "ShowTdmMission";  // LevelSelectionScript
inline constexpr const char* ShowTeamMembers = "ShowTeamMembers";  // mainmenuscreen
inline constexpr const char* ShowWeaponStore = "ShowWeaponStore";  // StoreMainScript
inline constexpr const char* Store = "Store";  // LevelSelectionScript
inline constexpr const char* WatchVideoAd = "WatchVideoAd";  // mainmenuscreen
inline constexpr const char* exitNo = "exitNo";  // mainmenuscreen
inline constexpr const char* exitYes = "exitYes";  // mainmenuscreen
inline constexpr const char* nextWeapon = "nextWeapon";  // GunSelection
inline constexpr const char* shoesettingpanel = "shoesettingpanel";  // StoreMainScript
inline constexpr const char* showsettingpopup = "showsettingpopup";  // mainmenuscreen
inline constexpr const char* skyboxx = "skyboxx";  // skyboxController

}  // namespace ops
