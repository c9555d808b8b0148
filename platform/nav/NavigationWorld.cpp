// The only file that sees Recast and Detour.
#include "platform/nav/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavSceneGeometry.h"

namespace yw {

namespace {

// Bounds the corner buffer RemainingDistance keeps on the stack, three floats for each point.
constexpr int kMaxPathPolys = 256;
constexpr float kArrive = 0.05f;         // closer than this to its end an agent has arrived
// Given to every crowd at init and also the upper clamp in AgentParams, so no agent is wider than
// the crowd was set up for.
constexpr float kMaxAgentRadius = 2.0f;  // the crowd's neighbour grid
// LoadBaked accepts a file only if it starts with these eight bytes, so a change to the file
// layout needs a change here.
constexpr char kBakeMagic[8] = {'Y', 'W', 'N', 'A', 'V', 'M', 'S', '1'};
// A Detour filter passes a polygon only if it shares a bit with the include flags, so a polygon
// left with flag 0 can't be reached.
constexpr unsigned short kWalkFlag = 1;  // poly flag of area 0

// 32-bit FNV-1a: XOR in a byte, then multiply, wrapping on overflow. The order of bytes matters,
// and SaveBaked and LoadBaked must both use this same function.
uint32_t Checksum(const unsigned char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// The size a tile's data must have for the counts in its header (the layout
// dtCreateNavMeshData writes), so a garbled file is refused before Detour
// reads past its end.
size_t TileDataSize(const dtMeshHeader& h) {
  // Each section is padded to four bytes on its own: 5 becomes 8, 8 stays 8. Padding only the
  // total would give another size.
  auto a4 = [](size_t x) { return (x + 3) & ~size_t(3); };
  // A negative count from a garbled header counts as 0 instead of wrapping round to a huge size.
  const auto n = [](int v) { return v < 0 ? size_t(0) : static_cast<size_t>(v); };
  return a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * n(h.vertCount)) +
         a4(sizeof(dtPoly) * n(h.polyCount)) + a4(sizeof(dtLink) * n(h.maxLinkCount)) +
         a4(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
         a4(sizeof(float) * 3 * n(h.detailVertCount)) +
         a4(sizeof(unsigned char) * 4 * n(h.detailTriCount)) +
         a4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
         a4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

Vec3 V(const float* f) {
  return Vec3(f[0], f[1], f[2]);
}

}  // namespace

// Owns the Detour objects. The query and the crowd both work on the mesh, so it is made first and
// freed last. Heights inside Detour are mesh heights, yOffset above those of scene objects;
// conversions happen at the border, in Nearest on the way in and by subtracting yOffset on the way
// out.
struct NavigationWorld::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int crowdCapacity = 0;
  std::vector<unsigned char> data;  // the tile as built, for SaveBaked
  // Recast lays its surface one cell height above the ground it was built
  // from: queries take ground points and objects stand this much lower.
  float yOffset = 0;
  dtQueryFilter filter;

  ~Impl() { Free(); }
  // Works at any stage of setup, since Detour's free functions accept null. The pointers must be
  // nulled because the other methods test them to learn whether there is a mesh.
  void Free() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    crowdCapacity = 0;
    data.clear();
  }

  // Takes a tile's data (checked) as the mesh; false with the reason.
  bool Install(std::vector<unsigned char> tile, float offset, std::string& error) {
    Free();
    yOffset = offset;
    // DT_TILE_FREE_DATA below makes the mesh release this buffer with dtFree, so it must come from
    // dtAlloc and can't be the vector's own memory.
    auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!buf) return error = "out of memory", false;
    std::memcpy(buf, tile.data(), tile.size());
    mesh = dtAllocNavMesh();
    if (!mesh ||
        dtStatusFailed(mesh->init(buf, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
      if (!mesh) dtFree(buf);
      Free();
      return error = "the navigation mesh data was refused", false;
    }
    // The second argument of init is the size of the search node pool.
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 4096))) {
      Free();
      return error = "the navigation mesh query could not start", false;
    }
    // Kept apart from the mesh's buffer, into which Detour writes links while in use. Filled only
    // once mesh and query stand, as SaveBaked takes empty data to mean there is nothing to bake.
    data = std::move(tile);
    // Any set flag lets a polygon through; only those with flag 0 stay shut.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
    // A starting size only; Update doubles it when an agent finds no slot.
    return MakeCrowd(64, error);
  }

  // Throws away the old crowd with all its agents, so every crowdIndex_ given out before is void
  // afterwards. A caller with agents in it must save their positions first and add them again. The
  // mesh must already exist.
  bool MakeCrowd(int capacity, std::string& error) {
    dtFreeCrowd(crowd);
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, kMaxAgentRadius, mesh)) {
      dtFreeCrowd(crowd);
      crowd = nullptr;
      crowdCapacity = 0;
      return error = "the crowd could not start", false;
    }
    crowdCapacity = capacity;
    return true;
  }

  // Takes a ground point but gives back a mesh point. With yOffset 0.2, a point at height 1.0 is
  // searched for at 1.2, and a result at 1.2 means ground at 1.0. Callers subtract yOffset before
  // handing the result to an object, but not before handing it to the crowd.
  bool Nearest(const Vec3& p, const Vec3& halfExtents, dtPolyRef& ref, Vec3& point,
               const dtQueryFilter& f) const {
    ref = 0;
    if (!query) return false;
    float nearest[3];
    const float c[3] = {p.x, p.y + yOffset, p.z};
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // The search succeeds even when the box holds no polygon; it then leaves ref at 0, so both
    // need testing.
    if (dtStatusFailed(query->findNearestPoly(c, e, &f, &ref, nearest)) || !ref) return false;
    point = V(nearest);
    return true;
  }
};

namespace {

// Runs Recast's steps in order: triangles to height field, compact field, regions, contours,
// polygons and detail mesh, then packs these into one Detour tile. Each step reads what the one
// before left, so they can't be reordered freely. `out` is written only on success; otherwise
// `error` holds the reason.
bool BuildTile(const std::vector<Vec3>& verts, const std::vector<int>& indices,
               const NavMeshBuildSettings& s, std::vector<unsigned char>& out, std::string& error) {
  if (verts.empty() || indices.size() < 3) return error = "no collider to walk on", false;
  // Written as negated comparisons so that NaN is refused as well: NaN > 0 is false.
  if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || !(s.agentHeight > 0) ||
      !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0) || !(s.agentMaxSlope > 0))
    return error = "cell sizes and agent height must be > 0, radius and climb >= 0", false;
  const int nverts = static_cast<int>(verts.size());
  const int ntris = static_cast<int>(indices.size() / 3);
  // Recast wants a flat float array; the assert below guarantees that Vec3 has no padding.
  // verts[0] exists because of the empty test above.
  const float* v = &verts[0].x;
  static_assert(sizeof(Vec3) == 3 * sizeof(float));

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // From here sizes are whole cells, rounded to the cautious side. With cell height 0.3, agent
  // height 2.0 needs 7 cells; with cell height 0.2, climb 0.5 allows 2; with cell size 0.2, radius
  // 0.5 keeps 3 cells clear.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // An edge limit of 12 world units, given in cells: 48 at cell size 0.25.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Both areas are counts of cells, so their real size follows the cell size: at 0.25, 64 cells
  // are 4 square units and 400 cells are 25.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(v, nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Memory and time grow with the number of columns. 4000 by 4000 cells, or 1000 by 1000 units at
  // cell size 0.25, is the largest square that still passes.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long>(cfg.width) * cfg.height > 16000000L)
    return error = "the scene is too large for one navigation tile at this cell size", false;

  rcContext ctx(false);
  // Its destructor releases all the intermediate data at every early return below. An allocation
  // may have come back null, which the test after it catches and the free functions accept.
  struct Owned {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Owned() {
      rcFreeHeightField(solid);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } m;
  if (!m.solid || !m.chf || !m.cset || !m.pmesh || !m.dmesh) return error = "out of memory", false;
  if (!rcCreateHeightfield(&ctx, *m.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                           cfg.ch))
    return error = "the height field could not be made", false;
  // Area 0 means not walkable; the call below marks only triangles that face up within the slope
  // limit. That relies on the outward winding from Tri. Unmarked triangles are still rasterised
  // and act as obstacles.
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, v, nverts, indices.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, v, nverts, indices.data(), areas.data(), ntris, *m.solid,
                            cfg.walkableClimb))
    return error = "the colliders could not be rasterised", false;
  // First makes low obstacles within climb height walkable, such as kerbs; the next two then take
  // away ledges and places with too little headroom. All three must come before the compact field,
  // which takes over only walkable spans.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid, *m.chf))
    return error = "the compact height field could not be made", false;
  // Pulls the walkable area back from walls and edges by the agent's radius, so a path for the
  // agent's centre point keeps its body clear. It has to happen before regions are cut from the
  // area.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf))
    return error = "the walkable area could not be eroded", false;
  // Monotone regions: no distance field, about half the build time of
  // watershed regions on a yard-sized scene, with a few more polygons.
  if (!rcBuildRegionsMonotone(&ctx, *m.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return error = "the walkable regions could not be found", false;
  if (!rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.cset))
    return error = "the region contours could not be traced", false;
  if (!rcBuildPolyMesh(&ctx, *m.cset, cfg.maxVertsPerPoly, *m.pmesh))
    return error = "the polygons could not be made", false;
  if (!rcBuildPolyMeshDetail(&ctx, *m.pmesh, *m.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                             *m.dmesh))
    return error = "the detail mesh could not be made", false;
  // Every step can succeed and still leave no polygon, for instance when all faces are too steep;
  // this gives that case its own message.
  if (m.pmesh->npolys == 0) return error = "nothing is walkable", false;
  for (int i = 0; i < m.pmesh->npolys; ++i) {
    // The flag must be set before the next line overwrites the area it is read from. Afterwards
    // all polygons are in area 0, the one SamplePosition tests as bit 0 of its mask.
    m.pmesh->flags[i] = m.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    m.pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams p{};
  p.verts = m.pmesh->verts;
  p.vertCount = m.pmesh->nverts;
  p.polys = m.pmesh->polys;
  p.polyAreas = m.pmesh->areas;
  p.polyFlags = m.pmesh->flags;
  p.polyCount = m.pmesh->npolys;
  p.nvp = m.pmesh->nvp;
  p.detailMeshes = m.dmesh->meshes;
  p.detailVerts = m.dmesh->verts;
  p.detailVertsCount = m.dmesh->nverts;
  p.detailTris = m.dmesh->tris;
  p.detailTriCount = m.dmesh->ntris;
  // Detour wants these three in world units, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, m.pmesh->bmin);
  rcVcopy(p.bmax, m.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  // The tree lets box searches such as findNearestPoly skip most polygons; its nodes are part of
  // the size TileDataSize adds up.
  p.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navSize = 0;
  if (!dtCreateNavMeshData(&p, &navData, &navSize))
    return error = "the navigation mesh data could not be made (too many vertices?)", false;
  // Detour allocated navData, so it is copied out and given back with dtFree.
  out.assign(navData, navData + navSize);
  dtFree(navData);
  return true;
}

}  // namespace

NavigationWorld::NavigationWorld(Engine& engine, std::string bakeDir)
    : engine_(engine), bakeDir_(std::move(bakeDir)), impl_(std::make_unique<Impl>()) {
  engine_.SetService<NavigationSystem>(this);
}

NavigationWorld::~NavigationWorld() {
  // Agents may outlive the world, so they must not keep a pointer to it. Their crowd slots need no
  // removal, as impl_ frees the whole crowd.
  for (auto* a : agents_) {
    a->world_ = nullptr;
    a->crowdIndex_ = -1;
  }
  // Another system may have been put in since; only our own entry is taken out.
  if (engine_.navigation() == this) engine_.SetService<NavigationSystem>(nullptr);
}

// Null when the engine has no navigation system or has one of another class, so callers must test
// the result.
const NavigationWorld* NavigationWorld::Of(const Engine& engine) {
  return dynamic_cast<const NavigationWorld*>(engine.navigation());
}

NavigationWorld* NavigationWorld::Of(Engine& engine) {
  return dynamic_cast<NavigationWorld*>(engine.navigation());
}

// --- The mesh -------------------------------------------------------------------

bool NavigationWorld::BuildFromScene(const NavMeshBuildSettings& s, std::string& error) {
  // The triangles are a copy of the scene at this moment; colliders that move later don't change
  // the mesh until the next build.
  const NavTriangles t = CollectStaticColliders(engine_, s.layerMask);
  return BuildFromTriangles(t.vertices, t.indices, s, error);
}

bool NavigationWorld::BuildFromTriangles(const std::vector<Vec3>& vertices,
                                         const std::vector<int>& indices,
                                         const NavMeshBuildSettings& s, std::string& error) {
  const auto t0 = std::chrono::steady_clock::now();
  // The old mesh goes before anything is checked, so a failed build leaves none rather than an
  // outdated one.
  ClearMesh();
  // Recast uses the indices without checking them, so a bad one would read outside the vertices.
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size())
      return error = "a triangle names a vertex that does not exist", false;
  std::vector<unsigned char> tile;
  if (!BuildTile(vertices, indices, s, tile, error)) return false;
  // One cell height is the amount by which Recast raises the surface, hence the offset.
  // lastBuildMs_ is set only when this point is reached; earlier failures keep the old time.
  const bool ok = impl_->Install(std::move(tile), s.cellHeight, error);
  lastBuildMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

// Writes the magic, size, checksum and yOffset, 20 bytes together, then the tile: 1000 bytes of
// data make a file of 1020. Numbers are in the machine's own byte order, and LoadBaked must read
// them in the same order.
bool NavigationWorld::SaveBaked(const std::string& path, std::string& error) const {
  if (impl_->data.empty()) return error = "there is no navigation mesh to bake", false;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    const uint32_t size = static_cast<uint32_t>(impl_->data.size());
    const uint32_t sum = Checksum(impl_->data.data(), impl_->data.size());
    f.write(kBakeMagic, sizeof kBakeMagic);
    f.write(reinterpret_cast<const char*>(&size), sizeof size);
    f.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    f.write(reinterpret_cast<const char*>(&impl_->yOffset), sizeof impl_->yOffset);
    f.write(reinterpret_cast<const char*>(impl_->data.data()),
            static_cast<std::streamsize>(impl_->data.size()));
    // Writes are buffered, so a full disk may show only now; the flush has to come before the
    // test. The enclosing block then closes the file ahead of the rename.
    f.flush();
    if (!f) {
      std::remove(tmp.c_str());
      return error = "\"" + path + "\" could not be written", false;
    }
  }
  // Replaced whole: a reader never sees half a file.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return error = "\"" + path + "\" could not be written", false;
  }
  return true;
}

// Reads what SaveBaked wrote, testing each value before it is used: the magic before the size, the
// size before memory is taken, the checksum before the tile header. As with a build, the old mesh
// is gone even if loading fails.
bool NavigationWorld::LoadBaked(const std::string& path, std::string& error) {
  const auto t0 = std::chrono::steady_clock::now();
  ClearMesh();
  std::ifstream f(path, std::ios::binary);
  if (!f) return error = "\"" + path + "\" cannot be read", false;
  char magic[sizeof kBakeMagic];
  uint32_t size = 0, sum = 0;
  float offset = 0;
  f.read(magic, sizeof magic);
  f.read(reinterpret_cast<char*>(&size), sizeof size);
  f.read(reinterpret_cast<char*>(&sum), sizeof sum);
  f.read(reinterpret_cast<char*>(&offset), sizeof offset);
  // A failed read keeps the stream in a failed state, so one test covers all four reads. The
  // offset lies outside the checksum and shifts every query and agent, so it gets its own range
  // test.
  if (!f || std::memcmp(magic, kBakeMagic, sizeof magic) != 0 || !std::isfinite(offset) ||
      std::abs(offset) > 10)
    return error = "\"" + path + "\" is not a baked navigation mesh", false;
  // The lower limit makes the header copy below possible; the upper one, 256 MiB, keeps a garbled
  // size from asking for a huge allocation.
  if (size < sizeof(dtMeshHeader) || size > (256u << 20))
    return error = "\"" + path + "\" has a bad size", false;
  std::vector<unsigned char> tile(size);
  f.read(reinterpret_cast<char*>(tile.data()), size);
  if (!f || f.gcount() != static_cast<std::streamsize>(size))
    return error = "\"" + path + "\" is cut short", false;
  if (Checksum(tile.data(), tile.size()) != sum)
    return error = "\"" + path + "\" is damaged (checksum)", false;
  dtMeshHeader h;
  // Copied to a local header so that its fields can be read whatever the alignment of the bytes.
  std::memcpy(&h, tile.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
    return error = "\"" + path + "\" was baked by another version", false;
  if (TileDataSize(h) != tile.size())
    return error = "\"" + path + "\" does not hold the mesh its header describes", false;
  const bool ok = impl_->Install(std::move(tile), offset, error);
  if (!ok) error = "\"" + path + "\": " + error;
  lastBuildMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

// Frees the mesh but keeps the agents listed. Their crowd slots vanish with the crowd, so the
// indices are reset, and agents with a destination are marked to ask for a path again once there
// is a new mesh.
void NavigationWorld::ClearMesh() {
  for (auto* a : agents_) {
    a->crowdIndex_ = -1;
    a->hasPath_ = a->pathPending_ = false;
    a->destinationChanged_ = a->hasDestination_;
  }
  impl_->Free();
}

bool NavigationWorld::hasMesh() const {
  return impl_->mesh != nullptr;
}

size_t NavigationWorld::polygonCount() const {
  if (!impl_->mesh) return 0;
  // Install makes a mesh of a single tile, so tile 0 holds all the polygons.
  const dtNavMesh* m = impl_->mesh;
  const dtMeshTile* t = m->getTile(0);
  return t && t->header ? static_cast<size_t>(t->header->polyCount) : 0;
}

// Only notes the wish; the build runs at the next EnsureMesh, from Update or SamplePosition.
// Several requests before that cost one build, and the last surface wins.
void NavigationWorld::RequestBuild(NavMeshSurface* surface) {
  if (surface_ && surface_.get() != surface)
    Log::Write("navigation: \"" + surface->object().Path() + "\" replaces the mesh of \"" +
               surface_->object().Path() + "\"");
  surface_ = Handle<NavMeshSurface>(surface);
  buildPending_ = true;
}

void NavigationWorld::SurfaceGone(NavMeshSurface* surface) {
  // A surface that was already replaced must not take down its successor's mesh. If the handle is
  // empty, the clearing goes ahead.
  if (surface_.get() != surface && surface_) return;
  surface_.reset();
  buildPending_ = false;
  ClearMesh();
}

void NavigationWorld::EnsureMesh() {
  if (!buildPending_) return;
  // Cleared before the attempt, so a failed build is logged once and not retried every frame;
  // another RequestBuild is needed to try again.
  buildPending_ = false;
  NavMeshSurface* s = surface_.get();
  if (!s) return;
  std::string error;
  bool ok;
  std::string what;
  // A baked file takes the place of building: the name "yard" is read as yard.navmesh in bakeDir_.
  if (!s->bakedFile.empty()) {
    ok = LoadBaked(bakeDir_ + "/" + s->bakedFile + ".navmesh", error);
    what = "read from " + s->bakedFile + ".navmesh";
  } else {
    ok = BuildFromScene(s->buildSettings(), error);
    what = "built";
  }
  if (!ok) {
    Log::Error("navigation mesh of \"" + s->object().Path() + "\": " + error);
    return;
  }
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", lastBuildMs_);
  Log::Write("navigation mesh of \"" + s->object().Path() + "\": " + what + ", " +
             std::to_string(polygonCount()) + " polygons, " + ms + " ms");
}

// --- Queries --------------------------------------------------------------------

bool NavigationWorld::SamplePosition(const Vec3& p, float maxDistance, NavMeshHit& hit,
                                     int areaMask) {
  // Reset first, so a caller that gets false sees no result of an earlier call. The mesh may be
  // built inside this call if a request is waiting.
  hit = NavMeshHit{};
  EnsureMesh();
  if (!impl_->query || !(maxDistance > 0) || !std::isfinite(maxDistance) || (areaMask & 1) == 0 ||
      !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    return false;
  dtPolyRef ref;
  Vec3 point;
  if (!impl_->Nearest(p, Vec3(maxDistance), ref, point, impl_->filter)) return false;
  point.y -= impl_->yOffset;
  const float d = glm::distance(p, point);
  // Nearest searches a box, whose corners reach further than maxDistance: with 1 they are about
  // 1.73 away. The real distance therefore decides, measured after the point is brought back to
  // ground height.
  if (d > maxDistance) return false;
  hit.position = point;
  hit.distance = d;
  hit.hit = true;
  return true;
}

// Returns three points per triangle, taken from the detail mesh. They are at mesh height, with
// yOffset still in them.
std::vector<Vec3> NavigationWorld::DebugTriangles() const {
  std::vector<Vec3> out;
  if (!impl_->mesh) return out;
  const dtNavMesh* m = impl_->mesh;
  for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
    const dtMeshTile* tile = m->getTile(ti);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      // Off-mesh links are polygons too but have no detail triangles.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        // Each detail triangle takes four bytes: three corner numbers and one of flags.
        const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          // Corner numbers below vertCount name the polygon's own corners, the rest its extra
          // detail points. In a polygon of 5 corners, 3 is its fourth corner and 6 is detail point
          // vertBase + 1.
          const float* v = t[k] < poly.vertCount
                               ? &tile->verts[poly.verts[t[k]] * 3]
                               : &tile->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3];
          out.push_back(V(v));
        }
      }
    }
  }
  return out;
}

// --- Agents ---------------------------------------------------------------------

void NavigationWorld::Add(NavMeshAgent* a) {
  // Adding an agent twice would make Update handle it twice a frame. A new agent gets its crowd
  // slot only at the next Update, so adding works before there is a mesh.
  if (std::find(agents_.begin(), agents_.end(), a) != agents_.end()) return;
  agents_.push_back(a);
  a->world_ = this;
  a->crowdIndex_ = -1;
  a->destinationChanged_ = a->hasDestination_;
}

void NavigationWorld::Remove(NavMeshAgent* a) {
  auto it = std::find(agents_.begin(), agents_.end(), a);
  if (it == agents_.end()) return;
  // Frees the slot for another agent; without a slot or a crowd there is nothing to free.
  if (a->crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->crowdIndex_);
  a->crowdIndex_ = -1;
  a->hasPath_ = a->pathPending_ = false;
  a->velocity_ = Vec3(0);
  agents_.erase(it);
}

void NavigationWorld::ResetAgent(NavMeshAgent& a) {
  if (a.crowdIndex_ < 0 || !impl_->crowd) return;
  impl_->crowd->resetMoveTarget(a.crowdIndex_);
  // With the end set to where the agent stands, RemainingDistance gives 0 instead of the way to
  // the old end.
  a.pathEnd_ = V(impl_->crowd->getAgent(a.crowdIndex_)->npos);
}

namespace {

dtCrowdAgentParams AgentParams(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  // Settings are forced into ranges the crowd can work with: a radius of 3 becomes 2, and negative
  // speeds become 0.
  p.radius = glm::clamp(a.radius, 0.05f, kMaxAgentRadius);
  p.height = std::max(a.height, 0.1f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = std::max(a.speed, 0.0f);
  // Both ranges grow with the agent: radius 0.5 gives 6 for neighbours and 15 for shortening the
  // path.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  // No separation: it pushes agents apart across the whole query range
  // (metres), which near a destination outweighs the slowed pull towards it,
  // so two agents with ends a few metres apart would hang short of both for
  // ever. Avoidance alone keeps them from walking into each other.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 0;
  p.queryFilterType = 0;
  return p;
}

// True from the request until the crowd has a path or gives up; no target, a valid path and a
// failure all count as not pending.
bool IsPending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Works wholly at mesh height, since npos, the corners and pathEnd_ all are. Update uses it to
// detect arrival, so a value that is too small would stop an agent early.
float NavigationWorld::RemainingDistance(const NavMeshAgent& a) const {
  if (a.crowdIndex_ < 0 || !impl_->crowd) return 0;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  const Vec3 pos = V(ag->npos);
  if (a.arrived_ || ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
      ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
    return a.hasDestination_ ? glm::distance(pos, a.pathEnd_) : 0;
  // Infinity stays above any finite stopping distance, so an unfinished search can't look like
  // arrival.
  if (IsPending(ag->targetState)) return std::numeric_limits<float>::infinity();
  // The corners the crowd keeps reach the end of most paths; longer ones are
  // walked out along the corridor.
  const int nc = ag->ncorners;
  if (nc == 0) return glm::distance(pos, V(ag->corridor.getTarget()));
  // The end flag on the last corner says that the list reaches the target. From (0,0,0) by (3,0,0)
  // to (3,0,4) the sum is 3 + 4 = 7.
  if (ag->cornerFlags[nc - 1] & DT_STRAIGHTPATH_END) {
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < nc; ++i) {
      const Vec3 c = V(&ag->cornerVerts[i * 3]);
      d += glm::distance(prev, c);
      prev = c;
    }
    return d;
  }
  // The listed corners stop short of the target, so the whole corridor is pulled straight and
  // measured from the agent's position.
  float pts[kMaxPathPolys * 3];
  int n = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(
          ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
          pts, nullptr, nullptr, &n, kMaxPathPolys)) ||
      n == 0)
    return glm::distance(pos, V(ag->corridor.getTarget()));
  float d = 0;
  Vec3 prev = pos;
  for (int i = 0; i < n; ++i) {
    d += glm::distance(prev, V(&pts[i * 3]));
    prev = V(&pts[i * 3]);
  }
  return d;
}

// Works in three passes: bring the crowd in line with what changed on the objects and agents, step
// the crowd once, then write positions, speed and heading back. Changes made to an agent during a
// frame thus take effect at the next Update.
void NavigationWorld::Update(float dt) {
  EnsureMesh();
  Impl& m = *impl_;
  if (!m.crowd) {
    // Without a crowd nobody moves; otherwise agents would go on reporting their last speed.
    for (auto* a : agents_) a->velocity_ = Vec3(0);
    return;
  }
  // Least search distance in each direction, so that a thin agent standing a little off the mesh
  // still finds it.
  const float placeExtents = 1.0f;
  for (auto* a : agents_) {
    if (!a->isShownAndEnabled()) continue;
    const Vec3 pos = a->object().position();
    // Moved from outside since the last frame: the agent goes where the object is.
    if (a->crowdIndex_ >= 0 && glm::distance(pos, a->lastWritten_) > 1e-3f) {
      // The crowd agent's corridor begins at the old place, so it is taken out and added again
      // below. An agent that had already arrived isn't sent back to its destination after such a
      // move.
      m.crowd->removeAgent(a->crowdIndex_);
      a->crowdIndex_ = -1;
      a->destinationChanged_ = a->hasDestination_ && !a->arrived_;
    }
    if (a->crowdIndex_ < 0) {
      dtPolyRef ref;
      Vec3 at;
      const Vec3 ext(std::max(a->radius, placeExtents), std::max(a->height, placeExtents),
                     std::max(a->radius, placeExtents));
      if (!m.Nearest(pos, ext, ref, at, m.filter)) {
        // Placing is tried again every frame, but the message comes once until the agent has been
        // placed.
        if (!a->warnedOffMesh_) {
          a->warnedOffMesh_ = true;
          Log::Write("navigation: agent \"" + a->object().Path() +
                     "\" is not near the navigation mesh and stays where it is");
        }
        continue;
      }
      const dtCrowdAgentParams p = AgentParams(*a);
      const float fp[3] = {at.x, at.y, at.z};
      int idx = m.crowd->addAgent(fp, &p);
      if (idx < 0) {
        // Full: a crowd twice the size takes every agent again, paths replanned.
        std::string err;
        // Positions must be saved before MakeCrowd destroys the old crowd. Agents without a slot
        // get a dummy entry, so that `where` keeps the same numbering as agents_.
        std::vector<Vec3> where;
        for (auto* b : agents_)
          where.push_back(b->crowdIndex_ >= 0 ? V(m.crowd->getAgent(b->crowdIndex_)->npos)
                                              : Vec3(0));
        if (!m.MakeCrowd(m.crowdCapacity * 2, err)) {
          Log::Error("navigation: " + err);
          return;
        }
        for (size_t i = 0; i < agents_.size(); ++i) {
          NavMeshAgent* b = agents_[i];
          // Not yet placed, like the agent being handled now; it is added in its own turn.
          if (b->crowdIndex_ < 0) continue;
          const dtCrowdAgentParams bp = AgentParams(*b);
          b->crowdIndex_ = m.crowd->addAgent(&where[i].x, &bp);
          b->destinationChanged_ = b->hasDestination_ && !b->arrived_;
        }
        idx = m.crowd->addAgent(fp, &p);
        if (idx < 0) continue;
      }
      a->crowdIndex_ = idx;
      a->warnedOffMesh_ = false;
      // The object is set down on the mesh at once, so it may jump by up to the search distance.
      a->object().SetPosition(at - Vec3(0, m.yOffset, 0));
      a->lastWritten_ = a->object().position();
      // Values unlike normal settings, so the comparison below sends the parameters again for the
      // new slot.
      std::fill(std::begin(a->lastParams_), std::end(a->lastParams_), -1.0f);
      if (a->hasDestination_ && !a->arrived_) a->destinationChanged_ = true;
    }
    const float params[5] = {a->speed, a->acceleration, a->radius, a->height, 0};
    // Only the four real settings are compared; the crowd is told only when one of them has
    // changed.
    if (!std::equal(params, params + 4, a->lastParams_)) {
      std::copy(params, params + 5, a->lastParams_);
      const dtCrowdAgentParams p = AgentParams(*a);
      m.crowd->updateAgentParameters(a->crowdIndex_, &p);
    }
    if (a->isStopped != a->wasStopped_) {
      a->wasStopped_ = a->isStopped;
      if (a->isStopped) {
        // Stopping drops the crowd's target but not the destination, so resuming asks for a fresh
        // path from wherever the agent then stands.
        m.crowd->resetMoveTarget(a->crowdIndex_);
      } else if (a->hasDestination_ && !a->arrived_) {
        a->destinationChanged_ = true;
      }
    }
    if (a->destinationChanged_ && !a->isStopped) {
      // Cleared before the search, so a destination off the mesh isn't looked up again each frame.
      a->destinationChanged_ = false;
      dtPolyRef ref;
      Vec3 end;
      if (!m.Nearest(a->destination_, Vec3(NavMeshAgent::kDestinationSearch), ref, end, m.filter)) {
        // Nowhere near the mesh: the agent stops where it stands.
        m.crowd->resetMoveTarget(a->crowdIndex_);
        a->pathEnd_ = V(m.crowd->getAgent(a->crowdIndex_)->npos);
        a->arrived_ = true;
        a->pathPending_ = a->hasPath_ = false;
      } else {
        // Only queues the request; crowd updates do the search, which may take several frames, so
        // the path is pending until then.
        m.crowd->requestMoveTarget(a->crowdIndex_, ref, &end.x);
        a->pathEnd_ = end;
        a->arrived_ = false;
        a->pathPending_ = true;
      }
    }
  }

  m.crowd->update(dt, nullptr);

  for (auto* a : agents_) {
    if (a->crowdIndex_ < 0 || !a->isShownAndEnabled()) continue;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
    // Read after the step, as the update may have finished or failed the path search.
    a->pathPending_ = IsPending(ag->targetState);
    a->hasPath_ = ag->targetState == DT_CROWDAGENT_TARGET_VALID && !a->arrived_;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !a->arrived_ && !a->isStopped) {
      a->pathEnd_ = V(ag->corridor.getTarget());
      const float rem = RemainingDistance(*a);
      // With stoppingDistance 2 an agent halts at 1.9 and stays there; with 0 it halts below
      // kArrive and is moved the last bit onto the end.
      if (rem <= a->stoppingDistance || rem < kArrive) {
        if (rem < kArrive) dtVcopy(ag->npos, &a->pathEnd_.x);  // arrived: stand on the end
        m.crowd->resetMoveTarget(a->crowdIndex_);
        // All three velocities are cleared, or the crowd would let the agent coast on past its
        // stop.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        a->arrived_ = true;
        a->hasPath_ = false;
      }
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED && !a->arrived_) {
      // No path was found: the agent counts as arrived where it stands, so it isn't left waiting.
      a->pathEnd_ = V(ag->npos);
      a->arrived_ = true;
      a->hasPath_ = false;
    }
    const Vec3 p = V(ag->npos) - Vec3(0, m.yOffset, 0);
    a->velocity_ = V(ag->vel);
    a->object().SetPosition(p);
    // Read back from the object instead of taken from p, so rounding inside SetPosition can't look
    // like a move from outside next frame.
    a->lastWritten_ = a->object().position();
    const Vec2 flat(a->velocity_.x, a->velocity_.z);
    // At very low speed the direction of movement is unsteady and would make the agent twitch.
    if (a->updateRotation && glm::length(flat) > 0.1f && dt > 0) {
      // flat.y holds z, so heading 0 looks along +z and 90 along +x.
      const float want = glm::degrees(std::atan2(flat.x, flat.y));
      const float have = a->object().eulerAngles().y;
      // Takes the short way round: want 170 and have -170 give 880, which wraps to 160 and ends as
      // -20 instead of 340.
      float diff = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
      const float step = a->angularSpeed * dt;
      // Limits the turn per frame: 120 degrees a second at dt 0.05 allows 6 degrees.
      diff = glm::clamp(diff, -step, step);
      // Built from the heading alone, so any tilt the object had is lost.
      a->object().SetRotation(glm::angleAxis(glm::radians(have + diff), Vec3(0, 1, 0)));
    }
  }
}

}  // namespace yw
