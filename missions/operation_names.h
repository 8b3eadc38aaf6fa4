#pragma once
// Operation names of the mission controllers and cutscenes.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* DeactivateSelf = "DeactivateSelf";  // DeactiveGameObject, particleScript
inline constexpr const char* DestroyParticles = "DestroyParticles";  // IncreseHealth
inline constexpr const char* DestroySelf = "DestroySelf";  // DestroyGameObj, destroyDeathParticles
inline constexpr const char* DisbaleEnable = "DisbaleEnable";  // lightnigObj
inline constexpr const char* EnableDisable = "EnableDisable";  // lightnigObj
inline constexpr const char* headShotTextEnablefasle = "headShotTextEnablefasle";  // GameController
inline constexpr const char* Hide500Coin = "Hide500Coin";  // GameController
inline constexpr const char* Hideeffect = "Hideeffect";  // GameController
inline constexpr const char* HidekillEffects = "HidekillEffects";  // GameController
inline constexpr const char* HideLowAmmo = "HideLowAmmo";  // GameController
inline constexpr const char* InstaniateRocket = "InstaniateRocket";  // FireProjectile
inline constexpr const char* jumpAndmove = "jumpAndmove";  // CutSceneScript
inline constexpr const char* LoadEnv1 = "LoadEnv1";  // dummyscript
inline constexpr const char* LoadEnv2 = "LoadEnv2";  // dummyscript
inline constexpr const char* MoveBack = "MoveBack";  // HeliCopterMove, MoveForCutScene, TriAngularMove
inline constexpr const char* MoveNext = "MoveNext";  // TriAngularMove
inline constexpr const char* OnComplete = "OnComplete";  // CutSceneScript
inline constexpr const char* onComplete = "onComplete";  // RovelEffect
inline constexpr const char* onOff = "onOff";  // cutSceneCameraHandler
inline constexpr const char* PlayEagleSound = "PlayEagleSound";  // GameController
inline constexpr const char* playGoodLuckSound = "playGoodLuckSound";  // GameController
inline constexpr const char* PlayVoiceOver = "PlayVoiceOver";  // DeathAudioHandler
inline constexpr const char* SelectDefaultWeapon = "SelectDefaultWeapon";  // GameController, TDM_Controller
inline constexpr const char* SetFalse = "SetFalse";  // CustomHighLighteffect
inline constexpr const char* SetTrue = "SetTrue";  // CustomHighLighteffect
inline constexpr const char* ShowEnemyGroup = "ShowEnemyGroup";  // dummyscript
inline constexpr const char* ShowGameplay = "ShowGameplay";  // CutSceneScript, flangandbombcutsceneScript
inline constexpr const char* ShowIdleAndNext = "ShowIdleAndNext";  // CutSceneScript
inline constexpr const char* ShowWeapon = "ShowWeapon";  // GameController, TDM_Controller
inline constexpr const char* skipButton = "skipButton";  // cutSceneCameraHandler
inline constexpr const char* SpawnAgain = "SpawnAgain";  // FireProjectile
inline constexpr const char* Start = "Start";  // HeliCopterMove, MoveForCutScene, TriAngularMove, RovelEffect
inline constexpr const char* GiveKnife = "GiveKnife";  // GameController, TDM_Controller
inline constexpr const char* GivePistol = "GivePistol";  // GameController, TDM_Controller
inline constexpr const char* PauseGame = "PauseGame";  // GameController, TDM_Controller
inline constexpr const char* ResumeGame = "ResumeGame";  // GameController, TDM_Controller
inline constexpr const char* moveToHome = "moveToHome";  // GameController, TDM_Controller
inline constexpr const char* moveToNextLevel = "moveToNextLevel";  // GameController
inline constexpr const char* replay = "replay";  // GameController

}  // namespace ops
