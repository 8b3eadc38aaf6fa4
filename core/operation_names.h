#pragma once
// Operation names shared by folders that do not include each other (screens and match controllers).
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* Gotogameplay = "Gotogameplay";  // TDMCutScene, TDM_EnvSelection, LevelSelectionScript
inline constexpr const char* SoundOFFF = "SoundOFFF";  // PauseSoundOnOff, CharacterSelect
inline constexpr const char* SoundOnn = "SoundOnn";  // PauseSoundOnOff, CharacterSelect
inline constexpr const char* ShowStore = "ShowStore";  // GameController, TDM_Controller, mainmenuscreen

}  // namespace ops
