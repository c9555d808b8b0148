#if YW_HAVE_WINDOW_CORE
#include "app/window/core/Batches.h"

#include <gtest/gtest.h>

#include <cmath>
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
  // Ray-cast spheres (drawn first), boxes, the plane: one draw each.
  ASSERT_EQ(r.end - r.begin, 3u);
  EXPECT_TRUE(RayCast(list.batches[0].mesh));
  EXPECT_EQ(list.batches[0].count, 2u);
  EXPECT_EQ(list.batches[1].mesh.kind, MeshKind::Box);
  EXPECT_EQ(list.batches[1].count, 3u);
  EXPECT_TRUE(list.batches[2].twoSided);
  EXPECT_EQ(Instances(list, r), 6u);
  // Instances carry their own matrix: the second box is the one at z = 6.
  EXPECT_FLOAT_EQ(list.instances[list.batches[1].first + 1].model[14], 6);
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
  // Spheres are ray cast in the shadow map too.
  EXPECT_TRUE(RayCast(list.batches[casters.begin].mesh));
  EXPECT_EQ(list.instances[list.batches[casters.begin].first].normal[3], 0);
  // The boxes come after the ray-cast sphere; the third one glows.
  ASSERT_TRUE(RayCast(list.batches[world.begin].mesh));
  EXPECT_EQ(list.instances[list.batches[world.begin + 1].first + 2].normal[3], 1);
}

// Where the sphere mesh's ellipsoid (diameter 1 under `model`) shows on
// screen, from points all over it: its outline is the extreme of them.
glm::vec4 SampledOutline(const Mat4& viewProj, const Mat4& model) {
  glm::vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
  constexpr int kSteps = 240;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j < 2 * kSteps; ++j) {
      const float phi = 3.14159265f * i / kSteps, theta = 3.14159265f * j / kSteps;
      const glm::vec4 p(0.5f * std::sin(phi) * std::cos(theta), 0.5f * std::cos(phi),
                        0.5f * std::sin(phi) * std::sin(theta), 1);
      const glm::vec4 c = viewProj * model * p;
      r = glm::vec4(std::min(r.x, c.x / c.w), std::min(r.y, c.y / c.w), std::max(r.z, c.x / c.w),
                    std::max(r.w, c.y / c.w));
    }
  return r;
}

Mat4 At(const Vec3& p) {
  return glm::translate(Mat4(1), p);
}
Mat4 Turn(float degrees, const Vec3& axis) {
  return glm::rotate(Mat4(1), glm::radians(degrees), glm::normalize(axis));
}
Mat4 Scale(const Vec3& s) {
  return glm::scale(Mat4(1), s);
}

TEST(SphereScreenRect, HoldsTheOutlineOfScaledTurnedAndShearedSpheresAndLittleMore) {
  // The bench's camera: 1.6 m up, a near plane 5 cm off.
  const Vec3 eye(0, 1.6f, -8);
  const Mat4 view = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500) *
                    ViewMatrix(eye, glm::normalize(Vec3(0.1f, -0.2f, 1)), Vec3(0, 1, 0));
  const struct {
    const char* what;
    Mat4 model;
  } cases[] = {
      {"a round bush ahead", At(Vec3(0, 0.9f, 0)) * Scale(Vec3(1.4f))},
      {"a flat grass tuft, turned, low at the side",
       At(Vec3(3, 0.05f, -4)) * Turn(263, Vec3(0, 1, 0)) * Scale(Vec3(0.7f, 0.2f, 0.7f))},
      {"a turned child of an unevenly scaled parent (sheared)",
       At(Vec3(-1, 1, 2)) * Scale(Vec3(2, 0.5f, 1)) * Turn(40, Vec3(1, 1, 0)) *
           Scale(Vec3(1, 3, 1))},
      {"a tree crown far off", At(Vec3(-20, 5, 60)) * Scale(Vec3(4, 3, 4))},
      {"a bush right before the eye, filling the screen", At(eye + Vec3(0, -0.3f, 0.9f))},
      {"a long shape reaching past the screen's edge",
       At(Vec3(4, 1.2f, -5)) * Turn(30, Vec3(0, 1, 0)) * Scale(Vec3(6, 0.3f, 0.3f))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    glm::vec4 rect;
    ASSERT_TRUE(SphereScreenRect(view, c.model, rect));
    const glm::vec4 seen = SampledOutline(view, c.model);
    // Every point of it inside the rectangle (or off screen)...
    EXPECT_LE(rect.x, std::max(seen.x, -1.0f));
    EXPECT_LE(rect.y, std::max(seen.y, -1.0f));
    EXPECT_GE(rect.z, std::min(seen.z, 1.0f));
    EXPECT_GE(rect.w, std::min(seen.w, 1.0f));
    // ...and the rectangle no wider than the outline, but for sampling.
    const float tol = 0.01f * std::max(rect.z - rect.x, rect.w - rect.y) + 1e-3f;
    EXPECT_NEAR(rect.x, std::max(seen.x, -1.0f), tol);
    EXPECT_NEAR(rect.y, std::max(seen.y, -1.0f), tol);
    EXPECT_NEAR(rect.z, std::min(seen.z, 1.0f), tol);
    EXPECT_NEAR(rect.w, std::min(seen.w, 1.0f), tol);
  }
}

TEST(SphereScreenRect, LeavesToTheMeshSpheresTheCameraIsInOrTouches) {
  const Vec3 eye(0, 1.6f, 0);
  const Mat4 view = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500) *
                    ViewMatrix(eye, Vec3(0, 0, 1), Vec3(0, 1, 0));
  const struct {
    const char* what;
    Mat4 model;
    bool rayCast;
  } cases[] = {
      {"the eye inside a bush", At(eye + Vec3(0.2f, 0, 0.1f)) * Scale(Vec3(1.5f)), false},
      {"the eye inside a flattened one", At(eye) * Scale(Vec3(3, 0.2f, 3)), false},
      {"a bush beside the eye, reaching behind it", At(eye + Vec3(0.8f, 0, 0)) * Scale(Vec3(1.5f)),
       false},
      {"its front 2 cm off the eye, nearer than the near plane", At(eye + Vec3(0, 0, 0.52f)),
       false},
      {"its front 8 cm off the eye", At(eye + Vec3(0, 0, 0.58f)), true},
      {"behind the eye", At(eye - Vec3(0, 0, 3)), false},
      {"squashed flat", At(Vec3(0, 1, 5)) * Scale(Vec3(1, 0, 1)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    glm::vec4 rect;
    EXPECT_EQ(SphereScreenRect(view, c.model, rect), c.rayCast);
  }
  // Beside the view, in front: nothing of it on screen.
  glm::vec4 rect;
  ASSERT_TRUE(SphereScreenRect(view, At(Vec3(30, 1.6f, 5)), rect));
  EXPECT_GE(rect.x, rect.z);
}

TEST(Batches, SpheresAreRayCastInLitPassesAndMeshesWhereTheyMustBe) {
  const Vec3 eye(0, 1.6f, 0);
  const Mat4 view = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500) *
                    ViewMatrix(eye, Vec3(0, 0, 1), Vec3(0, 1, 0));
  std::vector<DrawItem> items = {Item(MeshKind::Sphere, Vec3(0, 1, 6)),
                                 Item(MeshKind::Sphere, eye + Vec3(0.1f, 0, 0)),
                                 Item(MeshKind::Sphere, Vec3(30, 1.6f, 5))};
  items[1].distance = 0.1f;
  items[2].model = items[2].model * Scale(Vec3(1, 1, 26));  // only its end in view
  BatchList list;
  const BatchRange lit = AddBatches(items, view, BatchOrder::ByMesh, false, list);
  // The one round the eye keeps the mesh, the one off screen is left out.
  ASSERT_EQ(lit.end - lit.begin, 2u);
  EXPECT_TRUE(RayCast(list.batches[0].mesh));
  EXPECT_EQ(list.batches[0].count, 1u);
  EXPECT_EQ(list.batches[1].mesh, (MeshKey{MeshKind::Sphere, 0}));
  const InstanceData& ahead = list.instances[list.batches[0].first];
  EXPECT_LT(ahead.rect[0], 0);
  EXPECT_GT(ahead.rect[2], 0);
  EXPECT_FLOAT_EQ(ahead.model[14], 6);
  // The shadow map's casters alike, the one the mesh draws with its coarse mesh.
  const BatchRange casters = AddBatches(items, view, BatchOrder::ByMesh, true, list);
  ASSERT_EQ(casters.end - casters.begin, 2u);
  EXPECT_TRUE(RayCast(list.batches[casters.begin].mesh));
  EXPECT_EQ(list.batches[casters.begin + 1].mesh, (MeshKey{MeshKind::Sphere, 1}));
}

// A shadow map drawn again is handed to the rasteriser after its ray-cast
// spheres and after its boxes: in a ByMesh list each kind must come as one
// run, the spheres first, whatever order the scene lists its shapes in.
TEST(Batches, RayCastSpheresThenBoxesLeadTheOpaqueBatches) {
  const Vec3 eye(0, 1.6f, 0);
  const Mat4 view = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500) *
                    ViewMatrix(eye, Vec3(0, 0, 1), Vec3(0, 1, 0));
  std::vector<DrawItem> items = {
      Item(MeshKind::Plane, Vec3(0, 0, 4)),    Item(MeshKind::Cylinder, Vec3(1, 1, 6)),
      Item(MeshKind::Box, Vec3(-1, 0.5f, 30)),  // small on screen
      Item(MeshKind::Capsule, Vec3(0, 1, 5)),  Item(MeshKind::Sphere, eye + Vec3(0.1f, 0, 0)),
      Item(MeshKind::Box, Vec3(0, 0, 3)),  // large on screen
      Item(MeshKind::Sphere, Vec3(0, 1, 8)),
  };
  items[4].distance = 0.1f;  // round the eye: drawn with the mesh
  auto isBox = [](const MeshKey& k) { return k.kind == MeshKind::Box; };
  const struct {
    bool casters;
    size_t rest;                        // instances after the boxes
  } cases[] = {{false, 4}, {true, 3}};  // casters leave the plane out
  for (const auto& c : cases) {
    SCOPED_TRACE(c.casters ? "shadow casters" : "the world");
    BatchList list;
    const BatchRange all = AddBatches(items, view, BatchOrder::ByMesh, c.casters, list);
    const SplitRange spheres = SplitWhile(list, all, RayCast);
    const SplitRange boxes = SplitWhile(list, spheres.tail, isBox);
    EXPECT_EQ(Instances(list, spheres.head), 1u);  // the one ahead
    EXPECT_EQ(Instances(list, boxes.head), 2u);
    EXPECT_EQ(Instances(list, boxes.tail), c.rest);
    EXPECT_EQ(boxes.tail.end, all.end);
    for (size_t i = boxes.tail.begin; i < boxes.tail.end; ++i)
      EXPECT_FALSE(RayCast(list.batches[i].mesh) || isBox(list.batches[i].mesh)) << "batch " << i;
  }
}

// Boxes and planes at any size take the flat-faced program, ray-cast spheres
// their own, and every other mesh (a sphere's too) the curved one.
TEST(Batches, EachBatchIsShadedByTheProgramItsMeshNeeds) {
  const Vec3 eye(0, 1.6f, 0);
  const Mat4 view = ProjectionMatrix(60, 16.0f / 9.0f, 0.05f, 500) *
                    ViewMatrix(eye, Vec3(0, 0, 1), Vec3(0, 1, 0));
  const struct {
    const char* what;
    MeshKind mesh;
    Vec3 at, size;
    LitShading shading;
  } cases[] = {
      {"the lawn", MeshKind::Box, Vec3(0, -0.05f, 6), Vec3(20, 0.1f, 20), LitShading::FlatFaces},
      {"a fence rail", MeshKind::Box, Vec3(1, 1, 12), Vec3(2.5f, 0.08f, 0.05f),
       LitShading::FlatFaces},
      {"a path", MeshKind::Plane, Vec3(0, 0.01f, 5), Vec3(1, 1, 8), LitShading::FlatFaces},
      {"a trunk", MeshKind::Cylinder, Vec3(0, 1.5f, 8), Vec3(0.3f, 3, 0.3f), LitShading::Curved},
      {"a bloom", MeshKind::Capsule, Vec3(0, 0.3f, 3), Vec3(0.2f), LitShading::Curved},
      {"a bush", MeshKind::Sphere, Vec3(0, 1, 6), Vec3(1), LitShading::RayCastSphere},
      // The near plane would cut it: drawn with the sphere mesh.
      {"a bush round the eye", MeshKind::Sphere, eye, Vec3(1), LitShading::Curved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawItem d = Item(c.mesh, c.at);
    d.model = d.model * Scale(c.size);
    d.radius = BoundingRadius(d.model, MeshHalfHeight(c.mesh, 1));
    d.distance = glm::length(c.at - eye);
    BatchList list;
    const BatchRange r = AddBatches({d}, view, BatchOrder::ByMesh, false, list);
    ASSERT_EQ(r.end - r.begin, 1u);
    EXPECT_EQ(LitShadingFor(list.batches[r.begin].mesh), c.shading);
  }
}

TEST(Batches, DetailAndTheDepthPassFollowTheSizeOnScreen) {
  auto shape = [](MeshKind mesh, const Vec3& at, const Vec3& size) {
    DrawItem d = Item(mesh, at);
    d.model = d.model * Scale(size);
    d.radius = BoundingRadius(d.model, MeshHalfHeight(mesh, 1));
    return d;
  };
  const struct {
    const char* what;
    DrawItem item;
    MeshKey lit;
  } cases[] = {
      {"the lawn underfoot",
       shape(MeshKind::Box, Vec3(0, -0.05f, 3), Vec3(20, 0.1f, 20)),
       {MeshKind::Box, 1}},
      {"a house wall 15 m off",
       shape(MeshKind::Box, Vec3(0, 2, 15), Vec3(12, 4, 0.3f)),
       {MeshKind::Box, 1}},
      {"a fence rail 12 m off",
       shape(MeshKind::Box, Vec3(3, 1, 12), Vec3(2.5f, 0.08f, 0.05f)),
       {MeshKind::Box, 0}},
      {"a trunk 3 m off",
       shape(MeshKind::Cylinder, Vec3(0, 1.5f, 3), Vec3(0.3f, 3, 0.3f)),
       {MeshKind::Cylinder, 0}},
      {"the same trunk 12 m off",
       shape(MeshKind::Cylinder, Vec3(0, 1.5f, 12), Vec3(0.3f, 3, 0.3f)),
       {MeshKind::Cylinder, 1}},
      // Its near end is what the eye sees closest.
      {"a long pipe lying towards the eye",
       shape(MeshKind::Cylinder, Vec3(0, 0.1f, 12), Vec3(0.3f, 20, 0.3f)),
       {MeshKind::Cylinder, 0}},
      {"a flower stem 15 m off",
       shape(MeshKind::Cylinder, Vec3(2, 0.2f, 15), Vec3(0.02f, 0.4f, 0.02f)),
       {MeshKind::Cylinder, 2}},
      // A tulip's bloom (height 1.3 diameters: ratio 26 twentieths).
      {"a bloom at arm's length",
       shape(MeshKind::Capsule, Vec3(0, 0.3f, 1), Vec3(0.2f)),
       {MeshKind::Capsule, 26}},
      {"a bloom 8 m off",
       shape(MeshKind::Capsule, Vec3(0, 0.3f, 8), Vec3(0.2f)),
       {MeshKind::Capsule, 26 + kCapsuleLevel}},
      {"a bloom 30 m off",
       shape(MeshKind::Capsule, Vec3(0, 0.3f, 30), Vec3(0.2f)),
       {MeshKind::Capsule, 26 + 2 * kCapsuleLevel}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    if (c.item.mesh == MeshKind::Capsule) c.item.capsuleRatio = 1.3f;
    EXPECT_EQ(MeshKeyFor(c.item, false), c.lit);
    EXPECT_EQ(DrawnDepthFirst(MeshKeyFor(c.item, false)), c.lit == (MeshKey{MeshKind::Box, 1}));
    // The shadow map's meshes do not follow the size on screen.
    EXPECT_EQ(MeshKeyFor(c.item, true).detail, c.item.mesh == MeshKind::Capsule ? 26 : 0);
  }
}

TEST(Batches, CylindersInTheShadowMapTakeTheSidesTheirSizeInTexelsNeeds) {
  // The sun straight above a map 40 m across: 2048 texels make 2 cm each.
  const Mat4 light = glm::ortho(-20.0f, 20.0f, -20.0f, 20.0f, 0.0f, 100.0f) *
                     glm::lookAt(Vec3(0, 50, 0), Vec3(0), Vec3(0, 0, 1));
  const struct {
    const char* what;
    float diameter;
    int detail;
  } cases[] = {
      {"a trampoline's mat, 75 texels round", 3.0f, 0},
      {"a trunk, 7 texels round", 0.3f, 1},
      {"a flower stem, under a texel", 0.02f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DrawItem> items = {Item(MeshKind::Cylinder, Vec3(1, 0.5f, 2))};
    items[0].model = items[0].model * Scale(Vec3(c.diameter, 1, c.diameter));
    BatchList list;
    const BatchRange r = AddBatches(items, light, BatchOrder::ByMesh, true, list, 2048);
    ASSERT_EQ(r.end - r.begin, 1u);
    EXPECT_EQ(list.batches[r.begin].mesh, (MeshKey{MeshKind::Cylinder, c.detail}));
  }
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
