#include "app/window/core/Batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_access.hpp>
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
    case MeshKind::Box:
      // Boxes large on screen (the ground's, lawns, paths, walls) have their
      // depth drawn first; small ones (rails, posts, litter) would only add
      // triangles to that pass.
      if (coarse) return {MeshKind::Box, 0};
      return {MeshKind::Box, d.radius / std::max(d.distance, 0.01f) >= kDepthFirstSeen ? 1 : 0};
    case MeshKind::Cylinder: {
      if (coarse) return {MeshKind::Cylinder, 0};
      // Fewer sides where the caps' corners would lie within half a pixel of
      // the round outline, judged at the near end of the shape.
      const float capRadius =
          0.5f * std::max(glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[2])));
      const float seen = capRadius / std::max(d.distance - d.radius, 0.01f);
      return {MeshKind::Cylinder, seen >= 0.025f ? 0 : seen >= 0.006f ? 1 : 2};
    }
    case MeshKind::Capsule: {
      // Capsules of similar proportions share a mesh; those small on screen
      // take fewer sides, as cylinders do (12 and 8 round, for the corners to
      // stay within half a pixel).
      const int ratio = static_cast<int>(std::lround(std::clamp(d.capsuleRatio, 1.0f, 50.0f) * 20));
      if (coarse) return {MeshKind::Capsule, ratio};
      const float seen =
          0.5f * glm::length(Vec3(d.model[0])) / std::max(d.distance - d.radius, 0.01f);
      return {MeshKind::Capsule, ratio + kCapsuleLevel * (seen >= 0.015f   ? 0
                                                          : seen >= 0.007f ? 1
                                                                           : 2)};
    }
    default:
      return {d.mesh, 0};
  }
}

namespace {

// The inner product of planes through the dual of the sphere mesh's quadric
// (x.x = 1/4): a plane touches the sphere where it is zero.
float Dual(const glm::vec4& a, const glm::vec4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z - 4 * a.w * b.w;
}

}  // namespace

bool SphereScreenRect(const Mat4& viewProj, const Mat4& model, glm::vec4& rect) {
  const float det = glm::determinant(glm::mat3(model));
  if (!std::isfinite(det) || std::fabs(det) < 1e-9f) return false;
  // Rows of the sphere's object-to-clip matrix are its clip planes pulled
  // back into object space.
  const Mat4 t = viewProj * model;
  const glm::vec4 rx = glm::row(t, 0), ry = glm::row(t, 1), rz = glm::row(t, 2),
                  rw = glm::row(t, 3);
  // Every point beyond the near plane (z + w > 0 in clip space), with room
  // to spare for rounding: then w > 0 over the whole sphere too, and its
  // outline is an ellipse.
  const glm::vec4 nearPlane = rz + rw;
  const float nearReach = 0.5f * glm::length(Vec3(nearPlane));
  if (!(nearPlane.w - nearReach > 1e-4f * (std::fabs(nearPlane.w) + nearReach))) return false;
  // x_clip = b w_clip touches the sphere where (rx - b rw) is a tangent plane:
  // a quadratic in b whose two roots are the outline's left and right sides
  // (the top and bottom for y). Its leading term is negative here.
  const float a = Dual(rw, rw);
  auto bounds = [&](const glm::vec4& r, float& lo, float& hi) {
    const float b = Dual(r, rw), c = Dual(r, r);
    const float root = std::sqrt(std::max(b * b - a * c, 0.0f));
    const float p = (b + root) / a, q = (b - root) / a;
    // A hair wider than exact, so rounding never trims a pixel off the outline.
    const float pad = 1e-4f * (1 + std::fabs(p) + std::fabs(q));
    lo = std::max(std::min(p, q) - pad, -1.0f);
    hi = std::min(std::max(p, q) + pad, 1.0f);
  };
  bounds(rx, rect.x, rect.z);
  bounds(ry, rect.y, rect.w);
  return true;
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
  std::fill(std::begin(in.rect), std::end(in.rect), 0.0f);
  return in;
}

void Append(BatchList& out, size_t firstBatch, const MeshKey& key, const DrawItem& d,
            const glm::vec4& rect) {
  if (out.batches.size() == firstBatch || !(out.batches.back().mesh == key))
    out.batches.push_back(Batch{key, d.mesh == MeshKind::Plane, out.instances.size(), 0});
  out.instances.push_back(Instance(d));
  std::memcpy(out.instances.back().rect, &rect[0], sizeof rect);
  ++out.batches.back().count;
}

}  // namespace

BatchRange AddBatches(const std::vector<DrawItem>& items, const Mat4& viewProj, BatchOrder order,
                      bool shadowCasters, BatchList& out, int shadowMapSize) {
  const size_t firstBatch = out.batches.size();
  // Map texels per metre across the sun's (orthographic) view.
  const float texelsPerMetre =
      0.5f * static_cast<float>(shadowMapSize) *
      std::max(glm::length(Vec3(glm::row(viewProj, 0))), glm::length(Vec3(glm::row(viewProj, 1))));
  struct Seen {
    MeshKey key;
    const DrawItem* item;
    glm::vec4 rect;
  };
  const ViewVolume view(viewProj);
  std::vector<Seen> seen;
  seen.reserve(items.size());
  for (const DrawItem& d : items) {
    if (shadowCasters && (!d.castShadows || d.emissive || d.mesh == MeshKind::Plane)) continue;
    if (!view.HoldsBox(d.model, MeshHalfHeight(d.mesh, d.capsuleRatio))) continue;  // out of sight
    glm::vec4 rect(0);
    if (d.mesh == MeshKind::Sphere && SphereScreenRect(viewProj, d.model, rect)) {
      if (rect.x >= rect.z || rect.y >= rect.w) continue;  // its outline is off screen
      seen.push_back({{MeshKind::Sphere, kSphereRayCast}, &d, rect});
      continue;
    }
    MeshKey key = MeshKeyFor(d, shadowCasters);
    if (shadowCasters && (d.mesh == MeshKind::Cylinder || d.mesh == MeshKind::Capsule)) {
      // Fewer sides where the corners lie within a quarter texel of the
      // round outline (the filtered edges spread over three and a half).
      const float texels = texelsPerMetre * 0.5f *
                           std::max(glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[2])));
      if (d.mesh == MeshKind::Cylinder)
        key.detail = texels >= 12 ? 0 : texels >= 3 ? 1 : 2;
      else
        key.detail += kCapsuleLevel * (texels >= 7 ? 0 : texels >= 3 ? 1 : 2);
    }
    seen.push_back({key, &d, rect});
  }
  // Ray-cast spheres first: they write their own depth, so their pixels are
  // shaded before the depth test in any order, while the meshes drawn after
  // them are spared what the spheres cover.
  if (order == BatchOrder::ByMesh)
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
      const bool ra = RayCast(a.key), rb = RayCast(b.key);
      return ra != rb ? ra : a.key < b.key;
    });
  for (const Seen& s : seen) Append(out, firstBatch, s.key, *s.item, s.rect);
  return {firstBatch, out.batches.size()};
}

}  // namespace yw
