#pragma once
// The counters of the mission or match being played and the sound-toggle flag. One plain object
// for the whole process, created on first use; never saved, untouched by scene loads.
class GameManager {
 public:
  // The one instance, created with every field zero on the first call.
  static GameManager& Instance();

  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  int KilledEnemiesCount = 0;  // enemy soldiers dead in the current story mission
  int HeadShotCount = 0;       // head hits in the current mission or match
  int BombDiffuseCount = 0;    // objectives completed in the current story mission
  int PlayerKillCount = 0;     // team-deathmatch score of the player's team
  int EnemyKillCount = 0;      // team-deathmatch score of the enemy team
  bool IsSoundPlaying = false; // last choice made with a sound toggle in this run

 private:
  GameManager() = default;
};
