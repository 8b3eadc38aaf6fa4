#pragma once
// Operation names of the team-deathmatch match and lobby.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* Hideinvicible = "Hideinvicible";  // TDM_Controller
inline constexpr const char* ShowCounter = "ShowCounter";  // TDM_EnvSelection
inline constexpr const char* ShowMatchmaking = "ShowMatchmaking";  // TDM_EnvSelection
inline constexpr const char* ShowPlayer = "ShowPlayer";  // TDM_Controller
inline constexpr const char* ShowtaptoStart = "ShowtaptoStart";  // TDMCutScene
inline constexpr const char* goToNextMatch = "goToNextMatch";  // TDM_Controller
inline constexpr const char* BackToModes = "BackToModes";  // TDM_EnvSelection

}  // namespace ops
