#pragma once
// Navigation: a navigation mesh built from level triangles (Recast), path queries on it
// (Detour), off-mesh links placed in the level, and agents that walk their paths each frame.
//
//   auto& nav = engine.ensureModule<eng::NavMeshSystem>();
//   nav.buildFromScene();                        // or a NavMeshBakeSettings in the scene
//   auto& agent = soldier.addComponent<eng::NavMeshAgent>();
//   agent.setDestination({12, 0, 4});            // path computed in this frame's Movement phase
//
// Agents move in ModulePhase::Movement on the scaled frame time, after the per-frame hooks,
// routines and delayed calls; so a destination set in update() is planned and walked in the
// same frame, and late updates see the new positions. Everything is deterministic: the same
// scene and the same calls give the same positions.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {

class NavMeshSystem;

// How the mesh is voxelised. Lengths in metres, the slope in degrees.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;    // walls and edges are kept this far (up to a cell more) away
  float agentHeight = 2.0f;    // lower clearances are not walkable
  float agentClimb = 0.4f;     // highest step walked up or down
  float agentMaxSlope = 45.0f;
  float cellSize = 0.25f;      // finer follows walls more closely but builds slower
  float cellHeight = 0.1f;
  float minRegionArea = 2.0f;  // square metres: smaller walkable islands are dropped
  float maxEdgeLength = 12.0f;
  float maxEdgeError = 1.3f;          // in cells: how far outlines may stray from the voxels
  float detailSampleDistance = 6.0f;  // in cells: height sampling of the surface
  float detailSampleMaxError = 1.0f;  // in cell heights
  uint32_t layerMask = 0xFFFFFFFFu;   // buildFromScene: layers whose colliders feed the mesh
  int tileSize = 256;    // most cells per tile side: larger levels are cut into even tiles
  int buildThreads = 0;  // tiles built side by side; 0: as many as the machine has (up to 8)
};

// Area indices: 0 walkable ground, 1 not walkable (links on it are never taken), 2 jump.
// Links may use any area 0..15; masks are bit sets of areas.
namespace NavArea {
inline constexpr int Walkable = 0;
inline constexpr int NotWalkable = 1;
inline constexpr int Jump = 2;
inline constexpr int Count = 16;
inline constexpr int AllAreas = -1;
}  // namespace NavArea

enum class NavMeshPathStatus {
  Complete,  // ends at the destination
  Partial,   // the destination cannot be reached: ends at the closest reachable point
  Invalid,   // no path
};

struct NavMeshPath {
  std::vector<Vec3> corners;  // start, turning points, end
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;
  void clear() {
    corners.clear();
    status = NavMeshPathStatus::Invalid;
  }
};

struct NavMeshHit {
  Vec3 position;
  Vec3 normal;
  float distance = std::numeric_limits<float>::infinity();
  int mask = 0;  // area bit of the polygon found
  bool hit = false;
};

struct NavMeshTriangulation {
  std::vector<Vec3> vertices;  // shared between the triangles of neighbouring polygons
  std::vector<int> indices;    // three per triangle
  std::vector<int> areas;      // one per triangle
};

struct OffMeshLinkData {
  bool valid = false;
  Vec3 startPos;  // where the agent leaves the mesh, in the direction of travel
  Vec3 endPos;
  GameObject* owner = nullptr;  // the OffMeshLink's object; null when it is gone
  bool activated = false;
};

// A link between two points of the mesh that are not walkably connected (a gap, a ledge, a
// window). Read when the mesh is built; `activated`, the enabled flag and the object's active
// flag are followed every frame afterwards. Moving the ends needs a rebuild.
class OffMeshLink : public Behaviour<OffMeshLink> {
 public:
  ObjectRef startTransform;  // when set, its position is the start
  ObjectRef endTransform;
  Vec3 start;  // used without a start transform: a point in this object's space
  Vec3 end;
  bool biDirectional = true;
  float costOverride = -1;  // below 0: the length times the area's cost
  int area = NavArea::Walkable;
  bool activated = true;

  Vec3 startPos() const;
  Vec3 endPos() const;
};

// Put in a scene to have the navigation mesh built from its level geometry when it loads
// (NavMeshSystem::buildFromScene with these settings). A scene without one gets no mesh.
class NavMeshBakeSettings : public Behaviour<NavMeshBakeSettings> {
 public:
  NavMeshBuildSettings settings;

  static void describe(ClassBuilder<NavMeshBakeSettings>& c) { c.order(-1000); }
  // The module builds in sceneLoaded(); when it did not exist yet, or nothing was built for
  // this scene, the marker builds as it wakes, before any agent of the scene joins.
  void awake() override;
};

namespace detail {
// An agent's place in the navigation module; never copied with the component.
struct NavAgentSlot {
  NavMeshSystem* system = nullptr;
  int index = -1;
  NavAgentSlot() = default;
  NavAgentSlot(const NavAgentSlot&) {}
  NavAgentSlot& operator=(const NavAgentSlot&) { return *this; }
};
}  // namespace detail

// A character that walks the navigation mesh.
// - Joins the module when enabled and active, at the nearest mesh point to its transform less
//   baseOffset (within two radii or 1 m across, and a height up or down). With no mesh there it
//   is off the mesh: it neither plans nor moves. It leaves the module, path and all, when
//   disabled or deactivated; enabling it again starts afresh from its transform.
// - Walks the corners of its path, speeding up and braking at `acceleration`, and stops on the
//   path's end (remainingDistance exactly 0) or once within stoppingDistance of it.
// - A transform moved by hand is followed: a small step keeps the path, a larger one plans
//   the destination again from the nearest mesh point.
// - On an off-mesh link it crosses in a straight line at `speed` when autoTraverseOffMeshLink;
//   otherwise it stands at the link's start (isOnOffMeshLink) until completeOffMeshLink().
class NavMeshAgent : public Behaviour<NavMeshAgent> {
 public:
  float speed = 3.5f;          // metres per second
  float angularSpeed = 120;    // degrees per second, turning towards the direction of travel
  float acceleration = 8;      // metres per second squared, speeding up and braking
  float stoppingDistance = 0;  // stops this far before the end of the path
  bool autoBraking = true;     // slow down for the end of the path instead of stopping dead
  float radius = 0.5f;
  float height = 2;
  float baseOffset = 0;        // the transform sits this far above the agent's foot point
  bool updatePosition = true;  // write the position to the transform
  bool updateRotation = true;
  bool autoTraverseOffMeshLink = true;  // false: wait on a link until completeOffMeshLink()
  bool isStopped = false;      // brakes and holds, keeping the path
  bool avoidance = true;       // pushed apart from overlapping agents
  int avoidancePriority = 50;  // a lower number is not pushed by a higher one
  int areaMask = NavArea::AllAreas;

  static void describe(ClassBuilder<NavMeshAgent>& c);
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Plans a path there in this frame's Movement phase (pathPending until then). False, and
  // nothing changes, when the agent is disabled or off the mesh, or no mesh lies near the
  // point. An unreachable point gives a partial path to the closest reachable one.
  bool setDestination(Vec3 target);
  Vec3 destination() const;        // as asked for; the agent's position when it has none
  Vec3 pathEndPosition() const;    // where the current path ends
  bool pathPending() const;
  bool hasPath() const;
  NavMeshPathStatus pathStatus() const;
  // Along the path to its end: infinity while the path is pending, 0 without a path.
  float remainingDistance() const;
  Vec3 steeringTarget() const;     // the next corner of the path
  Vec3 desiredVelocity() const;    // towards the steering target at the speed it wants now
  Vec3 velocity() const;           // as moved in the last Movement phase
  Vec3 nextPosition() const;       // the simulated foot point (the transform follows it)
  // Moves to the nearest mesh point at once, leaving any link; a destination set before is
  // planned again from there. False (no move) off the mesh or while disabled.
  bool warp(Vec3 position);
  void resetPath();  // forgets the destination and the path; stops at once
  bool isOnNavMesh() const;
  bool isOnOffMeshLink() const;
  OffMeshLinkData currentOffMeshLinkData() const;  // valid while on a link
  OffMeshLinkData nextOffMeshLinkData() const;     // the first link ahead on the path
  // Ends the link being waited on or crossed: puts the agent at its end and walks on.
  void completeOffMeshLink();

  // By-name forms.
  void SetDestination(Vec3 target) { setDestination(target); }
  void ResetPath() { resetPath(); }
  void CompleteOffMeshLink() { completeOffMeshLink(); }
  void Warp(Vec3 position) { warp(position); }

 private:
  friend class NavMeshSystem;
  void leave();
  detail::NavAgentSlot slot_;
};

// The engine's navigation module: one mesh per scene, the queries and the agents.
class NavMeshSystem : public EngineModule {
 public:
  explicit NavMeshSystem(Engine& engine);
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  // Builds the mesh from world-space triangles (three indices each; either winding: a
  // triangle is walkable when its normal is within the slope of up or down), with the scene's
  // OffMeshLinks (inactive ones too) as off-mesh connections. Walkable islands smaller than
  // minRegionArea are dropped. Agents are placed on the new mesh again where they stand,
  // destinations kept. False, with a warning and no mesh, when the input does not fit or
  // nothing is walkable. Building the same input again reuses the last result.
  bool build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
             const NavMeshBuildSettings& settings = {});
  // The scene's static level geometry in the settings' layer mask (physics/static_geometry.h:
  // every enabled, non-trigger collider on an active object that no non-kinematic rigid body moves).
  bool buildFromScene(const NavMeshBuildSettings& settings = {});
  void clear();
  bool hasMesh() const;
  const NavMeshBuildSettings& settings() const;

  // The nearest mesh point within maxDistance of p (straight-line distance).
  bool samplePosition(Vec3 p, NavMeshHit& hit, float maxDistance, int areaMask = NavArea::AllAreas) const;
  // From the mesh points nearest to both ends. True for a complete or partial path.
  bool calculatePath(Vec3 from, Vec3 to, NavMeshPath& path, int areaMask = NavArea::AllAreas) const;
  // Traces along the mesh surface from `from` towards `to`; true when an edge blocks it
  // (hit.position is where, hit.normal the edge's), false when `to` is reached.
  bool raycast(Vec3 from, Vec3 to, NavMeshHit& hit, int areaMask = NavArea::AllAreas) const;
  NavMeshTriangulation calculateTriangulation() const;

  // Cost per metre of an area (default 1; Jump 2). Refused outside 0..15 or below 1.
  void setAreaCost(int area, float cost);
  float areaCost(int area) const;

  std::size_t agentCount() const;

  void runPhase(ModulePhase phase, float dt) override;
  void sceneUnloading() override;
  void sceneLoaded() override;

  struct Impl;

 private:
  friend class NavMeshAgent;
  friend class NavMeshBakeSettings;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
