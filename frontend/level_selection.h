#pragma once
// The level list (scene "LevelSelection"): one of three mission families of 20 missions, each
// mission marked locked, unlocked or current from the family's stored progress. Choosing a
// mission stores it in "Level" and starts it: a story mission in the mission scene, a
// team-deathmatch mission through the match lobby.
#include <vector>

#include "frontend/screen_kit.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class LevelSelectionScript : public eng::Behaviour<LevelSelectionScript> {
 public:
  // View indices of the three families.
  static constexpr int kBattleRoyaleView = 0;
  static constexpr int kTdmView = 1;
  static constexpr int kAssaultView = 2;
  static constexpr int kViews = 3;
  // The children of a mission button.
  static constexpr int kCurrentMarker = 0;
  static constexpr int kUnlockedLook = 1;
  static constexpr int kLockedLook = 2;

  eng::ObjectRef SETTINGSPANEL;
  std::vector<eng::ObjectRef> MapsGlow;     // by view index
  std::vector<eng::ObjectRef> Episode1view;  // by view index; each holds "Mission0" ... "Mission19"
  eng::Ref<eng::Text> InGameCurreny;
  eng::ObjectRef Loading;

  static void describe(eng::ClassBuilder<LevelSelectionScript>& c);

  void start() override;
  void update() override;

  void ShowBattleRoyaleMission();
  void ShowTdmMission();
  void ShowAssaultMissions();
  void Episode1();
  void SelectedLevel(int LevelNo);
  void PlayDeathmatch();
  void Gotogameplay();
  void Store();
  void BacktoMenu();
  void SHOWSETTINGSPOPUP();

 private:
  void chooseFamily(int assault, int battleRoyale, int tdm);
  void showView(int view);
  void rebuild(const char* progressKey, bool battleRoyale);
  screen::CoinCounter coins_;
};
