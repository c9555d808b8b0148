#pragma once
// Draw items grouped into instanced batches: one draw call per prepared mesh
// (and per run of one mesh among see-through shapes, which keep their
// far-to-near order), each instance carrying its matrices and colour.
//
// A new kind of drawable that uses the unit meshes only needs DrawItems; one
// with a mesh or shader of its own gets a batch list and a pass of its own in
// SceneRenderer::Draw.
#include <cstdint>
#include <vector>

#include "app/window/core/SceneView.h"

namespace yw {

// What the lit and shadow shaders read per instance (attributes 2..10).
struct InstanceData {
  float model[16];   // unit mesh to world, column-major
  float normal[12];  // the normal matrix's three columns; normal[3] is 1 for emissive shapes
  float color[4];
  float rect[4];  // ray-cast spheres: the screen rectangle drawn (x0, y0, x1, y1 in -1..1)
};
static_assert(sizeof(InstanceData) == 36 * sizeof(float));

// Which prepared mesh a shape draws with. `detail` is the sphere's level
// (0 full, 1 middle, 2 low, or kSphereRayCast), the cylinder's (0 full, 1
// middle, 2 low), 1 for boxes whose depth is drawn first, or the capsule's
// height ratio in twentieths plus kCapsuleLevel times its level (0 full, 1
// middle, 2 low).
struct MeshKey {
  MeshKind kind = MeshKind::Box;
  int detail = 0;
  bool operator==(const MeshKey& o) const { return kind == o.kind && detail == o.detail; }
  bool operator<(const MeshKey& o) const {
    return kind != o.kind ? kind < o.kind : detail < o.detail;
  }
};

// `coarse`: the fewer-triangle spheres whatever their size on screen (shadows).
MeshKey MeshKeyFor(const DrawItem& d, bool coarse);

// A sphere drawn as a screen rectangle round its outline, each pixel casting
// a ray at the exact ellipsoid (SceneRenderer's sphere program): two
// triangles where a mesh takes hundreds, and a smoother outline.
constexpr int kSphereRayCast = 3;
constexpr int kCapsuleLevel = 1024;  // above any height ratio in twentieths
inline bool RayCast(const MeshKey& key) {
  return key.kind == MeshKind::Sphere && key.detail == kSphereRayCast;
}

// The rectangle of normalised device coordinates, clamped to the screen,
// that holds the outline of the sphere mesh's ellipsoid (diameter 1 under
// `model`, which may scale, turn and shear it) seen through `viewProj`.
// False, for the mesh to draw it instead, when part of it lies nearer than
// the near plane (the camera inside it or touching it) or `model` is flat.
// The rectangle is empty (x0 >= x1 or y0 >= y1) when the outline lies off
// screen.
bool SphereScreenRect(const Mat4& viewProj, const Mat4& model, glm::vec4& rect);

// Planes and boxes large on screen: the yard's ground, lawns, paths and
// walls are made of them, lying over one another across most of the screen
// with few triangles, so their depth is worth drawing before they are shaded.
// (Bounding radius over distance, about 11 degrees.)
constexpr float kDepthFirstSeen = 0.2f;
inline bool DrawnDepthFirst(const MeshKey& key) {
  return (key.kind == MeshKind::Box && key.detail == 1) || key.kind == MeshKind::Plane;
}

// Which program the lit pass shades a batch with: ray-cast spheres their
// own; boxes and planes, which have one normal per face, one that works out
// per face what the curved shapes' works out per pixel.
enum class LitShading { Curved, RayCastSphere, FlatFaces };
inline LitShading LitShadingFor(const MeshKey& key) {
  if (RayCast(key)) return LitShading::RayCastSphere;
  return key.kind == MeshKind::Box || key.kind == MeshKind::Plane ? LitShading::FlatFaces
                                                                  : LitShading::Curved;
}

struct Batch {
  MeshKey mesh;
  bool twoSided = false;  // planes are seen from both sides
  size_t first = 0;       // into BatchList::instances
  size_t count = 0;
};

struct BatchList {
  std::vector<InstanceData> instances;
  std::vector<Batch> batches;
  void clear() {
    instances.clear();
    batches.clear();
  }
};

enum class BatchOrder {
  ByMesh,  // opaque shapes, one batch per mesh: ray-cast spheres, then by MeshKey (boxes first)
  Kept,    // see-through shapes: their order kept, runs of one mesh merged
};

// Batches [begin, end) of a BatchList: one pass's draws.
struct BatchRange {
  size_t begin = 0, end = 0;
  bool empty() const { return begin == end; }
};

// `range`'s batches from its start for as long as `pred` holds of their
// mesh, and the rest.
struct SplitRange {
  BatchRange head, tail;
};
template <class Pred>
SplitRange SplitWhile(const BatchList& list, const BatchRange& range, Pred pred) {
  size_t split = range.begin;
  while (split < range.end && pred(list.batches[split].mesh)) ++split;
  return {{range.begin, split}, {split, range.end}};
}

// Appends the items whose mesh's box reaches into `viewProj`'s clip volume
// as new batches (never merged into batches added before). Spheres are ray
// cast where SphereScreenRect allows. For the shadow map (`shadowCasters`),
// only shapes that cast shadows, with coarse meshes where spheres are not ray
// cast, cylinders with as many sides as their size in the map's
// `shadowMapSize` texels needs, and never planes or glowing shapes.
BatchRange AddBatches(const std::vector<DrawItem>& items, const Mat4& viewProj, BatchOrder order,
                      bool shadowCasters, BatchList& out, int shadowMapSize = 2048);

}  // namespace yw
