#include "app/window/core/Batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>

namespace yw {

MeshKey MeshKeyFor(const DrawItem& d, bool coarse) {
  switch (d.mesh) {
    case MeshKind::Sphere: {
      // Fewer triangles for spheres that look small (and for shadows).
      const float seen = d.radius / std::max(d.distance, 0.01f);
      if (coarse || seen < 0.08f) return {MeshKind::Sphere, seen < 0.025f ? 2 : 1};
      return {MeshKind::Sphere, 0};
    }
    case MeshKind::Capsule:
      // Capsules of similar proportions share a mesh.
      return {MeshKind::Capsule,
              static_cast<int>(std::lround(std::clamp(d.capsuleRatio, 1.0f, 50.0f) * 20))};
    default:
      return {d.mesh, 0};
  }
}

namespace {

InstanceData Instance(const DrawItem& d) {
  InstanceData in;
  std::memcpy(in.model, &d.model[0][0], sizeof in.model);
  const glm::mat3 n = glm::inverseTranspose(glm::mat3(d.model));
  for (int c = 0; c < 3; ++c) {
    in.normal[c * 4] = n[c][0];
    in.normal[c * 4 + 1] = n[c][1];
    in.normal[c * 4 + 2] = n[c][2];
    in.normal[c * 4 + 3] = 0;
  }
  in.normal[3] = d.emissive ? 1.0f : 0.0f;
  in.color[0] = d.color.r;
  in.color[1] = d.color.g;
  in.color[2] = d.color.b;
  in.color[3] = std::clamp(d.color.a, 0.0f, 1.0f);
  return in;
}

void Append(BatchList& out, size_t firstBatch, const MeshKey& key, const DrawItem& d) {
  if (out.batches.size() == firstBatch || !(out.batches.back().mesh == key))
    out.batches.push_back(Batch{key, d.mesh == MeshKind::Plane, out.instances.size(), 0});
  out.instances.push_back(Instance(d));
  ++out.batches.back().count;
}

}  // namespace

BatchRange AddBatches(const std::vector<DrawItem>& items, const Mat4& viewProj, BatchOrder order,
                      bool shadowCasters, BatchList& out) {
  const size_t firstBatch = out.batches.size();
  struct Seen {
    MeshKey key;
    const DrawItem* item;
  };
  const ViewVolume view(viewProj);
  std::vector<Seen> seen;
  seen.reserve(items.size());
  for (const DrawItem& d : items) {
    if (shadowCasters && (!d.castShadows || d.emissive || d.mesh == MeshKind::Plane)) continue;
    if (!view.HoldsBox(d.model, MeshHalfHeight(d.mesh, d.capsuleRatio))) continue;  // out of sight
    seen.push_back({MeshKeyFor(d, shadowCasters), &d});
  }
  if (order == BatchOrder::ByMesh)
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Seen& a, const Seen& b) { return a.key < b.key; });
  for (const Seen& s : seen) Append(out, firstBatch, s.key, *s.item);
  return {firstBatch, out.batches.size()};
}

}  // namespace yw
