#pragma once
// Operation names of the front-end screens.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* BuyWithCoins = "BuyWithCoins";  // GunSelection
inline constexpr const char* ClosePopUp = "ClosePopUp";  // settingspopupscript
inline constexpr const char* GoTOGameplay = "GoTOGameplay";  // GunSelection
inline constexpr const char* MainMenu = "MainMenu";  // splashscreen, CharacterSelect, ModeSelection
inline constexpr const char* RateUs = "RateUs";  // RateUsScript
inline constexpr const char* SelectedLevel = "SelectedLevel";  // LevelSelectionScript
inline constexpr const char* SendEmail = "SendEmail";  // RateUsScript
inline constexpr const char* showgunsDetails = "showgunsDetails";  // GameStoreScript
inline constexpr const char* ShowPanel = "ShowPanel";  // GameStoreScript
inline constexpr const char* ShowStars = "ShowStars";  // RateUsScript
inline constexpr const char* WhichBtnClicked = "WhichBtnClicked";  // swipe

}  // namespace ops
