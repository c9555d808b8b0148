/*
 * Walks the scene tree and copies the surfaces of its standing colliders into one list of vertices
 * and triangle indices, ready for a mesh build. CollectStaticColliders starts Walk at each root;
 * Walk picks the colliders and passes their volumes to AppendGeometry, which chooses the shape
 * builder. The builders add points through Vertex and faces through Tri, all appending to the same
 * NavTriangles, so each must offset its indices by the vertices already there. Tri alone decides
 * the winding, so the builders may list corners in either direction.
 */
#include "platform/nav/NavSceneGeometry.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {

namespace {

// Corners lie on the true circle, so flat sides cut slightly inside it: at radius 1 the middle of
// a side is about 0.966 from the axis.
constexpr int kSides = 12;

// Adds a triangle wound so that its normal points away from `inside`.
void Tri(NavTriangles& out, int a, int b, int c, const Vec3& inside) {
  const Vec3& va = out.vertices[static_cast<size_t>(a)];
  const Vec3& vb = out.vertices[static_cast<size_t>(b)];
  const Vec3& vc = out.vertices[static_cast<size_t>(c)];
  const Vec3 n = glm::cross(vb - va, vc - va);
  // The cross product's squared length is near zero for a sliver or repeated corners; such a face
  // has no usable normal and is dropped.
  if (glm::dot(n, n) < 1e-12f) return;
  const Vec3 centroid = (va + vb + vc) / 3.0f;
  // A normal pointing towards the inside means the corners run the wrong way round; swapping two
  // of them turns it. This holds for convex solids with `inside` at their centre.
  if (glm::dot(n, centroid - inside) < 0) std::swap(b, c);
  out.indices.insert(out.indices.end(), {a, b, c});
}

int Vertex(NavTriangles& out, const Vec3& v) {
  out.vertices.push_back(v);
  return static_cast<int>(out.vertices.size()) - 1;
}

void Box(const ColliderGeometry& g, NavTriangles& out) {
  const Vec3 h = g.halfExtents;
  const int base = static_cast<int>(out.vertices.size());
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks a side of one axis: i = 5 (binary 101) is +x, -y, +z.
    const Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    Vertex(out, g.position + g.rotation * local);
  }
  // The six faces as corner quads (bit 0 = x, bit 1 = y, bit 2 = z).
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    Tri(out, base + f[0], base + f[1], base + f[2], g.position);
    Tri(out, base + f[0], base + f[2], base + f[3], g.position);
  }
}

// A prism of kSides along the geometry's axis (capsules as their full height).
void Prism(const ColliderGeometry& g, NavTriangles& out) {
  Vec3 axis(0), u(0), v(0);
  // The other two axes follow cyclically: with axis 1 (y), u is z (2) and v is x (0), so u and v
  // span the end caps.
  axis[g.axis] = 1;
  u[(g.axis + 1) % 3] = 1;
  v[(g.axis + 2) % 3] = 1;
  axis = g.rotation * axis;
  u = g.rotation * u;
  v = g.rotation * v;
  const Vec3 half = axis * (g.height * 0.5f);
  const int top = Vertex(out, g.position + half);
  const int bottom = Vertex(out, g.position - half);
  const int ring = static_cast<int>(out.vertices.size());
  for (int i = 0; i < kSides; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSides;
    const Vec3 r = (u * std::cos(a) + v * std::sin(a)) * g.radius;
    Vertex(out, g.position + half + r);
    Vertex(out, g.position - half + r);
  }
  for (int i = 0; i < kSides; ++i) {
    const int j = (i + 1) % kSides;
    // Top and bottom rim points alternate: for i = 3 they are ring + 6 and ring + 7, and the next
    // pair is ring + 8 and ring + 9. The modulo joins side 11 back to side 0.
    const int ti = ring + 2 * i, bi = ti + 1, tj = ring + 2 * j, bj = tj + 1;
    Tri(out, top, ti, tj, g.position);
    Tri(out, bottom, bi, bj, g.position);
    Tri(out, ti, bi, bj, g.position);
    Tri(out, ti, bj, tj, g.position);
  }
}

void Sphere(const ColliderGeometry& g, NavTriangles& out) {
  const int rings = 6;
  const int base = static_cast<int>(out.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    const float phi = 3.14159265f * static_cast<float>(r) / rings;
    for (int i = 0; i < kSides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSides;
      Vertex(out, g.position + g.radius * Vec3(std::sin(phi) * std::cos(a), std::cos(phi),
                                               std::sin(phi) * std::sin(a)));
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < kSides; ++i) {
      // At the poles a whole ring falls onto one point, so one triangle of each quad collapses and
      // Tri leaves it out.
      const int j = (i + 1) % kSides;
      const int a = base + r * kSides + i, b = base + r * kSides + j;
      const int c = base + (r + 1) * kSides + i, d = base + (r + 1) * kSides + j;
      Tri(out, a, c, d, g.position);
      Tri(out, a, d, b, g.position);
    }
}

bool MovesByItself(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->removed() &&
        (dynamic_cast<const NavMeshAgent*>(c.get()) || dynamic_cast<const CharacterBody*>(c.get())))
      return true;
  return false;
}

void Walk(const SceneObject& o, uint32_t mask, NavTriangles& out) {
  // Returning here skips the whole subtree, so a collider carried by a moving parent is left out
  // too.
  if (!o.shownInHierarchy() || o.removed() || MovesByItself(o)) return;
  // Keeps the shift below within 32 bits: layer 40 counts as 31.
  const int layer = glm::clamp(o.layer(), 0, 31);
  if (mask & (1u << layer))
    for (const auto& c : o.components()) {
      const auto* col = dynamic_cast<const Collider*>(c.get());
      if (!col || col->removed() || !col->enabled() || col->isTrigger) continue;
      const size_t before = out.indices.size();
      AppendGeometry(col->Geometry(), out);
      // Counted only if triangles were added, so a volume of kind None or without size doesn't
      // count.
      if (out.indices.size() > before) ++out.colliders;
    }
  // Children are visited even when this object's own layer is masked out; each is tested on its
  // own layer.
  for (const auto* ch : o.children()) Walk(*ch, mask, out);
}

bool Finite(const ColliderGeometry& g) {
  auto ok = [](const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  return ok(g.position) && ok(g.halfExtents) && std::isfinite(g.radius) &&
         std::isfinite(g.height) && std::isfinite(g.rotation.w) && std::isfinite(g.rotation.x) &&
         std::isfinite(g.rotation.y) && std::isfinite(g.rotation.z);
}

}  // namespace

void AppendGeometry(const ColliderGeometry& g, NavTriangles& out) {
  // One NaN would pass Tri's sliver test, as comparisons with NaN are false, and spoil the bounds
  // of the whole build.
  if (!Finite(g)) return;
  switch (g.kind) {
    case ColliderGeometry::Box:
      Box(g, out);
      break;
    case ColliderGeometry::Sphere:
      if (g.radius > 0) Sphere(g, out);
      break;
    case ColliderGeometry::Capsule:
    case ColliderGeometry::Cylinder:
      if (g.radius > 0 && g.height > 0) Prism(g, out);
      break;
    case ColliderGeometry::None:
      break;
  }
}

NavTriangles CollectStaticColliders(const Engine& engine, uint32_t layerMask) {
  NavTriangles out;
  for (const auto* root : engine.roots()) Walk(*root, layerMask, out);
  return out;
}

}  // namespace yw
