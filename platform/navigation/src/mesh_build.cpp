// Building the navigation mesh with Recast: the input checked and hashed (a reload of the same
// level reuses the last mesh), the level cut into tiles built side by side, the tiles loaded into
// Detour, small walkable islands dropped and the scene's off-mesh links joined to the mesh.
#include "platform/navigation/navigation.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/navigation/src/internal.h"
#include "platform/physics/static_geometry.h"

namespace eng {

namespace {

// FNV-1a over the build input, so a reload of the same level reuses the last mesh.
struct Hasher {
  // Start value for an empty input; each byte is xored in first and then multiplied, so the order
  // of the bytes matters as well as their values.
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes, so T must have no padding: stray bytes there could give equal values
  // different keys.
  template <class T>
  void value(const T& v) { bytes(&v, sizeof v); }
};

// Free is a template argument, not a stored pointer, so each Recast object is released by its own
// function and the early returns in buildTile free whatever exists by then.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using RcPtr = std::unique_ptr<T, RcDeleter<T, Free>>;

// Guards the arithmetic in build(): cell sizes are divisors, a slope below 90 degrees keeps its
// cosine above zero, and NaN or infinity would turn into meaningless integers. A buildThreads of 0
// is valid and asks for the hardware's count.
bool validSettings(const NavMeshBuildSettings& s) {
  auto pos = [](float v) { return std::isfinite(v) && v > 0; };
  auto nonNeg = [](float v) { return std::isfinite(v) && v >= 0; };
  return pos(s.cellSize) && pos(s.cellHeight) && pos(s.agentHeight) && nonNeg(s.agentRadius) &&
         nonNeg(s.agentClimb) && std::isfinite(s.agentMaxSlope) && s.agentMaxSlope >= 0 &&
         s.agentMaxSlope < 90 && nonNeg(s.minRegionArea) && nonNeg(s.maxEdgeLength) &&
         nonNeg(s.maxEdgeError) && nonNeg(s.detailSampleDistance) && nonNeg(s.detailSampleMaxError) &&
         s.tileSize >= 16 && s.tileSize <= 4096 && s.buildThreads >= 0;
}

// Feeds the fields one at a time, which keeps struct padding out of the key. buildThreads is left
// out because it does not change the result, and layerMask because it only selects triangles,
// which are hashed themselves.
void hashSettings(Hasher& h, const NavMeshBuildSettings& s) {
  for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                  s.minRegionArea, s.maxEdgeLength, s.maxEdgeError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    h.value(f);
  h.value(s.tileSize);
}

struct LinkInput {
  Vec3 a, b;
  bool bidir;
  // Either the link's own area or, with a cost override, one from kFirstOverrideArea upwards.
  int costArea;
  unsigned int id;  // index in the module's link table
};

// What every tile is built from; read-only while the tiles build side by side.
struct BuildInput {
  rcConfig base{};
  std::vector<float> verts;
  // Borrowed from build()'s argument; it stays valid because build() joins its threads before
  // returning.
  const std::vector<int>* indices = nullptr;
  std::vector<unsigned char> areas;
  std::vector<float> triBounds;  // min x, min z, max x, max z per triangle
  // Bounds of the whole level. The y range is used by each tile unchanged, as the level is cut
  // along x and z only.
  float bmin[3] = {}, bmax[3] = {};
  int tileCells = 0;
  float linkRadius = 0;
  NavMeshBuildSettings settings;
  std::vector<LinkInput> links;
};

// Three outcomes: data filled, both members empty for a tile with nothing to walk on, or failure
// set to a literal naming the step, which build() puts in its warning.
struct TileOutput {
  std::vector<unsigned char> data;  // empty: nothing walkable in the tile
  const char* failure = nullptr;
};

// Runs the Recast stages for one tile, from triangles to spans, regions, contours, polygons and
// Detour data. It may run on several threads at once, so it reads the shared input, writes only
// its own out and leaves logging to build().
void buildTile(const BuildInput& in, int tx, int tz, TileOutput& out) {
  rcConfig cfg = in.base;
  const float cs = cfg.cs, ch = cfg.ch;
  const float side = static_cast<float>(in.tileCells) * cs;
  const float tmin[2] = {in.bmin[0] + static_cast<float>(tx) * side, in.bmin[2] + static_cast<float>(tz) * side};
  const float tmax[2] = {tmin[0] + side, tmin[1] + side};
  const float border = static_cast<float>(cfg.borderSize) * cs;
  // The tile is rasterised with a border on each side, so erosion and regions at its edge take the
  // neighbouring geometry into account. With 174 tile cells and a border of 6 the grid is 186
  // cells wide.
  cfg.bmin[0] = tmin[0] - border;
  cfg.bmin[1] = in.bmin[1];
  cfg.bmin[2] = tmin[1] - border;
  cfg.bmax[0] = tmax[0] + border;
  cfg.bmax[1] = in.bmax[1];
  cfg.bmax[2] = tmax[1] + border;
  cfg.width = cfg.height = in.tileCells + 2 * cfg.borderSize;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const std::vector<int>& idx = *in.indices;
  for (std::size_t t = 0; t < in.areas.size(); ++t) {
    const float* b = &in.triBounds[t * 4];
    // Tested against the bounds with the border, so a triangle near a seam goes to several tiles.
    // Touching counts as overlapping.
    if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
    tris.insert(tris.end(), {idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]});
    areas.push_back(in.areas[t]);
  }
  if (tris.empty()) return;
  const int nt = static_cast<int>(areas.size());
  // The triangles keep their indices into the level's full vertex array, so the full count is
  // passed even for a small tile.
  const int nv = static_cast<int>(in.verts.size() / 3);

  rcContext ctx(false);
  RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch) ||
      !rcRasterizeTriangles(&ctx, in.verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
    out.failure = "rasterising the level";
    return;
  }
  // The order matters: this filter makes spans walkable again, such as kerbs within the climb
  // height, while the next two take walkability away. Run after them, it could undo the ledge
  // filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    out.failure = "building the walkable spans";
    return;
  }
  // The compact field now holds what the later stages need; freeing the spans here lowers the peak
  // memory while several tiles build at once.
  solid.reset();
  // Erosion comes first so that regions form only where the agent's centre fits, and
  // rcBuildRegions needs the distance field built before it.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.failure = "building regions";
    return;
  }
  RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!cset || !pmesh || !dmesh ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
      !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    out.failure = "building polygons";
    return;
  }
  if (pmesh->npolys == 0) return;
  // Detour's vertex indices are 16 bits wide; checking here gives this case its own message
  // instead of the general packing failure.
  if (pmesh->nverts >= 0xffff) {
    out.failure = "packing a tile with too many vertices";
    return;
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Replaces Recast's area id with the module's, which selects the cost in the filter. Without a
    // flag bit no filter would accept the polygon.
    pmesh->areas[i] = NavArea::Walkable;
    pmesh->flags[i] = nav::areaFlag(NavArea::Walkable);
  }

  // A link lives in the tile that holds its start; Detour joins the far end across tiles.
  std::vector<float> conVerts, conRad;
  std::vector<unsigned short> conFlags;
  std::vector<unsigned char> conAreas, conDir;
  std::vector<unsigned int> conIds;
  for (const LinkInput& l : in.links) {
    // Half-open ranges: a start exactly on a shared edge belongs to the tile that begins there,
    // not to the one that ends there, so the link is not stored twice.
    if (l.a.x < tmin[0] || l.a.x >= tmax[0] || l.a.z < tmin[1] || l.a.z >= tmax[1]) continue;
    conVerts.insert(conVerts.end(), {l.a.x, l.a.y, l.a.z, l.b.x, l.b.y, l.b.z});
    conRad.push_back(in.linkRadius);
    conFlags.push_back(0);  // set once the mesh is loaded, from the link's switches
    conAreas.push_back(static_cast<unsigned char>(l.costArea));
    conDir.push_back(l.bidir ? DT_OFFMESH_CON_BIDIR : 0);
    conIds.push_back(l.id);
  }

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.offMeshConVerts = conVerts.data();
  p.offMeshConRad = conRad.data();
  p.offMeshConFlags = conFlags.data();
  p.offMeshConAreas = conAreas.data();
  p.offMeshConDir = conDir.data();
  // The id travels through the tile data, which lets build() match a stored connection to its
  // entry in the link table.
  p.offMeshConUserID = conIds.data();
  p.offMeshConCount = static_cast<int>(conIds.size());
  // These three are in world units, unlike the cell counts in cfg.
  p.walkableHeight = in.settings.agentHeight;
  p.walkableRadius = in.settings.agentRadius;
  p.walkableClimb = in.settings.agentClimb;
  p.tileX = tx;
  p.tileY = tz;
  // The polygon mesh's bounds no longer include the border, so neighbouring tiles meet edge to
  // edge.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cs;
  p.ch = ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    out.failure = "packing a tile";
    return;
  }
  // The data is copied out and Detour's buffer freed at once, so the cache owns plain vectors.
  out.data.assign(data, data + size);
  dtFree(data);
}

// The smallest number of bits whose power of two is at least n: 1 gives 0, 6 gives 3 and 8 gives
// 3.
int bitsFor(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

}  // namespace

// Checks the input, gathers the links, builds the tiles or reuses the cached ones, then loads them
// and sets up islands, links and agents. A false return comes with a logged warning.
bool NavMeshSystem::build(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                          const NavMeshBuildSettings& s) {
  Impl& m = *impl_;
  m.freeMesh();
  // Set before the checks, so a failed build is recorded as well.
  m.builtForScene = true;
  m.settings = s;
  if (!validSettings(s)) {
    log::warning("navigation: build settings out of range; no navigation mesh");
    return false;
  }
  if (indices.empty() || indices.size() % 3 != 0) {
    log::warning("navigation: " + std::to_string(indices.size()) + " triangle indices; no navigation mesh");
    return false;
  }
  const int nv = static_cast<int>(vertices.size());
  // Recast and the loops below index the vertices unchecked. With no vertices the first index
  // already fails, so past this point there is at least one.
  for (int i : indices)
    if (i < 0 || i >= nv) {
      log::warning("navigation: triangle index " + std::to_string(i) + " out of range; no navigation mesh");
      return false;
    }
  for (const Vec3& v : vertices)
    if (!nav::finite(v)) {
      log::warning("navigation: a vertex is not finite; no navigation mesh");
      return false;
    }

  // Off-mesh links of the scene, inactive ones included: they may be switched on later.
  std::vector<OffMeshLink*> found;
  m.engine.findComponents(found, true);
  std::vector<LinkInput> inputs;
  inputs.reserve(found.size());
  m.links.reserve(found.size());
  // baseFilter outlives a build; without the reset an override from the previous one would still
  // price its area.
  for (int a = nav::kFirstOverrideArea; a < nav::kMaxAreas; ++a) m.baseFilter.setAreaCost(a, 1);
  int nextOverride = nav::kFirstOverrideArea;
  for (OffMeshLink* l : found) {
    const Vec3 a = l->startPos(), b = l->endPos();
    // Rejected before an id is given out, so the ids have no gaps. The range check also keeps a
    // link's area apart from the override areas.
    if (!nav::finite(a) || !nav::finite(b) || l->area < 0 || l->area >= NavArea::Count) {
      log::warning("navigation: off-mesh link on " + l->gameObject().name() + " has bad ends or area; left out");
      continue;
    }
    int costArea = l->area;
    // A negative or non-finite override means the link is priced by its area.
    if (std::isfinite(l->costOverride) && l->costOverride >= 0) {
      if (nextOverride < nav::kMaxAreas) {
        // Detour prices a link by length times its area's cost: give it an area of its own.
        costArea = nextOverride++;
        // For example, an override of 6 on a link 3 long gives an area cost of 2, and 3 times 2 is
        // 6 again. The lower bound avoids dividing by zero when both ends coincide.
        const float len = std::max(distance(a, b), 0.01f);
        m.baseFilter.setAreaCost(costArea, l->costOverride / len);
      } else {
        log::warning("navigation: too many links with their own cost; " + l->gameObject().name() + " uses its area's");
      }
    }
    // The id is read before the push_back below, so it equals the index the entry is about to get.
    inputs.push_back({a, b, l->biDirectional, costArea, static_cast<unsigned int>(m.links.size())});
    nav::LinkEntry e;
    e.link = Ref<OffMeshLink>(l);
    // The link's own area, not costArea: flags have 16 bits, too few to give every override area a
    // bit, so masks go by this one.
    e.area = l->area;
    m.links.push_back(e);
  }
  // The area costs may have changed; the new number sets filters made from the old ones apart.
  ++m.filterVersion;

  Hasher key;
  key.bytes(vertices.data(), vertices.size() * sizeof(Vec3));
  key.bytes(indices.data(), indices.size() * sizeof(int));
  hashSettings(key, s);
  // Links are baked into the tiles, so they belong in the key. Override costs do not: they live in
  // baseFilter, set above on every build, cached or not.
  for (const LinkInput& l : inputs) {
    key.value(l.a);
    key.value(l.b);
    key.value(l.bidir);
    key.value(l.costArea);
  }

  if (m.cache.empty() || key.h != m.cacheKey) {
    // Emptied before the work starts and refilled only on success, so after a failure the next
    // build cannot take stale tiles for a match.
    m.cache.clear();
    BuildInput in;
    in.settings = s;
    const float cs = s.cellSize, ch = s.cellHeight;
    rcConfig& cfg = in.base;
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes to the strict side: height and radius up, climb down. With cells of 0.25, a
    // height of 1.9 gives 8, a climb of 0.4 gives 1 and a radius of 0.6 gives 3, hence a border of
    // 6.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.borderSize = cfg.walkableRadius + 3;
    // Cut to whole cells; 0 tells Recast not to split long edges.
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cs);
    cfg.maxSimplificationError = s.maxEdgeError;
    // From world area to cells: 2 square units with cells of 0.25 are 32 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Given in cells and passed on in world units; 0 turns off the extra height samples inside
    // polygons.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = ch * s.detailSampleMaxError;
    in.linkRadius = std::max(2 * s.agentRadius, 2 * cs);
    in.indices = &indices;
    // The links are moved away here, so the key has to be computed before this.
    in.links = std::move(inputs);

    in.verts.resize(vertices.size() * 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      in.verts[i * 3] = vertices[i].x;
      in.verts[i * 3 + 1] = vertices[i].y;
      in.verts[i * 3 + 2] = vertices[i].z;
    }
    rcCalcBounds(in.verts.data(), nv, in.bmin, in.bmax);
    int gw = 0, gh = 0;
    rcCalcGridSize(in.bmin, in.bmax, cs, &gw, &gh);
    // Tiles of at most tileSize cells, evened out so that none is a thin leftover.
    const int span = std::max(gw, gh), perSide = (span + s.tileSize - 1) / s.tileSize;
    // For a grid of 520 by 200 cells and a tileSize of 256, perSide is 3 and a tile gets 174
    // cells, where full tiles would leave a strip of 8. That makes 3 by 2 tiles and 3 tile bits.
    in.tileCells = (span + perSide - 1) / perSide;
    const int tilesX = (gw + in.tileCells - 1) / in.tileCells, tilesZ = (gh + in.tileCells - 1) / in.tileCells;
    const int tileBits = bitsFor(tilesX * tilesZ);
    // Tile and polygon numbers share 22 bits of a reference, so more tiles mean fewer polygons in
    // each; at 14 bits a tile can still hold 256.
    if (tileBits > 14) {
      log::warning("navigation: level too large for cell size " + std::to_string(cs) + "; no navigation mesh");
      return false;
    }

    // Triangles count from either side: walkable when the normal is within the slope of up.
    const std::size_t nt = indices.size() / 3;
    const float cosSlope = std::cos(s.agentMaxSlope / 180.0f * 3.14159265f);
    // Steep triangles stay in the input with the null area: they are not walkable but still block
    // the space they fill.
    in.areas.assign(nt, RC_NULL_AREA);
    in.triBounds.resize(nt * 4);
    for (std::size_t t = 0; t < nt; ++t) {
      const Vec3 a = vertices[indices[t * 3]], b = vertices[indices[t * 3 + 1]], c = vertices[indices[t * 3 + 2]];
      const Vec3 n = cross(b - a, c - a);
      const float len = n.magnitude();
      // Comparing with cosSlope times len saves normalising. At 45 degrees a normal of (3, 4, 0)
      // passes, 4 against about 3.54, and (4, 3, 0) does not. Triangles without area have no
      // normal and are skipped.
      if (len > 0 && std::fabs(n.y) >= cosSlope * len) in.areas[t] = RC_WALKABLE_AREA;
      float* tb = &in.triBounds[t * 4];
      tb[0] = std::min({a.x, b.x, c.x});
      tb[1] = std::min({a.z, b.z, c.z});
      tb[2] = std::max({a.x, b.x, c.x});
      tb[3] = std::max({a.z, b.z, c.z});
    }

    // Tiles build side by side; each is a pure function of the input, so the result does not
    // depend on how the work was shared out.
    const int tileCount = tilesX * tilesZ;
    // Sized before the threads start: each writes to its own element, and the vector must not move
    // meanwhile.
    std::vector<TileOutput> tiles(static_cast<std::size_t>(tileCount));
    std::atomic<int> nextTile{0};
    auto work = [&] {
      // The atomic counter hands out each tile index once, so a thread with quick tiles simply
      // takes more of them.
      for (int i = nextTile++; i < tileCount; i = nextTile++)
        buildTile(in, i % tilesX, i / tilesX, tiles[static_cast<std::size_t>(i)]);
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp below turns that into
    // 1.
    int threads = s.buildThreads > 0 ? s.buildThreads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::min(8, tileCount));
#ifdef __EMSCRIPTEN__
    threads = 1;  // the page runs on one thread
#endif
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too. The helpers use this function's locals by
    // reference, so they must be joined before any return.
    for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();

    bool any = false;
    // One failed tile fails the whole build, before anything reaches the cache; a mesh with a hole
    // is not accepted.
    for (const TileOutput& t : tiles) {
      if (t.failure) {
        log::warning(std::string("navigation: ") + t.failure + " failed; no navigation mesh");
        return false;
      }
      any = any || !t.data.empty();
    }
    if (!any) {
      log::warning("navigation: nothing walkable in the level; no navigation mesh");
      return false;
    }
    dtNavMeshParams params{};
    rcVcopy(params.orig, in.bmin);
    // Must equal the side buildTile computes, or Detour would look for tiles in the wrong place.
    params.tileWidth = params.tileHeight = static_cast<float>(in.tileCells) * cs;
    params.maxTiles = 1 << tileBits;
    // Continuing the example, 3 tile bits allow 8 tiles of up to 524288 polygons. The 10 bits left
    // of a 32-bit reference are the least Detour accepts for its salt.
    params.maxPolys = 1 << (22 - tileBits);
    m.cacheParams = params;
    // Taken in index order, whichever thread finished first, so the cache's order is the same each
    // time.
    for (TileOutput& t : tiles)
      if (!t.data.empty()) m.cache.push_back(std::move(t.data));
    m.cacheKey = key.h;
  }

  if (!m.initMesh()) {
    log::warning("navigation: the mesh could not be loaded; no navigation mesh");
    m.freeMesh();
    return false;
  }

  // Needed after a cached load too, since the cache holds the tiles with their small islands still
  // walkable.
  m.dropSmallIslands();

  // Find each stored link's polygon; a link whose start is off the mesh was left out.
  for (int ti = 0; ti < m.mesh->getMaxTiles(); ++ti) {
    // The cast picks the const overload, as dtNavMesh keeps the non-const getTile private.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m.mesh)->getTile(ti);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = m.mesh->getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i) {
      const dtOffMeshConnection& con = tile->offMeshCons[i];
      // A reference is the tile's base with the polygon's index in its low bits.
      if (con.userId < m.links.size()) m.links[con.userId].poly = base | static_cast<dtPolyRef>(con.poly);
    }
  }
  for (nav::LinkEntry& e : m.links) {
    const dtPoly* poly = nullptr;
    const dtMeshTile* t = nullptr;
    bool joined = false;
    if (e.poly && dtStatusSucceed(m.mesh->getTileAndPolyByRef(e.poly, &t, &poly))) {
      // Both ends must have found a polygon to land on.
      int ends = 0;
      // A connection's polygon gets one Detour link for each end that landed, so fewer than two
      // means it leads nowhere.
      for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = t->links[k].next) ++ends;
      joined = ends >= 2;
    }
    if (!joined && e.link)
      log::warning("navigation: off-mesh link on " + e.link->gameObject().name() + " does not reach the mesh at both ends");
    // Matches the flags of 0 the connection has in freshly loaded tiles; syncLinks starts from
    // this state.
    e.active = false;
  }
  m.syncLinks();
  // Agents are placed last, once islands and links have their flags.
  m.placeAll();
  return true;
}

// Loads the cached tiles into a new mesh, the same way after a build as on a reload. On false the
// mesh may be partly filled, and the caller frees it. The query object must already exist.
bool NavMeshSystem::Impl::initMesh() {
  mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&cacheParams))) return false;
  for (const auto& t : cache) {
    // Detour writes links into the tile data: it gets a copy, the cache stays as built.
    const int size = static_cast<int>(t.size());
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, t.data(), t.size());
    // With DT_TILE_FREE_DATA the mesh owns the copy once addTile succeeds; on failure it is still
    // ours to free.
    if (dtStatusFailed(mesh->addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(copy);
      return false;
    }
  }
  return dtStatusSucceed(query->init(mesh, nav::kMaxNodes));
}

// Recast drops small regions within a tile but must keep those touching a tile's edge; this
// drops every walkable island smaller than minRegionArea, wherever the tile edges fall. Islands
// joined by off-mesh links count as one.
void NavMeshSystem::Impl::dropSmallIslands() {
  // A flood fill along Detour's links, which cross tile edges. It uses an explicit stack, so a
  // large island cannot exhaust the call stack.
  const dtNavMesh& nm = *mesh;
  const int maxTiles = nm.getMaxTiles();
  std::vector<int> offset(static_cast<std::size_t>(maxTiles) + 1, 0);
  for (int ti = 0; ti < maxTiles; ++ti) {
    const dtMeshTile* t = nm.getTile(ti);
    // Running totals number the polygons of all tiles in one row: tiles with 5, 0 and 7 polygons
    // start at 0, 5 and 5, so polygon 3 of the last is number 8.
    offset[static_cast<std::size_t>(ti) + 1] = offset[static_cast<std::size_t>(ti)] + (t && t->header ? t->header->polyCount : 0);
  }
  const auto indexOf = [&](dtPolyRef ref) {
    unsigned int salt = 0, it = 0, ip = 0;
    nm.decodePolyId(ref, salt, it, ip);
    return offset[it] + static_cast<int>(ip);
  };
  std::vector<char> seen(static_cast<std::size_t>(offset.back()), 0);
  std::vector<dtPolyRef> island, stack;
  for (int ti = 0; ti < maxTiles; ++ti) {
    const dtMeshTile* tile = nm.getTile(ti);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = nm.getPolyRefBase(tile);
    for (int pi = 0; pi < tile->header->polyCount; ++pi) {
      if (seen[static_cast<std::size_t>(offset[static_cast<std::size_t>(ti)] + pi)]) continue;
      island.clear();
      stack.assign(1, base | static_cast<dtPolyRef>(pi));
      seen[static_cast<std::size_t>(offset[static_cast<std::size_t>(ti)] + pi)] = 1;
      float area = 0;
      while (!stack.empty()) {
        const dtPolyRef ref = stack.back();
        stack.pop_back();
        const dtMeshTile* t = nullptr;
        const dtPoly* p = nullptr;
        nm.getTileAndPolyByRefUnsafe(ref, &t, &p);
        // Off-mesh connections carry the fill onwards but add no area and stay out of the island,
        // so their flags are not touched here.
        if (p->getType() == DT_POLYTYPE_GROUND) {
          island.push_back(ref);
          const float* v0 = &t->verts[p->verts[0] * 3];
          for (int k = 2; k < p->vertCount; ++k) {
            const float* v1 = &t->verts[p->verts[k - 1] * 3];
            const float* v2 = &t->verts[p->verts[k] * 3];
            // The polygon is summed as a fan of triangles around its first vertex, seen from
            // above: a 2 by 2 square gives 2 plus 2. Slopes therefore count by their footprint.
            area += 0.5f * std::fabs((v1[0] - v0[0]) * (v2[2] - v0[2]) - (v2[0] - v0[0]) * (v1[2] - v0[2]));
          }
        }
        for (unsigned int k = p->firstLink; k != DT_NULL_LINK; k = t->links[k].next) {
          const dtPolyRef n = t->links[k].ref;
          if (!n) continue;
          const auto ni = static_cast<std::size_t>(indexOf(n));
          if (seen[ni]) continue;
          // Marked when pushed, not when popped, so a polygon reached from several neighbours is
          // stacked and measured once.
          seen[ni] = 1;
          stack.push_back(n);
        }
      }
      if (area < settings.minRegionArea)
        for (dtPolyRef ref : island) mesh->setPolyFlags(ref, 0);
    }
  }
}

bool NavMeshSystem::buildFromScene(const NavMeshBuildSettings& s) {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  appendStaticTriangles(impl_->engine, vertices, indices, s.layerMask);
  if (indices.empty()) {
    // Leaves the same state as a failed build(), which is not reached on this path.
    impl_->freeMesh();
    impl_->builtForScene = true;
    impl_->settings = s;
    log::warning("navigation: the scene has no level geometry; no navigation mesh");
    return false;
  }
  return build(vertices, indices, s);
}

}  // namespace eng
