#pragma once
// Feeds the HUD's minimap (eng::MiniMapView on the same object) each frame from indexes, not a
// scene scan: allies and the enemies the player's side has noticed from the squad registry, and
// the static level geometry near the player from the physics broadphase (refreshed when he has
// moved or every half second, kept in world space and turned into his frame each frame).
#include <array>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/hud_marks.h"

namespace eng {
class Collider;
}
namespace Brisvane {
class TargetScript;
}
class FPSPlayer;

class MiniMapFeed : public eng::Behaviour<MiniMapFeed> {
 public:
  // Puts the view and its feed on a HUD widget (the scenes' "MiniMap").
  static MiniMapFeed& attachTo(eng::GameObject& widget);

  eng::ObjectRef player;  // the object tagged "Player" when unset
  float wallRefreshSeconds = 0.5f;
  float wallRefreshDistance = 2;  // metres moved

  void awake() override;
  void update() override;
  // Fills the view now (tests call it after placing things).
  void refresh();

 private:
  struct Footprint {
    eng::Vec2 min, max;  // world x and z
  };
  void gatherWalls(eng::Vec3 at, float reach);
  eng::Ref<eng::MiniMapView> view_;
  std::vector<eng::Collider*> inReach_;  // reused by the broadphase query
  std::array<Footprint, eng::MiniMapView::kMaxWalls> footprints_{};
  int footprintCount_ = 0;
  eng::Vec3 wallsAt_;
  double wallsTime_ = -1e9;
  double playerLookTime_ = -1e9;
  // The player's components the feed reads, looked up once per player, not every frame.
  eng::ObjectRef componentsOf_;
  eng::Ref<FPSPlayer> fps_;
  eng::Ref<Brisvane::TargetScript> mine_;
};
