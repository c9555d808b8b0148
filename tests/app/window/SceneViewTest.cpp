#if YW_HAVE_WINDOW_CORE
#include "app/window/core/SceneView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "game/ambience/TransitionLight.h"
#include "platform/core/Log.h"
#include "platform/physics/ParticleEmitter.h"

namespace yw {
namespace {

class SceneViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }

  Camera* AddCamera(const std::string& name, int depth, const Vec3& pos, bool shown = true) {
    SceneObject* o = engine.CreateObject(name);
    o->SetLocalPosition(pos);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    o->SetShown(shown);
    return c;
  }
  SceneFrame Collect() {
    SceneFrame f;
    CollectScene(engine, 16.0f / 9.0f, f);
    return f;
  }

  Engine engine;
};

TEST_F(SceneViewTest, TheShownEnabledCameraWithTheHighestDepthDraws) {
  Camera* player = AddCamera("PlayerCamera", 0, Vec3(0, 1.6f, -8));
  Camera* swing = AddCamera("SwingCamera", 1, Vec3(12, 1.2f, 11), false);
  Camera* sleep = AddCamera("SleepCamera", 2, Vec3(5, 3, 12), false);
  AddCamera("SecondPlayerCamera", 0, Vec3(9, 9, 9));  // same depth, created later

  struct Step {
    const char* what;
    std::function<void()> change;
    Vec3 eye;
  } steps[] = {
      {"only the player's camera is shown", [] {}, Vec3(0, 1.6f, -8)},
      {"riding the swing", [&] { swing->object().SetShown(true); }, Vec3(12, 1.2f, 11)},
      {"the sleep cut-scene", [&] { sleep->object().SetShown(true); }, Vec3(5, 3, 12)},
      {"cut-scene camera switched off", [&] { sleep->SetEnabled(false); }, Vec3(12, 1.2f, 11)},
      {"off the swing", [&] { swing->object().SetShown(false); }, Vec3(0, 1.6f, -8)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const SceneFrame f = Collect();
    ASSERT_TRUE(f.view.hasCamera);
    EXPECT_NEAR(glm::distance(f.view.eye, s.eye), 0, 1e-4f);
  }
  player->object().SetShown(false);
  engine.Find("SecondPlayerCamera")->SetShown(false);
  EXPECT_FALSE(Collect().view.hasCamera);
}

TEST_F(SceneViewTest, TheViewLooksAlongTheCameraObjectsForwardAxisUnderItsParents) {
  SceneObject* body = engine.CreateObject("Body");
  body->SetLocalPosition(Vec3(2, 0, 3));
  body->SetLocalEulerAngles(Vec3(0, 90, 0));  // facing +X
  SceneObject* head = engine.CreateObject("Head", body);
  head->SetLocalPosition(Vec3(0, 1.6f, 0.5f));
  head->AddComponent<Camera>()->fieldOfView = 50;
  const SceneFrame f = Collect();
  EXPECT_NEAR(glm::distance(f.view.eye, Vec3(2.5f, 1.6f, 3)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(f.view.forward, Vec3(1, 0, 0)), 0, 1e-4f);
  // A point ahead of the camera lands in the middle of the picture, in front.
  const glm::vec4 clip = f.view.projection * f.view.view * glm::vec4(12, 1.6f, 3, 1);
  EXPECT_NEAR(clip.x / clip.w, 0, 1e-4f);
  EXPECT_NEAR(clip.y / clip.w, 0, 1e-4f);
  EXPECT_GT(clip.z / clip.w, -1);
  EXPECT_LT(clip.z / clip.w, 1);
  // A point to the camera's right lands right of centre.
  const glm::vec4 right = f.view.projection * f.view.view * glm::vec4(12, 1.6f, 1, 1);
  EXPECT_GT(right.x / right.w, 0.05f);
}

TEST_F(SceneViewTest, TheSunIsTheLightTheClockTurnsAndShadowsFollowTheSettings) {
  SceneObject* lamp = engine.CreateObject("StreetLamp");
  lamp->AddComponent<Light>()->color = Color{1, 0.5f, 0.2f, 1};
  SceneObject* rig = engine.CreateObject("SunRig");
  rig->AddComponent<TransitionLight>();
  rig->SetLocalEulerAngles(Vec3(90, 0, 0));  // pointing straight down
  Light* sun = engine.CreateObject("Sun", rig)->AddComponent<Light>();
  sun->intensity = 1.3f;

  SceneFrame f = Collect();
  ASSERT_TRUE(f.view.hasSun);
  EXPECT_FLOAT_EQ(f.view.sunIntensity, 1.3f);
  EXPECT_NEAR(glm::distance(f.view.sunDirection, Vec3(0, -1, 0)), 0, 1e-4f);
  EXPECT_TRUE(f.view.sunShadows);

  rig->SetLocalEulerAngles(Vec3(30, 0, 0));  // the clock turned it: low in the sky
  f = Collect();
  EXPECT_NEAR(f.view.sunDirection.y, -0.5f, 1e-4f);
  EXPECT_NEAR(f.view.sunDirection.z, 0.866f, 1e-3f);

  engine.renderSettings().shadowQuality = ShadowQuality::Disable;
  EXPECT_FALSE(Collect().view.sunShadows);
  engine.renderSettings().shadowQuality = ShadowQuality::All;
  sun->shadows = false;
  EXPECT_FALSE(Collect().view.sunShadows);

  rig->SetShown(false);  // the rig is hidden: the other light is all there is
  f = Collect();
  ASSERT_TRUE(f.view.hasSun);
  EXPECT_FLOAT_EQ(f.view.sunColor.g, 0.5f);
}

TEST_F(SceneViewTest, ShapesDrawScaledOpaqueFirstAndSeeThroughOnesFarthestFirst) {
  AddCamera("Camera", 0, Vec3(0, 1.6f, 0));
  auto shape = [&](const char* name, int kind, const Vec3& pos, float alpha) {
    SceneObject* o = engine.CreateObject(name);
    o->SetLocalPosition(pos);
    auto* s = o->AddComponent<Shape>();
    s->kind = kind;
    s->size = Vec3(2, 4, 6);
    s->color.a = alpha;
    return o;
  };
  shape("Ball", Shape::Sphere, Vec3(0, 0, 5), 1);
  shape("Post", Shape::Cylinder, Vec3(0, 0, 6), 1);
  shape("Hidden", Shape::Box, Vec3(0, 0, 7), 1)->SetShown(false);
  shape("Invisible", Shape::Box, Vec3(0, 0, 7), 0);
  shape("NearPreview", Shape::Box, Vec3(0, 0, 3), 0.5f);
  shape("FarPreview", Shape::Capsule, Vec3(0, 0, 20), 0.4f);

  const SceneFrame f = Collect();
  ASSERT_EQ(f.opaque.size(), 2u);
  EXPECT_EQ(f.opaque[0].mesh, MeshKind::Sphere);
  // A sphere is as wide as size.x every way; a cylinder keeps its height.
  EXPECT_NEAR(glm::length(Vec3(f.opaque[0].model[1])), 2, 1e-4f);
  EXPECT_NEAR(glm::length(Vec3(f.opaque[1].model[1])), 4, 1e-4f);
  EXPECT_NEAR(glm::length(Vec3(f.opaque[1].model[2])), 2, 1e-4f);
  ASSERT_EQ(f.transparent.size(), 2u);
  EXPECT_EQ(f.transparent[0].mesh, MeshKind::Capsule);
  EXPECT_FLOAT_EQ(f.transparent[0].capsuleRatio, 2);
  // Its mesh is already twice as tall as wide: it scales by the diameter alone.
  EXPECT_NEAR(glm::length(Vec3(f.transparent[0].model[1])), 2, 1e-4f);
  EXPECT_NEAR(f.transparent[0].radius, std::sqrt(6.0f), 1e-4f);  // half the 2 x 4 x 2 diagonal
  EXPECT_FALSE(f.transparent[0].castShadows);
  EXPECT_EQ(f.transparent[1].mesh, MeshKind::Box);
}

// Water from the can is drawn in its own colour whatever the sun: its drops
// face the eye, and shaded by the sun they came out dark blue squares.
TEST_F(SceneViewTest, ParticlesKeepTheirColourUnlit) {
  AddCamera("Camera", 0, Vec3(0, 1.6f, 0));
  SceneObject* spout = engine.CreateObject("Spout");
  spout->SetLocalPosition(Vec3(0, 1.2f, 1));
  auto* water = spout->AddComponent<ParticleEmitter>();
  water->collide = false;
  water->Play();
  for (int i = 0; i < 10; ++i) engine.RunFrame(1.0f / 30);
  ASSERT_FALSE(water->particles().empty());
  const SceneFrame f = Collect();
  ASSERT_EQ(f.transparent.size(), water->particles().size());
  for (const DrawItem& d : f.transparent) {
    EXPECT_TRUE(d.emissive);
    EXPECT_FLOAT_EQ(d.color.b, water->color.b);
  }
}

// The tools in hand sit under the drawing camera: they go to the held lists,
// drawn over the world. Under another camera, or once that camera stops
// drawing, they are world shapes again.
TEST_F(SceneViewTest, ShapesUnderTheDrawingCameraAreHeldOthersAreTheWorlds) {
  Camera* player = AddCamera("PlayerCamera", 0, Vec3(0, 1.6f, 0));
  Camera* swing = AddCamera("SwingCamera", 1, Vec3(0, 1.6f, -3), false);
  auto shape = [&](const char* name, SceneObject* parent, float alpha) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(Vec3(0, 0, 1));
    o->AddComponent<Shape>()->color.a = alpha;
    return o;
  };
  SceneObject* hands = engine.CreateObject("Hands", &player->object());
  shape("Scissors", hands, 1);
  shape("Preview", hands, 0.5f);
  shape("SwingSeat", &swing->object(), 1);
  shape("Bush", nullptr, 1);

  SceneFrame f = Collect();
  EXPECT_EQ(f.heldOpaque.size(), 1u);
  EXPECT_EQ(f.heldTransparent.size(), 1u);
  EXPECT_EQ(f.opaque.size(), 1u);  // the bush; the swing camera is hidden with its seat
  EXPECT_TRUE(f.transparent.empty());

  swing->object().SetShown(true);  // the swing's camera draws now
  f = Collect();
  EXPECT_EQ(f.heldOpaque.size(), 1u);  // its seat
  EXPECT_EQ(f.opaque.size(), 2u);      // the bush and the player's scissors
  EXPECT_EQ(f.transparent.size(), 1u);
}

TEST(SceneView, SpheresOutsideTheViewAreCulledAndOnesTouchingItAreNot) {
  const Mat4 vp = ProjectionMatrix(60, 16.0f / 9.0f, 0.1f, 100) *
                  ViewMatrix(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  struct Case {
    Vec3 centre;
    float radius;
    bool seen;
  } cases[] = {
      {{0, 0, 10}, 0.5f, true},    // straight ahead
      {{0, 0, -10}, 0.5f, false},  // behind
      {{0, 0, -0.5f}, 1, true},    // behind but reaching past the near plane
      {{0, 0, 150}, 10, false},    // past the far plane
      {{0, 0, 105}, 10, true},     // reaching back inside it
      {{40, 0, 10}, 1, false},     // far off to the right
      {{0, -30, 10}, 1, false},    // far below
      {{14, 0, 10}, 4, true},      // centre past the right edge, its side inside
      {{14, 0, 10}, 2, false},     // the same, smaller: wholly outside
  };
  for (const Case& c : cases)
    EXPECT_EQ(SphereInView(vp, c.centre, c.radius), c.seen)
        << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
}

TEST(SceneView, BoxesWhollyOutsideOnePlaneAreCulledAndOnesReachingInAreNot) {
  const Mat4 vp = ProjectionMatrix(60, 16.0f / 9.0f, 0.1f, 100) *
                  ViewMatrix(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  // At 10 m ahead the view is about +-10.3 m wide and +-5.8 m high.
  auto at = [](const Vec3& p, const Vec3& size, float turnZDegrees = 0) {
    return glm::translate(Mat4(1), p) *
           glm::rotate(Mat4(1), glm::radians(turnZDegrees), {0, 0, 1}) * glm::scale(Mat4(1), size);
  };
  struct Case {
    const char* what;
    MeshKind mesh;
    Mat4 model;
    bool seen;
  } cases[] = {
      {"in front", MeshKind::Box, at({0, 0, 10}, {1, 1, 1}), true},
      {"behind", MeshKind::Box, at({0, 0, -10}, {1, 1, 1}), false},
      {"beside", MeshKind::Box, at({30, 0, 10}, {1, 1, 1}), false},
      {"straddling the right plane", MeshKind::Box, at({10.6f, 0, 10}, {1, 1, 1}), true},
      {"past the far plane", MeshKind::Box, at({0, 0, 150}, {1, 1, 1}), false},
      {"long, reaching back from past the far plane", MeshKind::Box, at({0, 0, 150}, {1, 1, 120}),
       true},
      // A rail above the view: its bounding sphere (radius 20) reaches in.
      {"long rail above the view", MeshKind::Box, at({0, 8, 10}, {40, 0.2f, 0.2f}), false},
      {"the rail turned upright", MeshKind::Box, at({0, 8, 10}, {40, 0.2f, 0.2f}, 90), true},
      {"capsule reaching down into the view by its height", MeshKind::Capsule,
       at({0, 8, 10}, {0.5f, 0.5f, 0.5f}), true},
      {"huge ground mostly outside, crossing the view", MeshKind::Plane,
       at({0, -1.6f, 400}, {2000, 1, 2000}), true},
      {"flat lawn just under the view", MeshKind::Plane, at({0, -7.4f, 10}, {4, 1, 4}), false},
  };
  for (const Case& c : cases) {
    // The capsule's mesh is ten times as tall as wide.
    const float half = MeshHalfHeight(c.mesh, c.mesh == MeshKind::Capsule ? 10 : 1);
    EXPECT_EQ(BoxInView(vp, c.model, half), c.seen) << c.what;
  }
}

TEST(SceneView, TheBoundingRadiusHoldsTheFarthestCornerOfAShearedBox) {
  // A turned child of an unevenly scaled parent: its columns are not square
  // to one another.
  Mat4 m(1);
  m[0] = glm::vec4(2, 0, 0, 0);
  m[1] = glm::vec4(2, 2, 0, 0);
  m[2] = glm::vec4(0, 0, 2, 0);
  EXPECT_NEAR(BoundingRadius(m, 0.5f), std::sqrt(6.0f), 1e-5f);  // corner (2, 1, 1)
  EXPECT_NEAR(BoundingRadius(m, 0), std::sqrt(2.0f), 1e-5f);     // a plane: corner (1, 0, 1)
}

TEST(SceneView, ComposedMatricesEqualTheFullProducts) {
  // A parent that is itself turned, sheared and moved, then children with
  // uneven, negative and zero scales and turns about every axis.
  const Mat4 parent = ChildWorld(Mat4(1), Vec3(3.1f, -0.7f, 12.25f),
                                 QuatFromEuler(Vec3(10, 35, -5)), Vec3(1.5f, 0.8f, 2)) *
                      Mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0.3f, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                           glm::vec4(0, 0, 0, 1));
  struct Case {
    Vec3 position, euler, scale;
  };
  const Case cases[] = {
      {Vec3(0), Vec3(0), Vec3(1)},
      {Vec3(0.1f, 0.2f, 0.3f), Vec3(90, 0, 0), Vec3(1, 2, 3)},
      {Vec3(-4.7f, 1e-3f, 250), Vec3(17.3f, -123.9f, 61), Vec3(0.05f, 7, 0.33f)},
      {Vec3(1, 1, 1), Vec3(0, 180, 0), Vec3(-1, 1, 1)},
      {Vec3(2, 0, -2), Vec3(-45, 45, 30), Vec3(0, 1, 1)},
  };
  auto expectEqual = [](const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_EQ(a[c][r], b[c][r]) << "column " << c << " row " << r;
  };
  for (const Mat4& p : {Mat4(1), parent})
    for (const Case& k : cases) {
      const Quat q = QuatFromEuler(k.euler);
      expectEqual(ChildWorld(p, k.position, q, k.scale), p * glm::translate(Mat4(1), k.position) *
                                                             glm::mat4_cast(q) *
                                                             glm::scale(Mat4(1), k.scale));
      expectEqual(TranslateScale(p, k.position, k.scale),
                  p * glm::translate(Mat4(1), k.position) * glm::scale(Mat4(1), k.scale));
    }
}

TEST_F(SceneViewTest, TheSkyDarkensWithTheClocksNightFactor) {
  RenderSettings& rs = engine.renderSettings();
  rs.night = 0;
  const Color day = Collect().view.sky;
  rs.night = 1;
  const Color night = Collect().view.sky;
  rs.night = 0.5f;
  const Color dusk = Collect().view.sky;
  EXPECT_FLOAT_EQ(day.b, rs.skyDay.b);
  EXPECT_FLOAT_EQ(night.b, rs.skyNight.b);
  EXPECT_NEAR(dusk.b, (rs.skyDay.b + rs.skyNight.b) / 2, 1e-5f);
  rs.night = 3;  // out of range reads as full night
  EXPECT_FLOAT_EQ(Collect().view.night, 1);
}

}  // namespace
}  // namespace yw
#endif
