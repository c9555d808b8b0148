#if YW_HAVE_WINDOW_CORE
#include "app/window/core/Batches.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/window/core/ShadowMap.h"

namespace yw {
namespace {

DrawItem Item(MeshKind mesh, const Vec3& at, float alpha = 1, bool casts = true) {
  DrawItem d;
  d.mesh = mesh;
  d.model = glm::translate(Mat4(1), at);
  d.radius = 0.9f;
  d.distance = glm::length(at);
  d.color.a = alpha;
  d.castShadows = casts;
  return d;
}

const Mat4 kView = ProjectionMatrix(60, 16.0f / 9.0f, 0.1f, 200) *
                   ViewMatrix(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));

size_t Instances(const BatchList& l, const BatchRange& r) {
  size_t n = 0;
  for (size_t i = r.begin; i < r.end; ++i) n += l.batches[i].count;
  return n;
}

TEST(Batches, OpaqueShapesGroupByMeshAndWhatIsOutOfSightIsLeftOut) {
  const std::vector<DrawItem> items = {
      Item(MeshKind::Box, Vec3(0, 0, 5)),      Item(MeshKind::Sphere, Vec3(1, 0, 40)),
      Item(MeshKind::Box, Vec3(-1, 0, 6)),     Item(MeshKind::Plane, Vec3(0, -1, 8)),
      Item(MeshKind::Box, Vec3(0, 0, -5)),  // behind the eye
      Item(MeshKind::Sphere, Vec3(-1, 0, 40)), Item(MeshKind::Box, Vec3(2, 0, 9)),
  };
  BatchList list;
  const BatchRange r = AddBatches(items, kView, BatchOrder::ByMesh, false, list);
  ASSERT_EQ(r.end - r.begin, 3u);  // boxes, spheres, the plane: one draw each
  EXPECT_EQ(list.batches[0].mesh.kind, MeshKind::Box);
  EXPECT_EQ(list.batches[0].count, 3u);
  EXPECT_EQ(list.batches[1].count, 2u);
  EXPECT_TRUE(list.batches[2].twoSided);
  EXPECT_EQ(Instances(list, r), 6u);
  // Instances carry their own matrix: the second box is the one at z = 6.
  EXPECT_FLOAT_EQ(list.instances[list.batches[0].first + 1].model[14], 6);
}

TEST(Batches, SeeThroughShapesKeepTheirOrderAndOnlyNeighboursMerge) {
  // Farthest first, as CollectScene sorts them.
  const std::vector<DrawItem> items = {
      Item(MeshKind::Box, Vec3(0, 0, 30), 0.5f), Item(MeshKind::Box, Vec3(0, 0, 20), 0.5f),
      Item(MeshKind::Sphere, Vec3(0, 0, 10), 0.5f), Item(MeshKind::Box, Vec3(0, 0, 5), 0.5f)};
  BatchList list;
  const BatchRange r = AddBatches(items, kView, BatchOrder::Kept, false, list);
  ASSERT_EQ(r.end - r.begin, 3u);
  EXPECT_EQ(list.batches[0].count, 2u);
  EXPECT_EQ(list.batches[1].mesh.kind, MeshKind::Sphere);
  EXPECT_EQ(list.batches[2].mesh.kind, MeshKind::Box);
  EXPECT_FLOAT_EQ(list.instances[3].color[3], 0.5f);
}

TEST(Batches, ShadowCastersLeaveOutPlanesGlowingShapesAndNonCasters) {
  std::vector<DrawItem> items = {
      Item(MeshKind::Box, Vec3(0, 0, 5)), Item(MeshKind::Plane, Vec3(0, 0, 5)),
      Item(MeshKind::Box, Vec3(0, 0, 6), 1, false), Item(MeshKind::Sphere, Vec3(0, 0, 2))};
  items.push_back(Item(MeshKind::Box, Vec3(0, 0, 7)));
  items.back().emissive = true;
  BatchList list;
  // A batch list keeps passes apart: the world's boxes never join the casters'.
  const BatchRange world = AddBatches(items, kView, BatchOrder::ByMesh, false, list);
  const BatchRange casters = AddBatches(items, kView, BatchOrder::ByMesh, true, list);
  EXPECT_EQ(Instances(list, world), 5u);
  EXPECT_EQ(Instances(list, casters), 2u);
  EXPECT_EQ(casters.begin, world.end);
  // Shadows use the coarse sphere even close up.
  EXPECT_NE(list.batches[casters.end - 1].mesh.detail, 0);
  EXPECT_EQ(list.instances[list.batches[casters.begin].first].normal[3], 0);
  EXPECT_EQ(list.instances[list.batches[world.begin].first + 2].normal[3], 1);  // glows
}

// A yard: ground, a post and a camera looking at it, lit from above.
SceneFrame Yard() {
  SceneFrame f;
  f.view.eye = Vec3(0, 1.6f, -10);
  f.view.forward = Vec3(0, 0, 1);
  f.view.view = ViewMatrix(f.view.eye, f.view.forward, Vec3(0, 1, 0));
  f.view.projection = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500);
  f.view.sunDirection = glm::normalize(Vec3(0.3f, -1, 0.4f));
  DrawItem ground = Item(MeshKind::Plane, Vec3(0));
  ground.model = glm::scale(Mat4(1), Vec3(200, 1, 200));
  ground.radius = 142;
  f.opaque.push_back(ground);
  for (int i = 0; i < 5; ++i) f.opaque.push_back(Item(MeshKind::Box, Vec3(i * 4 - 8, 0.5f, 5)));
  return f;
}

TEST(ShadowMapCache, TheMapIsDrawnAgainOnlyWhenItWouldLookDifferent) {
  ShadowMapCache cache;
  SceneFrame f = Yard();
  EXPECT_TRUE(cache.Update(f, 2048).redraw);
  EXPECT_FALSE(cache.Update(f, 2048).redraw);

  struct Case {
    const char* what;
    std::function<void(SceneFrame&)> change;
    bool redraw;
  } cases[] = {
      {"nothing changed", [](SceneFrame&) {}, false},
      {"the sun turned a little",
       [](SceneFrame& y) { y.view.sunDirection = glm::normalize(Vec3(0.3f, -1, 0.401f)); }, false},
      {"the sun turned past the limit",
       [](SceneFrame& y) { y.view.sunDirection = glm::normalize(Vec3(0.32f, -1, 0.4f)); }, true},
      {"a caster moved", [](SceneFrame& y) { y.opaque[2].model[3].x += 0.01f; }, true},
      {"a caster was hidden", [](SceneFrame& y) { y.opaque.pop_back(); }, true},
      {"a shape that casts nothing moved",
       [](SceneFrame& y) { y.opaque.push_back(Item(MeshKind::Box, Vec3(0, 0.5f, 3), 1, false)); },
       false},
      {"the player took a step", [](SceneFrame& y) { y.view.eye.z += 0.3f; }, false},
      {"the player turned round", [](SceneFrame& y) { y.view.forward = Vec3(0, 0, -1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFrame changed = Yard();
    c.change(changed);
    changed.view.view = ViewMatrix(changed.view.eye, changed.view.forward, Vec3(0, 1, 0));
    ShadowMapCache fresh;
    fresh.Update(Yard(), 2048);
    EXPECT_EQ(fresh.Update(changed, 2048).redraw, c.redraw);
  }
}

TEST(ShadowMapCache, TheLightsViewCoversTheCastersInSightAndLittleMore) {
  ShadowMapCache cache;
  const SceneFrame f = Yard();
  const ShadowMapCache::Result r = cache.Update(f, 2048);
  for (size_t i = 1; i < f.opaque.size(); ++i)
    EXPECT_TRUE(SphereInView(r.viewProj, Vec3(f.opaque[i].model[3]), 0)) << i;
  // The posts stand within 17 m of each other: the fit keeps texels to a
  // couple of centimetres, where a fixed 76 m square gave 3.7.
  EXPECT_LT(r.texel, 0.02f);
  EXPECT_GT(r.texel, 0.0f);
}

}  // namespace
}  // namespace yw
#endif
