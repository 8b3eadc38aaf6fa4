#pragma once
// What the rest of the game tells the scene's controller. The mission controller (mission scene)
// and the match controller (arena) both sit on the object named "GameController" and implement
// this interface, so the player, weapons and soldiers, which sit below the controllers, report to
// whichever one runs without including it. Every event does nothing unless the controller
// implements it: a match has no low-ammunition hint, a mission no respawn.
namespace eng {
class Engine;
}

class SceneController {
 public:
  virtual ~SceneController() = default;

  // Story missions.
  virtual void ShowLowAmmo() {}          // a reload in a mission: the low-ammunition hint
  virtual void ShowEnemykillEffect() {}  // an enemy soldier died: a kill notice
  virtual void Show500Coins() {}         // ... and its coins
  virtual void Changeweapon() {}         // ... and, in the assault family, a random weapon
  virtual void ShowCompanionisdead() {}  // the companion died
  virtual void PlayWhatIsThat() {}       // the player looks at an unknown soldier
  virtual void PlayheadShotSound() {}    // a head hit on a soldier: the head-shot notice
  virtual void levelFail() {}            // the player died
  virtual int totalLevelEnemies() const { return 0; }  // the kills the running mission needs

  // Team deathmatch.
  virtual void respawnPlayer() {}  // the player died: score, protect, bring back
  // The player is inside a match's protection window (TDM_Controller.dontDamage): the soldiers'
  // bullets leave him alone.
  virtual bool playerDamageBlocked() const { return false; }
  // The scene holds the player's controls back (a mission briefing): soldiers do not open fire.
  virtual bool soldiersHoldFire() const { return false; }
};

// The controller on the active object named "GameController", or null (no controller in this scene).
SceneController* sceneController(eng::Engine& engine);
