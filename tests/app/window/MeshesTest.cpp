#if YW_HAVE_WINDOW_CORE
#include "app/window/core/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace yw {
namespace {

constexpr float kPi = 3.14159265358979f;

struct MeshCase {
  const char* name;
  MeshData mesh;
  Vec3 extent;   // full size of the bounding box
  float volume;  // enclosed volume; 0 for the open plane
};

// Signed volume by the divergence theorem: positive only when every triangle
// winds outward, and equal to the shape's volume only when the surface is right.
float SignedVolume(const MeshData& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position;
    const Vec3 b = m.vertices[m.indices[t + 1]].position;
    const Vec3 c = m.vertices[m.indices[t + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(Meshes, EveryShapeHasUnitExtentsOutwardTrianglesAndItsVolume) {
  const float capsule = 3;  // height over diameter
  MeshCase cases[] = {
      {"box", MakeBoxMesh(), Vec3(1), 1},
      {"sphere", MakeSphereMesh(48, 24), Vec3(1), kPi / 6},
      {"cylinder", MakeCylinderMesh(48), Vec3(1), kPi / 4},
      {"capsule", MakeCapsuleMesh(capsule, 48, 16), Vec3(1, capsule, 1),
       kPi / 4 * (capsule - 1) + kPi / 6},
      {"plane", MakePlaneMesh(), Vec3(1, 0, 1), 0},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData& m = c.mesh;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hi[k] - lo[k], c.extent[k], 1e-4f) << "axis " << k;
      EXPECT_NEAR(hi[k] + lo[k], 0.0f, 1e-4f) << "centred on axis " << k;
    }
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    // Each face turns the way its corners' normals point.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const auto& a = m.vertices[m.indices[t]];
      const auto& b = m.vertices[m.indices[t + 1]];
      const auto& d = m.vertices[m.indices[t + 2]];
      const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(face) < 1e-9f) continue;  // a sliver at a pole
      ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
    }
    if (c.volume > 0)
      EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * 0.01f);
    else
      EXPECT_GT(m.vertices[0].normal.y, 0.99f);  // the plane faces up
  }
}

TEST(Meshes, ShortCapsulesAreSpheres) {
  const MeshData m = MakeCapsuleMesh(0.4f, 48, 16);
  EXPECT_NEAR(SignedVolume(m), kPi / 6, kPi / 6 * 0.01f);
}

}  // namespace
}  // namespace yw
#endif
