#pragma once
// Inside the navigation module: the Detour mesh, the link table and the agents' state.
// Shared by the module's sources (navigation.cpp, mesh_build.cpp, queries.cpp, links.cpp,
// agent.cpp); not for game code.
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/navigation/navigation.h"

namespace eng::nav {

inline constexpr int kMaxPathPolys = 512;
inline constexpr int kMaxStraight = 256;  // corners of a reported path
inline constexpr int kSteerCorners = 4;   // corners looked at while walking
inline constexpr int kMaxNodes = 4096;
inline constexpr int kFirstOverrideArea = NavArea::Count;  // areas for links with their own cost
inline constexpr int kMaxAreas = DT_MAX_AREAS;

struct F3 {
  float v[3];
  explicit F3(Vec3 p) : v{p.x, p.y, p.z} {}
  operator const float*() const { return v; }
  operator float*() { return v; }
};
inline Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Polygon flags carry the area's bit, so an area mask is the query filter's include set.
inline unsigned short areaFlag(int area) { return static_cast<unsigned short>(1u << area); }
inline unsigned short includeFlags(int areaMask) {
  return static_cast<unsigned short>(static_cast<uint32_t>(areaMask) & 0xFFFFu);
}

// dtQueryFilter's own test is not exported by the library.
inline bool passes(const dtQueryFilter& f, const dtPoly& p) {
  return (p.flags & f.getIncludeFlags()) != 0 && (p.flags & f.getExcludeFlags()) == 0;
}

struct LinkEntry {
  Ref<OffMeshLink> link;
  int area = 0;             // the link's own area (flag bit)
  dtPolyRef poly = 0;       // 0: not stored in the mesh (its start is off the mesh)
  bool active = false;      // flags currently set on the polygon
};

enum class LinkState { None, Crossing, Waiting };

// Everything of an agent's state but its corridor, so that a reused state starts afresh while
// keeping the corridor's path buffer.
struct AgentFields {
  Ref<NavMeshAgent> agent;
  bool inUse = false;
  bool placed = false;
  dtQueryFilter filter;
  int filterMask = 0;
  uint32_t filterVersion = 0;

  Vec3 pos;  // foot point on the mesh
  Vec3 written;  // the transform position we last wrote
  Vec3 frameStart;
  Vec3 velocity;
  Vec3 desiredVelocity;
  float speed = 0;  // along the path

  // destination and path
  bool hasRequest = false;  // a destination was set and not reset
  bool pending = false;     // planned in the next Movement phase
  Vec3 requested;
  Vec3 destPoint;           // the requested point moved onto the mesh
  dtPolyRef destRef = 0;
  bool hasPath = false;
  bool atEnd = false;       // standing exactly on the path's end
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;

  // the next corners while walking; valid until the agent reaches the first or is moved
  float corners[kSteerCorners * 3] = {};
  unsigned char cornerFlags[kSteerCorners] = {};
  dtPolyRef cornerPolys[kSteerCorners] = {};
  int cornerCount = 0;
  bool cornersDirty = true;

  LinkState link = LinkState::None;
  Vec3 linkStart, linkEnd;
  int linkIndex = -1;

  float remaining = 0;
  bool remainingValid = false;
  float tail = -1;  // path length beyond the first corner; below 0: not known yet

  uint64_t seenVersion = 0;  // the transform's version after our last write
  bool wrote = false;

  // The position changed: cached distances are stale. Corners stay valid while the agent
  // walks straight at the first one; callers that move it elsewhere mark them dirty.
  void moved() {
    remainingValid = false;
    atEnd = false;
  }
};

struct AgentState : AgentFields {
  dtPathCorridor corridor;
};

}  // namespace eng::nav

namespace eng {

struct NavMeshSystem::Impl {
  explicit Impl(Engine& e);
  ~Impl();

  Engine& engine;
  NavMeshBuildSettings settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  bool builtForScene = false;

  // The last built mesh data, untouched by Detour, and what it was built from.
  std::vector<std::vector<unsigned char>> cache;  // one per tile with anything walkable
  dtNavMeshParams cacheParams{};
  uint64_t cacheKey = 0;

  std::array<float, nav::kMaxAreas> areaCosts{};
  dtQueryFilter baseFilter;
  uint32_t filterVersion = 1;

  std::vector<nav::LinkEntry> links;
  std::vector<std::unique_ptr<nav::AgentState>> agents;
  std::vector<int> freeSlots;
  std::vector<std::unique_ptr<nav::AgentState>> spareAgents;  // states of agents that left, reused
  std::size_t liveAgents = 0;

  // scratch space, sized once; queries that read the mesh use it too
  mutable std::vector<dtPolyRef> polys;
  mutable std::vector<float> straight;
  mutable std::vector<unsigned char> straightFlags;
  mutable std::vector<dtPolyRef> straightPolys;
  std::vector<Vec3> pushes;

  // --- the mesh's lifetime (navigation.cpp)
  void freeMesh();

  // --- building (mesh_build.cpp)
  bool initMesh();
  void dropSmallIslands();

  // --- queries (queries.cpp)
  void makeFilter(dtQueryFilter& f, int areaMask) const;
  // The mesh point nearest to p (straight-line distance) among polygons overlapping the box.
  bool nearest(Vec3 p, Vec3 halfExtents, const dtQueryFilter& f, dtPolyRef& ref, Vec3& point) const;
  Vec3 agentExtents(float radius, float height) const;
  Vec3 destinationExtents() const;

  // --- off-mesh links (links.cpp)
  void syncLinks();
  bool linkActive(const nav::LinkEntry& e) const;
  OffMeshLinkData linkData(int index, Vec3 start, Vec3 end) const;
  int linkIndexOf(dtPolyRef ref) const;

  // --- agents (agent.cpp)
  int addAgent(NavMeshAgent& a);
  void removeAgent(int slot);
  nav::AgentState* state(int slot) const;
  void refreshFilter(nav::AgentState& s, const NavMeshAgent& a);
  bool place(nav::AgentState& s, const NavMeshAgent& a, Vec3 foot);
  void settle(nav::AgentState& s, dtPolyRef ref, Vec3 point);
  void finishLink(nav::AgentState& s);
  void adopt(nav::AgentState& s, const NavMeshAgent& a, Vec3 foot);
  void placeAll();
  void writeTransform(nav::AgentState& s, NavMeshAgent& a, float dt);
  void plan(nav::AgentState& s);
  void updateCorners(nav::AgentState& s);
  bool moveTo(nav::AgentState& s, Vec3 target);
  void walk(nav::AgentState& s, NavMeshAgent& a, float dt);
  void enterLink(nav::AgentState& s, const NavMeshAgent& a, dtPolyRef con);
  OffMeshLinkData nextLink(nav::AgentState& s) const;
  void cross(nav::AgentState& s, const NavMeshAgent& a, float dt);
  void separate();
  void moveAgents(float dt);
  float pathLength(const nav::AgentState& s) const;
  float remainingDistance(nav::AgentState& s);
};

}  // namespace eng
