#pragma once
// The team-deathmatch match controller on "GameController" in the arena: the intro, the
// two-minute clock, the team scores, the player's respawns with their protection window, and
// the end sequence with its banner, result panel and pay.
#include <string>
#include <vector>

#include "core/countdown.h"
#include "core/scene_controller.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class FPSPlayer;
class PlayerWeapons;

class TDM_Controller : public eng::Behaviour<TDM_Controller>, public SceneController {
 public:
  static constexpr float kMatchSeconds = 120;
  static constexpr float kHealthBarFull = 50;  // hit points that fill the bar
  static constexpr float kRespawnHitPoints = 50;
  static constexpr float kDownHitPoints = 15;  // the player's line for a match death
  static constexpr float kDeadSeconds = 3.5f;
  static constexpr float kProtectSeconds = 4;
  static constexpr float kIntroProtectSeconds = 2;
  static constexpr float kBannerSeconds = 3.5f;
  static constexpr float kKillcamDrop = 1.8f;
  static constexpr int kVictoryBonus = 300;
  static constexpr int kResultPay = 1000;
  static constexpr int kDrawPay = 600;

  enum class Outcome { None, Victory, Defeat, Draw };

  std::vector<eng::ObjectRef> Levels;       // element 0: the arena content
  std::vector<eng::ObjectRef> Spawnpoints;  // element 0: the player's start and return point
  eng::ObjectRef Healthbar;
  eng::ObjectRef PauseScreen;
  eng::ObjectRef SuccessPanel;
  eng::ObjectRef Failpanel;
  eng::ObjectRef Drawpanel;
  eng::ObjectRef InvincibleObj;
  eng::ObjectRef MiniMap;
  eng::ObjectRef InstanceObjects;
  eng::ObjectRef ControllerPanel;
  eng::ObjectRef fpsWeapon;
  eng::ObjectRef VictoryEffect;
  eng::ObjectRef DefeatEffect;
  eng::ObjectRef DrawEffect;
  eng::ObjectRef CrosshairCanvs;
  eng::ObjectRef BlankSscreen;
  eng::ObjectRef FpsPlyer;
  eng::ObjectRef time;  // carries the countdown label
  eng::ObjectRef killcam;
  eng::ObjectRef weaponcam;
  eng::ObjectRef ActiveGun;  // carries the CustomHighLighteffect blink
  eng::Ref<eng::Image> HEALTHbAR;
  eng::Ref<eng::Text> PlayerKills;
  eng::Ref<eng::Text> EnemyKills;
  int PlayerHealth = 0;
  float timer = 0;
  int min = 0;
  int sec = 0;
  std::string minsString;
  std::string secString;
  bool isFinishedLevel = false;
  bool dontDamage = false;  // from a player death until the protection window ends

  static void describe(eng::ClassBuilder<TDM_Controller>& c);

  void start() override;
  void update() override;

  eng::Routine ShowWeapon();
  void Timer();
  eng::Routine ShowScreen();
  void ShowEndEffect();
  void respawnPlayer() override;
  bool playerDamageBlocked() const override { return dontDamage; }
  void ShowPlayer();
  void Hideinvicible();
  void SelectDefaultWeapon();
  void PauseGame();
  // Sent to the background mid-fight: the pause screen shows and waits for the player.
  void onApplicationPause(bool paused) override;
  void ResumeGame();
  void moveToHome();
  void goToNextMatch();
  void ShowStore();
  void GiveKnife();
  void GivePistol();

  // What the match state reads: the player is down between a death and the return.
  bool playerDown() const { return down_; }
  // The outcome decided at time-up (None before).
  Outcome outcome() const { return outcome_; }

 private:
  PlayerWeapons* weapons();
  void setBlink(bool on);
  void placeAtSpawn();
  void requestAd();

  Countdown clock_;
  eng::Ref<FPSPlayer> player_;
  eng::Ref<PlayerWeapons> weapons_;
  eng::Ref<eng::Text> timeLabel_;
  bool down_ = false;           // a death is being scored: later hits add nothing
  bool returnPending_ = false;  // ShowPlayer is on its way
  bool resultShown_ = false;
  Outcome outcome_ = Outcome::None;
  // When the current protection window ends (a death sets it 7.5 s on, the return 4 s on). A
  // Hideinvicible left over from an older window (the intro's, an earlier return's) fires
  // before it and leaves the protection in place.
  double protectEnds_ = 0;
  int shownPlayer_ = -1, shownEnemy_ = -1;
};
