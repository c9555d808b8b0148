/*
 * Ties the scene's navigation mesh to this component's life: being shown requests a build, Start
 * makes sure that the mesh exists, and removal tells the world that the surface is gone. The
 * component holds only settings; the mesh belongs to NavigationWorld, and each hook does nothing
 * when the engine has no such world.
 */
#include "platform/nav/NavMeshSurface.h"

#include <cctype>

#include "platform/nav/NavigationWorld.h"

namespace yw {

void NavMeshSurface::Register(TypeRegistry& r) {
  r.Add<NavMeshSurface>()
      .Field("cellSize", &NavMeshSurface::cellSize)
      .Field("cellHeight", &NavMeshSurface::cellHeight)
      .Field("agentHeight", &NavMeshSurface::agentHeight)
      .Field("agentRadius", &NavMeshSurface::agentRadius)
      .Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
      .Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
      .Field("layerMask", &NavMeshSurface::layerMask)
      .Field("bakedFile", &NavMeshSurface::bakedFile)
      .Property<int>(
          "polygons",
          [](const NavMeshSurface& s) {
            // The count comes from the engine's world, not from this surface, and reads 0 without
            // a mesh; writes are ignored.
            const NavigationWorld* w = NavigationWorld::Of(s.engine());
            return w && w->hasMesh() ? static_cast<int>(w->polygonCount()) : 0;
          },
          [](NavMeshSurface&, const int&) {})
      .Validate([](const NavMeshSurface& s) {
        // Negated comparisons make NaN fail as well. Checks run in order, and the first failure is
        // the one reported.
        if (!(s.cellSize >= 0.05f) || !(s.cellHeight >= 0.02f))
          return std::string("cellSize: cellSize must be >= 0.05 and cellHeight >= 0.02");
        if (!(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0) ||
            !(s.agentMaxSlope > 0 && s.agentMaxSlope < 90))
          return std::string(
              "agentHeight: agent height > 0, radius and climb >= 0, slope between 0 and 90");
        // A name, not a path: the file stays inside the assets' navmesh folder.
        for (char c : s.bakedFile)
          if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return std::string("bakedFile: a name of letters, digits, '_' and '-'");
        return std::string();
      });
}

// bakedFile is not among the copied values, so these settings alone do not tell whether a baked
// mesh is named.
NavMeshBuildSettings NavMeshSurface::buildSettings() const {
  NavMeshBuildSettings b;
  b.cellSize = cellSize;
  b.cellHeight = cellHeight;
  b.agentHeight = agentHeight;
  b.agentRadius = agentRadius;
  b.agentMaxClimb = agentMaxClimb;
  b.agentMaxSlope = agentMaxSlope;
  // The default of -1 converts to 0xFFFFFFFF, which selects all 32 layers.
  b.layerMask = static_cast<uint32_t>(layerMask);
  return b;
}

void NavMeshSurface::OnShown() {
  if (auto* w = NavigationWorld::Of(engine())) w->RequestBuild(this);
}

void NavMeshSurface::Start() {
  if (auto* w = NavigationWorld::Of(engine())) w->EnsureMesh();
}

// Tied to removal rather than hiding: this class has no OnHidden, so hiding the object does not
// report the surface as gone.
void NavMeshSurface::OnRemoved() {
  if (auto* w = NavigationWorld::Of(engine())) w->SurfaceGone(this);
}

}  // namespace yw
