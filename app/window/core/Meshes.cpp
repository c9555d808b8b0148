/*
 * Builds indexed triangle lists for the unit shapes, each from vertices that carry their own
 * outward normal. The builders add corners in whatever rotation is handy, then finish with one
 * pass that flips the triangles facing inward, so that pass must come after the last index is
 * added. Spheres and capsules share one ring builder and differ only in the angles and vertical
 * offsets they hand it.
 */
#include "app/window/core/Meshes.h"

#include <algorithm>
#include <cmath>

namespace yw {

namespace {

constexpr float kPi = 3.14159265358979f;

// Puts each triangle's corners in the outward order, judged by its vertex normals.
void OrientOutward(MeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const auto& a = m.vertices[m.indices[t]];
    const auto& b = m.vertices[m.indices[t + 1]];
    const auto& c = m.vertices[m.indices[t + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // The three normals are summed because on curved shapes they differ. A triangle without area
    // gives zero here and keeps its order.
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
      std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

// The corners must follow the quad's edge, in either direction; the cut runs from a to c, so a
// crossed order would overlap the two halves.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Rings of latitude from the top pole to the bottom one; ring r is moved up or
// down by offsets[r]. Poles are rings of coincident vertices (keeps normals smooth).
MeshData LatitudeMesh(int slices, const std::vector<float>& phis,
                      const std::vector<float>& offsets) {
  MeshData m;
  // The last vertex of a ring repeats the first one's position, so s + 1 needs no wrap at the
  // seam.
  const int ringSize = slices + 1;
  for (size_t r = 0; r < phis.size(); ++r) {
    const float phi = phis[r];
    for (int s = 0; s <= slices; ++s) {
      const float theta = 2 * kPi * s / slices;
      const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      m.vertices.push_back({n * 0.5f + Vec3(0, offsets[r], 0), n});
    }
  }
  for (size_t r = 0; r + 1 < phis.size(); ++r)
    for (int s = 0; s < slices; ++s) {
      const uint32_t a = r * ringSize + s, b = a + 1, c = a + ringSize + 1, d = a + ringSize;
      // At a pole one edge of the quad shrinks to a point, so just the triangle with area is
      // added. This needs phis to start at 0, end at pi and hold at least three rings.
      const bool poleTop = r == 0, poleBottom = r + 2 == phis.size();
      if (poleTop)
        m.indices.insert(m.indices.end(), {a, c, d});
      else if (poleBottom)
        m.indices.insert(m.indices.end(), {a, b, c});
      else
        AddQuad(m, a, b, c, d);
    }
  OrientOutward(m);
  return m;
}

}  // namespace

MeshData MakeBoxMesh() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // n and u are perpendicular unit vectors, so v is a unit vector too and the face measures 1 x
    // 1.
    const Vec3 v = glm::cross(n, u);
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int k = 0; k < 4; ++k) {
      const float su = (k == 0 || k == 3) ? -0.5f : 0.5f;
      const float sv = (k < 2) ? -0.5f : 0.5f;
      m.vertices.push_back({n * 0.5f + u * su + v * sv, n});
    }
    AddQuad(m, base, base + 1, base + 2, base + 3);
  }
  OrientOutward(m);
  return m;
}

MeshData MakeSphereMesh(int slices, int stacks) {
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  std::vector<float> phis, offsets;
  for (int r = 0; r <= stacks; ++r) {
    phis.push_back(kPi * r / stacks);
    offsets.push_back(0);
  }
  return LatitudeMesh(slices, phis, offsets);
}

MeshData MakeCapsuleMesh(float heightOverDiameter, int slices, int capStacks) {
  slices = std::max(slices, 3);
  capStacks = std::max(capStacks, 1);
  // Half the straight side's length: a ratio of 3 gives 1, putting the poles at +1.5 and -1.5.
  const float half = std::max(heightOverDiameter - 1.0f, 0.0f) * 0.5f;
  std::vector<float> phis, offsets;
  for (int r = 0; r <= capStacks; ++r) {
    phis.push_back(0.5f * kPi * r / capStacks);
    offsets.push_back(half);
  }
  // The equator ring comes a second time, moved down instead of up; the quads between the two
  // copies form the straight side. At ratio 1 they coincide and that band has no area.
  for (int r = 0; r <= capStacks; ++r) {
    phis.push_back(0.5f * kPi + 0.5f * kPi * r / capStacks);
    offsets.push_back(-half);
  }
  return LatitudeMesh(slices, phis, offsets);
}

MeshData MakeCylinderMesh(int slices) {
  slices = std::max(slices, 3);
  MeshData m;
  // Side: its own ring of vertices top and bottom, with horizontal normals.
  for (int s = 0; s <= slices; ++s) {
    const float theta = 2 * kPi * s / slices;
    const Vec3 n(std::cos(theta), 0, std::sin(theta));
    m.vertices.push_back({n * 0.5f + Vec3(0, 0.5f, 0), n});
    m.vertices.push_back({n * 0.5f - Vec3(0, 0.5f, 0), n});
  }
  for (int s = 0; s < slices; ++s) {
    // Top and bottom vertices alternate, so even indices are top ones and a + 2 is the next top
    // corner.
    const uint32_t a = 2 * s;
    AddQuad(m, a, a + 2, a + 3, a + 1);
  }
  // Caps: a centre vertex and a rim with flat normals.
  for (float y : {0.5f, -0.5f}) {
    const Vec3 n(0, y > 0 ? 1 : -1, 0);
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({Vec3(0, y, 0), n});
    for (int s = 0; s <= slices; ++s) {
      const float theta = 2 * kPi * s / slices;
      m.vertices.push_back({Vec3(std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f), n});
    }
    // Both caps use the same rotation, which faces down; OrientOutward turns the top one over.
    for (int s = 0; s < slices; ++s)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
  }
  OrientOutward(m);
  return m;
}

MeshData MakePlaneMesh() {
  MeshData m;
  const Vec3 n(0, 1, 0);
  m.vertices = {
      {{-0.5f, 0, -0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{-0.5f, 0, 0.5f}, n}};
  AddQuad(m, 0, 1, 2, 3);
  // As listed, the corners give (1, 0, 0) x (1, 0, 1) = (0, -1, 0), so both triangles are flipped
  // here to face +Y.
  OrientOutward(m);
  return m;
}

}  // namespace yw
