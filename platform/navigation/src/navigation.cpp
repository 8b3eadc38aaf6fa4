// The navigation module: its lifetime, area costs and scene hooks, and the bake settings that
// have a scene's mesh built as it loads. The mesh is built in mesh_build.cpp, queried in
// queries.cpp; links live in links.cpp, agents in agent.cpp.
#include "platform/navigation/navigation.h"

#include <cmath>
#include <string>

#include "platform/base/log.h"
#include "platform/navigation/src/internal.h"

namespace eng {

// --- bake settings -------------------------------------------------------------------------

void NavMeshBakeSettings::awake() {
  // A scene load builds in sceneLoaded() when the module already exists; otherwise the
  // module is created here and builds now, before the scene's agents join it.
  NavMeshSystem& nav = engine().ensureModule<NavMeshSystem>();
  if (!nav.impl_->builtForScene) nav.buildFromScene(settings);
}

// --- the module ----------------------------------------------------------------------------

NavMeshSystem::Impl::Impl(Engine& e) : engine(e) {
  areaCosts.fill(1.0f);
  areaCosts[NavArea::Jump] = 2.0f;
  for (int i = 0; i < nav::kMaxAreas; ++i) baseFilter.setAreaCost(i, areaCosts[i]);
  query = dtAllocNavMeshQuery();
  polys.resize(nav::kMaxPathPolys);
  straight.resize(nav::kMaxStraight * 3);
  straightFlags.resize(nav::kMaxStraight);
  straightPolys.resize(nav::kMaxStraight);
}

NavMeshSystem::Impl::~Impl() {
  dtFreeNavMeshQuery(query);
  if (mesh) dtFreeNavMesh(mesh);
}

NavMeshSystem::NavMeshSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
NavMeshSystem::~NavMeshSystem() = default;

bool NavMeshSystem::hasMesh() const { return impl_->mesh != nullptr; }
const NavMeshBuildSettings& NavMeshSystem::settings() const { return impl_->settings; }
std::size_t NavMeshSystem::agentCount() const { return impl_->liveAgents; }

void NavMeshSystem::Impl::freeMesh() {
  if (mesh) dtFreeNavMesh(mesh);
  mesh = nullptr;
  links.clear();
  for (auto& a : agents)
    if (a && a->inUse) {
      a->placed = false;
      a->hasPath = a->pending = false;
      a->link = nav::LinkState::None;
      a->velocity = a->desiredVelocity = {};
      a->speed = 0;
      a->moved();
    }
}

void NavMeshSystem::clear() {
  impl_->freeMesh();
}

void NavMeshSystem::setAreaCost(int area, float cost) {
  if (area < 0 || area >= NavArea::Count || !std::isfinite(cost) || cost < 1) {
    log::warning("navigation: refused cost " + std::to_string(cost) + " for area " + std::to_string(area));
    return;
  }
  impl_->areaCosts[area] = cost;
  impl_->baseFilter.setAreaCost(area, cost);
  ++impl_->filterVersion;
}

float NavMeshSystem::areaCost(int area) const {
  return area >= 0 && area < NavArea::Count ? impl_->areaCosts[area] : 0.0f;
}

// --- scene hooks ---------------------------------------------------------------------------

void NavMeshSystem::sceneUnloading() {
  // The mesh belongs to the level; agents kept across the load wait for the next one.
  impl_->freeMesh();
  impl_->builtForScene = false;
}

void NavMeshSystem::sceneLoaded() {
  if (NavMeshBakeSettings* bake = impl_->engine.findComponent<NavMeshBakeSettings>()) buildFromScene(bake->settings);
}

void NavMeshSystem::runPhase(ModulePhase phase, float dt) {
  if (phase != ModulePhase::Movement) return;
  impl_->syncLinks();
  impl_->moveAgents(dt);
}

}  // namespace eng
