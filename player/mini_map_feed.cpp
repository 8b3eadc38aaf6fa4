/*
 * Redraws the minimap from scratch on each update, as walls and dots in a frame centred on the
 * player with his view direction as the y axis. refresh finds the player and his components,
 * builds the view axes, puts the cached wall footprints through them, and last adds squad targets
 * as ally or enemy dots. The footprints stay in world space, so turning needs only a conversion
 * while the physics query runs on its own slower schedule.
 */
#include "player/mini_map_feed.h"

#include <algorithm>
#include <cmath>

#include "characters/squad/controller_script.h"
#include "characters/squad/target_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/static_geometry.h"
#include "platform/physics/world.h"
#include "player/fps_player.h"

namespace {

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Whether an ally of the player's side has noticed the enemy, or the enemy fights that side.
bool seenBySide(const std::vector<Brisvane::Target>& targets, const Brisvane::Target& enemy,
                const std::vector<int>& side) {
  if (const Brisvane::TargetScript* es = enemy.targetScript.get())
    if (es->engaging && contains(side, es->currentEnemyTarget.teamID)) return true;
  for (const Brisvane::Target& t : targets) {
    if (!contains(side, t.teamID)) continue;
    const Brisvane::TargetScript* ts = t.targetScript.get();
    if (!ts) continue;
    for (const Brisvane::Target& n : ts->listOfCurrentlyNoticedTargets)
      if (n.uniqueIdentifier == enemy.uniqueIdentifier) return true;
  }
  return false;
}

}  // namespace

MiniMapFeed& MiniMapFeed::attachTo(eng::GameObject& widget) {
  if (!widget.getComponent<eng::MiniMapView>()) widget.addComponent<eng::MiniMapView>();
  if (MiniMapFeed* f = widget.getComponent<MiniMapFeed>()) return *f;
  return widget.addComponent<MiniMapFeed>();
}

void MiniMapFeed::awake() { view_ = gameObject().getComponent<eng::MiniMapView>(); }

void MiniMapFeed::update() { refresh(); }

// Rebuilds the footprint cache from scratch. Once kMaxWalls footprints are stored the rest are
// dropped in the order the query returned them, not by distance.
void MiniMapFeed::gatherWalls(eng::Vec3 at, float reach) {
  footprintCount_ = 0;
  inReach_.clear();
  engine().ensureModule<eng::PhysicsWorld>().overlapSphere(at, reach, inReach_, eng::kAllLayers,
                                                           eng::QueryTriggers::Ignore);
  for (const eng::Collider* c : inReach_) {
    if (footprintCount_ >= eng::MiniMapView::kMaxWalls) break;
    if (!c || c->destroyed() || !eng::isStaticGeometry(*c)) continue;
    const eng::Bounds b = c->bounds();
    const eng::Vec3 lo = b.min(), hi = b.max();
    // Floors under his feet and ceilings over his head are not walls.
    if (hi.y < at.y - 0.5f || lo.y > at.y + 1.5f) continue;
    // The footprint is the axis-aligned bounding box, so a wall standing at an angle is drawn as
    // the larger rectangle around it.
    footprints_[static_cast<std::size_t>(footprintCount_++)] = {{lo.x, lo.z}, {hi.x, hi.z}};
  }
}

void MiniMapFeed::refresh() {
  eng::MiniMapView* view = view_.get();
  if (!view || !view->isActiveAndEnabled()) return;
  // Cleared before the early returns below, so a lost player leaves an empty map instead of stale
  // marks.
  view->dotCount = 0;
  view->wallCount = 0;
  eng::Engine& e = engine();
  const double now = e.time().time;
  if (!player && now - playerLookTime_ > 1) {  // a tag lookup at most once a second
    playerLookTime_ = now;
    player = eng::ObjectRef(e.findWithTag("Player"));
  }
  eng::GameObject* me = player.get();
  if (!me) return;
  if (componentsOf_.get() != me) {  // a weak handle: a new player in a recycled block is new
    componentsOf_ = eng::ObjectRef(me);
    fps_ = me->getComponent<FPSPlayer>();
    mine_ = me->getComponent<Brisvane::TargetScript>();
  }
  const eng::GameObject* look = me;
  if (const FPSPlayer* fps = fps_.get())
    if (const eng::GameObject* cam = fps->mainCamTransform.get()) look = cam;
  const eng::Vec3 p = me->transform().position();
  eng::Vec3 f = look->transform().forward();
  f.y = 0;
  // Looking straight up or down leaves no flat direction to normalise, so the body's forward is
  // used, and world z if that is vertical too.
  if (f.magnitude() < 1e-4f) f = me->transform().forward(), f.y = 0;
  if (f.magnitude() < 1e-4f) f = {0, 0, 1};
  f = f.normalized();
  const eng::Vec2 fwd{f.x, f.z}, right{f.z, -f.x};
  // Turns a world point into metres right and ahead of him. Facing +x gives fwd (1, 0) and right
  // (0, -1), so a point 5 m along +x becomes (0, 5).
  auto local = [&](float x, float z) {
    const float dx = x - p.x, dz = z - p.z;
    return eng::Vec2{dx * right.x + dz * right.y, dx * fwd.x + dz * fwd.y};
  };

  const float reach = view->range * 1.42f;  // the square's corners
  // wallsTime_ starts far in the past, so the first pass gathers at once.
  if (now - wallsTime_ > wallRefreshSeconds || (p - wallsAt_).magnitude() > wallRefreshDistance) {
    wallsTime_ = now;
    wallsAt_ = p;
    gatherWalls(p, reach);
  }
  for (int i = 0; i < footprintCount_; ++i) {
    const Footprint& w = footprints_[static_cast<std::size_t>(i)];
    const eng::Vec2 corners[4] = {local(w.min.x, w.min.y), local(w.max.x, w.min.y), local(w.max.x, w.max.y),
                                  local(w.min.x, w.max.y)};
    view->addWall(corners);
  }

  const Brisvane::ControllerScript* squad = Brisvane::ControllerScript::Current();
  const Brisvane::TargetScript* mine = mine_.get();
  // The walls are already in the view here; without a squad registry or a target script only the
  // dots are missing.
  if (!squad || !mine) return;
  const std::vector<int>& side = mine->alliedTeamsIDs;
  const std::vector<Brisvane::Target>& targets = squad->GetCurrentTargets();
  for (const Brisvane::Target& t : targets) {
    const eng::GameObject* o = t.transform.get();
    if (!o || o == me || t.targetScript.get() == mine) continue;
    const eng::Vec3 at = o->transform().position();
    const eng::Vec2 l = local(at.x, at.z);
    if (std::abs(l.x) > view->range || std::abs(l.y) > view->range) continue;
    // The player's own team is tested as well as the allied list. Enemies outside what his side
    // has noticed get no dot.
    if (contains(side, t.teamID) || t.teamID == mine->myTeamID)
      view->addDot(l, eng::MapDotKind::Ally);
    else if (contains(mine->enemyTeamsIDs, t.teamID) && seenBySide(targets, t, side))
      view->addDot(l, eng::MapDotKind::Enemy);
  }
}
