/*
 * Checks what a ray reports: the nearest collider that takes part, or a miss with a cleared hit.
 * Scenes are simple enough to work out each distance by hand, usually a box's centre minus half
 * its depth. Many queries come straight after the setup with no frame run in between, so a query
 * has to take in new colliders, layers and switches by itself. Moved, turned and scaled objects
 * are given a frame first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Shape.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace yw::test {
namespace {

using RaycastTest = PhysicsTest;

// Far is made before Near, so the first collider created cannot pass for the nearest one. The
// direction has length 2, yet the distance must come out in world units: the near face is at 5 - 1
// = 4, not 2.
TEST_F(RaycastTest, HitsTheNearestColliderWithPointNormalAndDistance) {
  Box("Far", {0, 0, 10}, {2, 2, 2});
  BoxCollider* nearBox = Box("Near", {0, 0, 5}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 2}, 100, hit));
  EXPECT_EQ(hit.collider, nearBox);
  EXPECT_EQ(hit.object, &nearBox->object());
  EXPECT_NEAR(hit.distance, 4, 1e-3);
  EXPECT_NEAR(hit.point.z, 4, 1e-3);
  // The normal points out of the face, back towards the ray's origin.
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
  // The free function reaches the same world.
  RaycastHit viaEngine;
  ASSERT_TRUE(Raycast(engine, {0, 0, 0}, {0, 0, 1}, 100, viaEngine));
  EXPECT_EQ(viaEngine.collider, nearBox);
}

// The wall's face is at z = 4, so a length of 3.9 falls short and 4.1 reaches it. Its half width
// is 1, so a ray shifted sideways to x = 1.1 passes by.
TEST_F(RaycastTest, MissesWhatLiesBeyondItsLengthOrOffItsLine) {
  Box("Wall", {0, 0, 5}, {2, 2, 2});
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, hit));
  EXPECT_EQ(hit.object, nullptr);
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4.1f, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, 100, hit));
  EXPECT_FALSE(world.Raycast({1.1f, 0, 0}, {0, 0, 1}, 100, hit));
}

// A direction of no length, a length of zero or less and a direction that is not a number are all
// plain misses. An infinite length is valid and stands for a ray without end.
TEST_F(RaycastTest, BadArgumentsHitNothing) {
  Box("Wall", {0, 0, 5}, {2, 2, 2});
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 0, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, -5, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, NAN}, 100, hit));
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, hit));
}

// Bit n of the mask admits layer n: ~(1u << 8) lets through everything but layer 8, which leaves
// Back, while 1u << 8 lets through Front alone.
TEST_F(RaycastTest, LayerMaskSkipsOtherLayers) {
  BoxCollider* front = Box("Front", {0, 0, 3}, {2, 2, 0.2f});
  BoxCollider* back = Box("Back", {0, 0, 6}, {2, 2, 0.2f});
  front->object().SetLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 8)));
  EXPECT_EQ(hit.collider, back);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, 1u << 8));
  EXPECT_EQ(hit.collider, front);
  // Neither box is on layer 3 yet, so this misses; the same mask finds Back once its layer is
  // changed below.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, 1u << 3));
  // A layer changed at run time counts from the next query on.
  back->object().SetLayer(3);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, 1u << 3));
  EXPECT_EQ(hit.collider, back);
}

TEST_F(RaycastTest, TriggersAreSkippedUnlessAskedFor) {
  BoxCollider* volume = Box("Volume", {0, 0, 3}, {2, 2, 2}, true);
  BoxCollider* wall = Box("Wall", {0, 0, 6}, {2, 2, 0.2f});
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, wall);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, kAllLayers, true));
  EXPECT_EQ(hit.collider, volume);
}

TEST_F(RaycastTest, HiddenObjectsAndSwitchedOffCollidersTakeNoPart) {
  BoxCollider* front = Box("Front", {0, 0, 3}, {2, 2, 0.2f});
  BoxCollider* back = Box("Back", {0, 0, 6}, {2, 2, 0.2f});
  RaycastHit hit;
  front->object().SetShown(false);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, back);
  front->object().SetShown(true);
  back->SetEnabled(false);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, front);
  front->SetEnabled(false);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  // A hidden parent hides its children's colliders too.
  SceneObject* parent = engine.CreateObject("Parent");
  // Back stays switched off from here on, so Front is the only collider that could answer the
  // remaining rays.
  front->SetEnabled(true);
  front->object().SetParent(parent);
  parent->SetShown(false);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  // Destroyed while hidden, Front must not return when its parent is shown again, even though no
  // frame has run since.
  engine.Destroy(&front->object());
  parent->SetShown(true);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
}

// The origin is at the centre of Around, whose far face at z = 1 must not count as a hit either.
TEST_F(RaycastTest, ARayStartingInsideAColliderPassesThroughIt) {
  Box("Around", {0, 0, 0}, {2, 2, 2});
  BoxCollider* wall = Box("Wall", {0, 0, 5}, {2, 2, 0.2f});
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, wall);
}

TEST_F(RaycastTest, CollidersFollowTheirObjectsTransform) {
  BoxCollider* box = Box("Box", {0, 0, 5}, {1, 1, 1});
  RaycastHit hit;
  // Turned 45 degrees about Y, the box presents its edge at 5 - sqrt(0.5).
  box->object().SetEulerAngles({0, 45, 0});
  engine.RunFrame(0.02f);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.5f), 2e-3);
  // Scaled by 4 along Z, the near face is at 5 - 2.
  box->object().SetEulerAngles({0, 0, 0});
  box->object().SetLocalScale({1, 1, 4});
  engine.RunFrame(0.02f);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.distance, 3, 2e-3);
  // Moved with its parent, the collider goes along.
  SceneObject* parent = engine.CreateObject("Parent");
  // The old place and scale are replaced by local values just below, so the box sits exactly on
  // its parent.
  box->object().SetParent(parent, false);
  box->object().SetLocalPosition({0, 0, 0});
  box->object().SetLocalScale({1, 1, 1});
  parent->SetPosition({0, 0, 8});
  // The centre is an offset from the object: 8 + 1 - 0.5 puts the near face at 8.5.
  box->center = {0, 0, 1};
  engine.RunFrame(0.02f);
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.distance, 8.5f, 2e-3);
}

// The objects stand 3 apart along X, so each ray meets only the one it names. Rays from the front
// and from above tell a capsule's tip from its side and a cylinder's wall from its cap.
TEST_F(RaycastTest, SpheresCapsulesAndShapeCollidersHaveTheirOwnSurfaces) {
  Sphere("Ball", {0, 0, 5}, 1);
  SceneObject* pill = engine.CreateObject("Pill");
  pill->SetPosition({3, 0, 5});
  auto* cap = pill->AddComponent<CapsuleCollider>();
  cap->radius = 0.5f;
  cap->height = 3;
  cap->direction = 2;  // lies along Z: its tip is 1.5 in front of its centre
  SceneObject* drum = engine.CreateObject("Drum");
  drum->SetPosition({6, 0, 5});
  auto* shape = drum->AddComponent<Shape>();
  shape->kind = Shape::Cylinder;
  shape->size = {2, 1, 2};
  drum->AddComponent<MeshCollider>();
  SceneObject* floor = engine.CreateObject("Floor");
  floor->SetPosition({0, -2, 0});
  floor->AddComponent<Shape>()->kind = Shape::Plane;
  floor->GetComponent<Shape>()->size = {10, 1, 10};
  floor->AddComponent<MeshCollider>();

  // Pill from above: 2 - 0.5 (radius) = 1.5. Drum from the front: 5 - 1 (half of size x and z) =
  // 4; from above: 3 - 0.5 (half its height) = 2.5. The floor's surface is met 0.005 above its
  // object's place, and the tolerance of 3e-3 is tight enough to notice if that changes.
  struct Case {
    Vec3 origin, dir;
    float distance;
    const char* object;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 4, "Ball"},
      {{0.6f, 0, 0}, {0, 0, 1}, 5 - 0.8f, "Ball"},  // off-centre: sqrt(1 - 0.36)
      {{3, 0, 0}, {0, 0, 1}, 3.5f, "Pill"},
      {{3, 2, 5}, {0, -1, 0}, 1.5f, "Pill"},
      {{6, 0, 0}, {0, 0, 1}, 4, "Drum"},
      {{6, 3, 5}, {0, -1, 0}, 2.5f, "Drum"},
      {{0, 0, -3}, {0, -1, 0}, 2 - 0.005f, "Floor"},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(c.origin, c.dir, 100, hit)) << c.object;
    EXPECT_EQ(hit.object->name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 3e-3) << c.object;
  }
}

TEST_F(RaycastTest, AMeshColliderWithoutAShapeTakesNoPartAndSaysSo) {
  SceneObject* o = engine.CreateObject("Bare");
  o->SetPosition({0, 0, 5});
  o->AddComponent<MeshCollider>();
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_TRUE(Log::Contains("MeshCollider on \"Bare\" has no Shape"));
}

// The distance is set to 7 beforehand to show that a miss clears the hit even when the engine has
// no world at all.
TEST(RaycastWithoutWorld, TheFreeFunctionReportsNoHit) {
  Engine engine;
  RaycastHit hit;
  hit.distance = 7;
  EXPECT_FALSE(Raycast(engine, {0, 0, 0}, {0, 0, 1}, 10, hit));
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(PhysicsWorld::Of(engine), nullptr);
  {
    // A world makes itself known to its engine when built and withdraws when destroyed, which the
    // checks after this block rely on.
    PhysicsWorld world(engine);
    EXPECT_EQ(PhysicsWorld::Of(engine), &world);
    EXPECT_EQ(engine.physics(), &world);
  }
  EXPECT_EQ(PhysicsWorld::Of(engine), nullptr);
  EXPECT_EQ(engine.physics(), nullptr);
}

// Unlike in the fixture, the collider exists before the world does, so the world has to find it
// without hearing it being added.
TEST(RaycastWorldCreatedLate, PicksUpCollidersAlreadyShown) {
  Engine engine;
  SceneObject* o = engine.CreateObject("Wall");
  o->SetPosition({0, 0, 5});
  o->AddComponent<BoxCollider>();
  PhysicsWorld world(engine);
  RaycastHit hit;
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
}

}  // namespace
}  // namespace yw::test

namespace yw::test {
namespace {

// Sizes and places Bullet cannot hold (huge, infinite, not a number) keep the
// collider out of the world with one log line; mending the value brings it back.
TEST_F(RaycastTest, CollidersOutOfBoundsTakeNoPartUntilMended) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vec3 size, pos;
  };
  const Case cases[] = {
      {"huge size", {1.8e19f, 2, 2}, {0, 0, 5}},
      {"infinite size", {inf, 2, 2}, {0, 0, 5}},
      {"size not a number", {nan, 2, 2}, {0, 0, 5}},
      {"far away", {2, 2, 2}, {0, 0, 5e7f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case logs the same text under the same name, so an earlier case's line would otherwise
    // satisfy the check below.
    Log::ClearHistory();
    BoxCollider* bad = Box("Bad", k.pos, k.size);
    Frames(2);
    RaycastHit hit;
    // For the far away case a miss proves little, since 5e7 is beyond the ray's length of 100
    // anyway; there the log line carries the test.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_TRUE(Log::Contains("Bad: collider size or place out of bounds"));
    // Both values are reset whichever one was bad, so every case ends as the same box with its
    // face at z = 4.
    bad->size = {2, 2, 2};
    bad->object().SetPosition({0, 0, 5});
    Frames(2);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, bad);
    // A mended box left behind would stand in the next case's ray and turn its expected miss into
    // a hit.
    engine.Destroy(&bad->object());
    Frames(1);
  }
}

}  // namespace
}  // namespace yw::test
