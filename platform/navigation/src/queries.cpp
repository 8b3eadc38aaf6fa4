// Queries on the built mesh: the nearest mesh point, paths, traces along the surface and the
// mesh's triangles. Agents use the same nearest-point search (agent.cpp).
#include "platform/navigation/navigation.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/navigation/src/internal.h"

namespace eng {

using nav::F3;
using nav::toVec;

namespace {

// Nearest point over the polygons a box touches; the first found wins ties.
class NearestQuery : public dtPolyQuery {
 public:
  // The centre is copied, so the caller's array need not outlive the query object; the mesh query
  // is held by reference and must.
  NearestQuery(const dtNavMeshQuery& q, const float* center) : q_(q) { std::memcpy(c_, center, sizeof c_); }
  // Detour may hand over one search's polygons in several batches, so the best result is kept in
  // members rather than locals.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float p[3];
      bool over = false;
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], c_, p, &over))) continue;
      const float d = dtVdistSqr(p, c_);
      if (d < best) {
        best = d;
        ref = refs[i];
        std::memcpy(point, p, sizeof point);
      }
    }
  }
  // Squared distance. It carries over when one object runs a second search, which can then only
  // improve on the first.
  float best = FLT_MAX;
  dtPolyRef ref = 0;
  float point[3] = {};

 private:
  const dtNavMeshQuery& q_;
  float c_[3];
};

}  // namespace

// Copies the base filter on each call, so area costs changed through setAreaCost() apply from the
// next query; only the include flags depend on the mask.
void NavMeshSystem::Impl::makeFilter(dtQueryFilter& f, int areaMask) const {
  f = baseFilter;
  f.setIncludeFlags(nav::includeFlags(areaMask));
  f.setExcludeFlags(0);
}

// Half sizes of the search box around an agent: radius 0.6 and height 2 give {1.2, 2, 1.2}, while
// radius 0.3 is raised to 1. A non-finite size falls back to 1 sideways or 2 vertically.
Vec3 NavMeshSystem::Impl::agentExtents(float radius, float height) const {
  const float r = std::isfinite(radius) ? std::max(2 * radius, 1.0f) : 1.0f;
  const float h = std::isfinite(height) ? std::max(height, 1.0f) : 2.0f;
  return {r, h, r};
}

Vec3 NavMeshSystem::Impl::destinationExtents() const { return {3, 4, 3}; }

// Writes ref and point only on success. Polygons the filter rejects are never considered, so the
// result depends on the area mask.
bool NavMeshSystem::Impl::nearest(Vec3 p, Vec3 half, const dtQueryFilter& f, dtPolyRef& ref, Vec3& point) const {
  if (!mesh || !nav::finite(p)) return false;
  const F3 c(p);
  NearestQuery q(*query, c);
  // Most points lie on or just above the mesh: a small box settles them. What it finds within
  // its own half size is the nearest anywhere, since everything outside it is farther.
  constexpr float kNear = 0.5f;
  const Vec3 small{std::min(half.x, kNear), std::min(half.y, kNear), std::min(half.z, kNear)};
  // The shortest side counts, because a point farther away than that may have a nearer rival just
  // outside the box.
  const float reach = std::min({small.x, small.y, small.z});
  query->queryPolygons(c, F3(small), &f, &q);
  // With reach 0.5, a point 0.3 away (0.09 against 0.25) ends the search; one 0.6 away (0.36)
  // needs the full box.
  if (!q.ref || q.best > reach * reach) query->queryPolygons(c, F3(half), &f, &q);
  if (!q.ref) return false;
  const Vec3 found = toVec(q.point);
  const Vec3 d = found - p;
  // The search picks polygons by their bounds, so the nearest point on one can still lie outside
  // the requested box.
  if (std::fabs(d.x) > half.x || std::fabs(d.y) > half.y || std::fabs(d.z) > half.z) return false;
  ref = q.ref;
  point = found;
  return true;
}

bool NavMeshSystem::samplePosition(Vec3 p, NavMeshHit& hit, float maxDistance, int areaMask) const {
  const Impl& m = *impl_;
  hit = NavMeshHit{};
  // Written as a negation so that a NaN distance is refused too.
  if (!m.mesh || !nav::finite(p) || !(maxDistance > 0)) return false;
  // Keeps the box finite when the caller passes infinity.
  const float r = std::min(maxDistance, 1e6f);
  dtQueryFilter f;
  m.makeFilter(f, areaMask);
  dtPolyRef ref = 0;
  Vec3 at;
  if (!m.nearest(p, {r, r, r}, f, ref, at)) return false;
  const float d = distance(at, p);
  // The box reaches past the sphere at its corners: with a limit of 2, an offset of (1.5, 0, 1.5)
  // fits the box but is about 2.12 away.
  if (d > maxDistance) return false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  m.mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  hit.position = at;
  hit.normal = Vec3::up();
  hit.distance = d;
  // One bit per area, the form of an area mask: area 2 gives 4.
  hit.mask = 1 << poly->getArea();
  hit.hit = true;
  return true;
}

// Snaps both ends to the mesh, finds a polygon corridor, then pulls it into corners. Though const,
// it writes the module's shared buffers, so calls must not overlap.
bool NavMeshSystem::calculatePath(Vec3 from, Vec3 to, NavMeshPath& path, int areaMask) const {
  Impl& m = *impl_;
  path.clear();
  if (!m.mesh) return false;
  dtQueryFilter f;
  m.makeFilter(f, areaMask);
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (!m.nearest(from, m.agentExtents(m.settings.agentRadius, m.settings.agentHeight), f, startRef, start) ||
      !m.nearest(to, m.destinationExtents(), f, endRef, end))
    return false;
  int n = 0;
  const F3 s(start);
  F3 e(end);
  if (dtStatusFailed(m.query->findPath(startRef, endRef, s, e, &f, m.polys.data(), &n, nav::kMaxPathPolys)) || n == 0)
    return false;
  path.status = NavMeshPathStatus::Complete;
  // When the goal cannot be reached, Detour returns the corridor to the polygon it found closest
  // to it. The end then moves to that last polygon's nearest point, so that the corners stay
  // inside the corridor.
  if (m.polys[static_cast<std::size_t>(n - 1)] != endRef) {
    path.status = NavMeshPathStatus::Partial;
    m.query->closestPointOnPoly(m.polys[static_cast<std::size_t>(n - 1)], F3(end), e, nullptr);
  }
  int ns = 0;
  m.query->findStraightPath(s, e, m.polys.data(), n, m.straight.data(), m.straightFlags.data(),
                            m.straightPolys.data(), &ns, nav::kMaxStraight);
  path.corners.reserve(static_cast<std::size_t>(ns));
  // Corners are packed three floats each, so corner 2 starts at index 6.
  for (int i = 0; i < ns; ++i) path.corners.push_back(toVec(&m.straight[static_cast<std::size_t>(i) * 3]));
  return true;
}

// Returns true when the trace is blocked. A clear trace returns false but still fills in the end
// position and distance.
bool NavMeshSystem::raycast(Vec3 from, Vec3 to, NavMeshHit& hit, int areaMask) const {
  const Impl& m = *impl_;
  hit = NavMeshHit{};
  if (!m.mesh || !nav::finite(to)) return false;
  dtQueryFilter f;
  m.makeFilter(f, areaMask);
  dtPolyRef startRef = 0;
  Vec3 start;
  if (!m.nearest(from, m.agentExtents(m.settings.agentRadius, m.settings.agentHeight), f, startRef, start)) {
    hit.position = from;
    hit.distance = 0;
    hit.hit = true;  // nowhere to trace from: blocked at once
    return true;
  }
  float t = 0, normal[3] = {};
  int n = 0;
  dtPolyRef visited[nav::kMaxPathPolys];
  // Detour traces in the horizontal plane, so the target's height is dropped here and read back
  // from the last polygon visited.
  const Vec3 end{to.x, start.y, to.z};
  if (dtStatusFailed(m.query->raycast(startRef, F3(start), F3(end), &f, &t, normal, visited, &n, nav::kMaxPathPolys)))
    return false;
  // Detour reports a huge t when no wall is met; a wall hit gives a fraction of the way.
  if (t > 1) {
    hit.position = end;
    hit.distance = distance(start, end);
    if (n > 0) m.query->getPolyHeight(visited[n - 1], F3(end), &hit.position.y);
    return false;
  }
  // From x = 0 to x = 10 with t = 0.4, the hit is at x = 4.
  hit.position = start + (end - start) * t;
  if (n > 0) m.query->getPolyHeight(visited[n - 1], F3(hit.position), &hit.position.y);
  hit.normal = toVec(normal);
  hit.distance = distance(start, hit.position);
  hit.hit = true;
  return true;
}

NavMeshTriangulation NavMeshSystem::calculateTriangulation() const {
  NavMeshTriangulation out;
  const dtNavMesh* mesh = impl_->mesh;
  if (!mesh) return out;
  for (int ti = 0; ti < mesh->getMaxTiles(); ++ti) {
    const dtMeshTile* tile = mesh->getTile(ti);
    if (!tile || !tile->header) continue;
    // Polygon indices are local to their tile, so each tile's are shifted by the vertices already
    // written.
    const int base = static_cast<int>(out.vertices.size());
    // The link ends are stored after the ground vertices; they are not part of the surface.
    const int ground = tile->header->vertCount - tile->header->offMeshConCount * 2;
    for (int i = 0; i < ground; ++i) out.vertices.push_back(toVec(&tile->verts[i * 3]));
    const int detailBase = static_cast<int>(out.vertices.size());
    for (int i = 0; i < tile->header->detailVertCount; ++i) out.vertices.push_back(toVec(&tile->detailVerts[i * 3]));
    for (int pi = 0; pi < tile->header->polyCount; ++pi) {
      const dtPoly& poly = tile->polys[pi];
      // Links have no surface, and a polygon without flags can match no include mask, so queries
      // never use it either.
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || poly.flags == 0) continue;
      const dtPolyDetail& pd = tile->detailMeshes[pi];
      for (int j = 0; j < pd.triCount; ++j) {
        // Four bytes per triangle: three corner indices, then edge flags. A corner below the
        // polygon's vertex count names one of its own vertices, a higher one an extra detail
        // vertex. With vertCount 4, detailBase 160 and vertBase 8, corner 5 becomes 160 + 8 + 1 =
        // 169.
        const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned int>(j)) * 4];
        for (int k = 0; k < 3; ++k)
          out.indices.push_back(t[k] < poly.vertCount ? base + poly.verts[t[k]]
                                                      : detailBase + static_cast<int>(pd.vertBase) + (t[k] - poly.vertCount));
        // One area per triangle, so areas[i] belongs to indices 3i to 3i + 2.
        out.areas.push_back(poly.getArea());
      }
    }
  }
  return out;
}

}  // namespace eng
