#pragma once
// Runs one story mission in the mission scene: reads "Level", switches on that mission's level
// content, keeps the HUD and the mission timer going, shows the short notices other parts
// report, pays coins and plays the success or failure sequence that ends on a result screen.
// Lives on the scene object "GameController"; others find it through that name.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "core/countdown.h"
#include "core/scene_controller.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class PlayerWeapons;
class WeaponBehavior;
class FPSPlayer;
class cutSceneCameraHandler;

class GameController : public eng::Behaviour<GameController>, public SceneController {
 public:
  // Seconds on the mission clock at start (33 : 20).
  static constexpr float kMissionSeconds = 2000.0f;
  // How long the victory or defeat banner shows before the result screen.
  static constexpr float kBannerSeconds = 3.5f;
  static constexpr int kKillCoins = 500;
  static constexpr int kMissionCoins = 300;

  std::vector<eng::ObjectRef> Killeffects;  // the first four are used
  std::vector<eng::ObjectRef> Levels;       // one per mission, all inactive in the scene
  std::vector<eng::ObjectRef> Spawnpoints;  // one per mission
  eng::ObjectRef Eaglesound;
  eng::ObjectRef BlankSscreen;
  eng::ObjectRef InstanceObjects;
  eng::ObjectRef Coins500;
  eng::ObjectRef LowAmmo;
  eng::ObjectRef CompanionDeatheffect;
  eng::ClipRef WhatisThat;
  eng::ObjectRef DefeatEffect;
  eng::ObjectRef ControllerPanel;
  eng::ObjectRef fpsWeapon;
  eng::ObjectRef VictoryEffect;
  eng::ObjectRef CompanionAi;
  eng::ObjectRef HeadshotImage;
  eng::ObjectRef CrosshairCanvs;
  eng::ObjectRef FpsPlyer;
  eng::Ref<eng::Text> time;  // the timer display
  eng::ObjectRef SuccessScreen;
  eng::ObjectRef LevelFail;
  eng::ObjectRef PauseScreen;
  eng::ObjectRef MiniMap;
  eng::ObjectRef CurrentWeapon;  // must be set in the scene for the per-frame weapon step to run
  eng::Ref<eng::Text> AmmoTexting;
  eng::Ref<eng::Text> Coins;
  eng::Ref<eng::Text> Currentmission;
  eng::Ref<eng::Text> FailedKills;
  eng::Ref<eng::Text> FailedHead;
  eng::Ref<eng::Text> FailedCoins;
  eng::Ref<eng::Text> Victrykills;
  eng::Ref<eng::Text> VictoryHead;
  eng::Ref<eng::Text> VictoryCoins;
  eng::Ref<eng::Text> DeadEnemiesCount;
  eng::Ref<eng::Text> TotalEnemies;
  eng::Ref<eng::Image> HEALTHbAR;
  int PlayerHealth = 0;
  int TotalLevelEnemies = 0;
  int min = 0;
  int sec = 0;
  float timer = 0;
  std::string minsString;
  std::string secString;
  bool isFinishedLevel = false;

  static void describe(eng::ClassBuilder<GameController>& c);

  void awake() override;
  void start() override;
  void update() override;

  // Notices reported by other parts.
  void ShowEnemykillEffect() override;
  void HidekillEffects();
  void Show500Coins() override;
  int totalLevelEnemies() const override { return TotalLevelEnemies; }
  void Hide500Coin();
  void Changeweapon() override;
  void ShowCompanionisdead() override;
  void Hideeffect();
  void PlayheadShotSound() override;
  void headShotTextEnablefasle();
  void ShowLowAmmo() override;
  void HideLowAmmo();
  void PlayWhatIsThat() override;
  // While the briefing holds the player's controls back, the soldiers hold their fire.
  bool soldiersHoldFire() const override;

  // Outcomes.
  void levelFail() override;
  void ShowDiffusedBomb();

  // Weapons.
  void SelectDefaultWeapon();
  void GivePistol();
  void GiveKnife();
  void ShowrandomWeapon();

  // Start-up.
  void playGoodLuckSound();
  void PlayEagleSound();
  eng::Routine ShowWeapon();

  // Buttons.
  void PauseGame();
  // Sent to the background mid-fight: the pause screen shows and waits for the player.
  void onApplicationPause(bool paused) override;
  void ResumeGame();
  void replay();
  void moveToNextLevel();
  void moveToHome();
  void ShowStore();

  // Analytics progression events.
  void LogLevelStart();
  void LogLevelCompleteSuccessful();
  void LogLevelCompleteFailed();

  // The damage every weapon does in mission `level`; `current` is kept above index 20.
  static int damageForLevel(int level, int current);

 private:
  void startSuccess();
  void startFailure();
  eng::Routine successSequence();
  eng::Routine failureSequence();
  void finishPlay(const eng::ObjectRef& banner);
  void showResult(const eng::ObjectRef& screen);
  void timerStep();
  void weaponStep();
  void refreshHud();
  std::string progressionName() const;
  eng::GameObject* currentLevel() const;
  PlayerWeapons* weapons();
  static void requestAd();
  static void show(const eng::ObjectRef& o, bool on);
  static void setNumber(const eng::Ref<eng::Text>& label, int value);

  int level_ = 0;  // "Level" as read at start; the scene is reloaded whenever it changes
  bool levelValid_ = false;
  // A result screen is up: the pause button is gone and the game stays stopped until one of
  // the screen's exits.
  bool resultShown_ = false;
  eng::ObjectRef pauseButton_;
  eng::Ref<cutSceneCameraHandler> briefing_;
  Countdown clock_;  // `timer` in full precision
  eng::Ref<PlayerWeapons> weapons_;
  eng::Ref<FPSPlayer> player_;
  eng::Ref<eng::AudioSource> voice_;  // the good-luck line and the voice hint
  eng::Ref<WeaponBehavior> weapon_;   // weaponOrder[firstWeapon], cached while the slot holds
  int weaponSlot_ = -1;
  // Last values written to the HUD, so that labels are rewritten only on change.
  int shownTotal_ = -1, shownKills_ = -1, shownCoins_ = -1, shownAmmo_ = -1;
};
