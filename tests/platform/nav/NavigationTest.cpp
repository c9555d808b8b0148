/*
 * Builds navigation meshes out of box colliders, triangle lists or baked files, then steps the
 * engine frame by frame and checks where agents end up. The fixture's helpers lay out a yard,
 * build its mesh and place agents; the tests give destinations and read back position, path state
 * and remaining distance. Order matters throughout: an agent is put on the mesh during a frame, so
 * tests run one after creating it and before relying on its placement. The final test stands
 * outside the fixture because it needs two separate engines, one to write a baked file and one to
 * read it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace yw {
namespace {

class NavigationTest : public test::PhysicsTest {
 protected:
  // A 20 x 20 floor (top at y = 0) with a wall across the middle from x = -6 to 6.
  void Yard() {
    // The floor spans -10 to 10 in x and z. The wall fills z = -0.2 to 0.2 up to y = 2, which
    // leaves a 4 m passage at each end, between |x| = 6 and the floor's edge at 10.
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Box("Wall", Vec3(0, 1, 0), Vec3(12, 2, 0.4f));
  }
  // Uses EXPECT because gtest's ASSERT macros need a void function; callers wrap the result in
  // ASSERT_TRUE so that a test ends when there is no mesh.
  bool Build() {
    std::string err;
    const bool ok = nav.BuildFromScene(NavMeshBuildSettings{}, err);
    EXPECT_TRUE(ok) << err;
    return ok;
  }
  // With an acceleration of 20 the default speed of 4 is reached in about 0.2 s, so walking time
  // is close to distance divided by speed. The time limits in the tests build on that.
  NavMeshAgent* Agent(const Vec3& at, float speed = 4) {
    SceneObject* o = engine.CreateObject("Agent");
    o->SetPosition(at);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->speed = speed;
    a->acceleration = 20;
    return a;
  }
  // Runs frames until the agent has stopped on its way (or the time is up).
  float WalkUntilArrived(NavMeshAgent* a, float maxSeconds) {
    float t = 0;
    // A frame has to run before the first check: an agent given its destination before the mesh
    // was built reports no pending path and a remaining distance of 0, which would look like
    // arrival. A result of maxSeconds or more means the time ran out, so callers test it with
    // EXPECT_LT.
    do {
      engine.RunFrame(1 / 60.0f);
      t += 1 / 60.0f;
    } while (t < maxSeconds && (a->pathPending() || a->remainingDistance() > a->stoppingDistance));
    return t;
  }

  // Being a member of the derived fixture, it is constructed after the base's engine and destroyed
  // before it, so the engine reference holds for its whole life.
  NavigationWorld nav{engine};
};

TEST_F(NavigationTest, ASampleFindsTheNearestMeshPointWithinItsDistanceOnly) {
  Yard();
  ASSERT_TRUE(Build());
  EXPECT_GT(nav.polygonCount(), 0u);
  NavMeshHit hit;
  ASSERT_TRUE(nav.SamplePosition(Vec3(5, 0.5f, 5), 1.0f, hit));
  EXPECT_NEAR(hit.position.x, 5, 0.01f);
  EXPECT_NEAR(hit.position.y, 0, 0.06f);
  EXPECT_NEAR(hit.position.z, 5, 0.01f);
  // Inside the wall: the nearest walkable point is beside it, past the agent radius.
  ASSERT_TRUE(nav.SamplePosition(Vec3(0, 0, 0.05f), 1.5f, hit));
  // The wall's face is 0.2 from its middle, and the point found must clear that face by more than
  // 0.3. The absolute value accepts either side of the wall.
  EXPECT_GT(std::abs(hit.position.z), 0.2f + 0.3f);
  // Too high above the floor for the distance, off the floor, or no distance at all.
  EXPECT_FALSE(nav.SamplePosition(Vec3(5, 3, 5), 1.0f, hit));
  // The same struct held a successful result just before, so this shows that a failed sample also
  // resets it.
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(nav.SamplePosition(Vec3(14, 0, 0), 1.0f, hit));
  EXPECT_FALSE(nav.SamplePosition(Vec3(5, 0, 5), 0.0f, hit));
  // This point and distance are fine on their own; the final argument of 0 alone turns the sample
  // into a miss.
  EXPECT_FALSE(nav.SamplePosition(Vec3(5, 0, 5), 1.0f, hit, 0));
}

TEST_F(NavigationTest, TriggersAndThingsThatMoveByThemselvesAreNotWalkedOn) {
  Box("Pad", Vec3(0, -0.5f, 0), Vec3(10, 1, 10))->isTrigger = true;
  std::string err;
  EXPECT_FALSE(nav.BuildFromScene(NavMeshBuildSettings{}, err));
  EXPECT_EQ(err, "no collider to walk on");
  // A floor under an agent's object (a creature's own collider) is no ground either.
  SceneObject* creature = engine.CreateObject("Creature");
  creature->AddComponent<NavMeshAgent>();
  // The collider sits on a child of the agent's object, so the exclusion has to look up through
  // the parents. At 10 x 10 the box would otherwise be ample ground, and the pad is still a
  // trigger, so nothing is left to build from.
  SceneObject* body = engine.CreateObject("Body", creature);
  body->AddComponent<BoxCollider>()->size = Vec3(10, 1, 10);
  EXPECT_FALSE(nav.BuildFromScene(NavMeshBuildSettings{}, err));
  EXPECT_FALSE(nav.hasMesh());
}

TEST_F(NavigationTest, AnAgentWalksAroundTheWallToItsDestinationFacingWhereItGoes) {
  Yard();
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent(Vec3(0, 0, -4));
  engine.RunFrame(1 / 60.0f);
  ASSERT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(Vec3(0, 0, 4)));
  // The request is only noted here; the path is worked out in a later frame.
  EXPECT_TRUE(a->pathPending());
  bool facedMotion = false, insideWall = false;
  float t = 0;
  for (; t < 15 && (a->pathPending() || a->remainingDistance() > 0); t += 1 / 60.0f) {
    engine.RunFrame(1 / 60.0f);
    const Vec3 p = a->object().position();
    // Tests the wall's own footprint without the agent's radius. The straight line from z = -4 to
    // 4 at x = 0 would cross it, so passing means a detour beyond |x| = 6.
    if (std::abs(p.x) < 6.0f && std::abs(p.z) < 0.2f) insideWall = true;
    const Vec3 v = a->velocity();
    // Slow frames are skipped because the direction of a near-zero velocity means little, and
    // normalizing zero gives no valid vector. A dot product of 0.95 allows about 18 degrees
    // between heading and motion, and one such frame is enough.
    if (glm::length(v) > 1 && glm::dot(glm::normalize(v), a->object().forward()) > 0.95f)
      facedMotion = true;
  }
  EXPECT_LT(t, 15);
  EXPECT_FALSE(insideWall);
  EXPECT_TRUE(facedMotion);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(0, 0, 4)), 0.15f);
  // Arrival must also clear the path and bring the velocity to exactly zero, not just leave the
  // agent near the end.
  EXPECT_FALSE(a->hasPath());
  EXPECT_FLOAT_EQ(glm::length(a->velocity()), 0);
}

TEST_F(NavigationTest, StoppingDistanceEndsTheWalkShortOfTheEnd) {
  Yard();
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent(Vec3(-8, 0, 5));
  a->stoppingDistance = 1.5f;
  engine.RunFrame(1 / 60.0f);
  a->SetDestination(Vec3(8, 0, 5));
  EXPECT_LT(WalkUntilArrived(a, 15), 15);
  const float left = glm::distance(a->object().position(), Vec3(8, 0, 5));
  EXPECT_LE(a->remainingDistance(), 1.5f);
  // The lower bound catches an agent that ignores the stopping distance and walks on; the upper
  // bound leaves 5 cm for the difference between path length and straight distance.
  EXPECT_GT(left, 1.2f);
  EXPECT_LT(left, 1.55f);
  const Vec3 stood = a->object().position();
  // Half a second more shows that the agent rests there and does not creep on toward the end.
  for (int i = 0; i < 30; ++i) engine.RunFrame(1 / 60.0f);
  EXPECT_LT(glm::distance(stood, a->object().position()), 0.02f);
}

TEST_F(NavigationTest, DestinationsOffTheMeshOrOutOfReach) {
  Yard();
  // The island covers z = 18 to 22 and the yard ends at z = 10, so 8 m without ground lie between
  // them.
  Box("Island", Vec3(0, -0.5f, 20), Vec3(4, 1, 4));  // a separate floor beyond a gap
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent(Vec3(0, 0, 5));
  engine.RunFrame(1 / 60.0f);
  // Far from any mesh: the agent stops where it is.
  a->SetDestination(Vec3(0, 0, 200));
  engine.RunFrame(1 / 60.0f);
  EXPECT_FALSE(a->pathPending());
  EXPECT_FALSE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), 0, 0.01f);
  // On the island: the agent goes to the edge of its own floor nearest to it and stops.
  a->SetDestination(Vec3(0, 0, 20));
  // Arrival within the time means that the remaining distance counts to the reachable end of the
  // path; measured to the island it would stay at 10 m or so.
  EXPECT_LT(WalkUntilArrived(a, 10), 10);
  EXPECT_GT(a->object().position().z, 9.0f);
  EXPECT_LT(a->object().position().z, 10.0f);
}

// Agents with ends a few metres apart each arrive (they must not push each
// other off their ends: a creature waiting to arrive would wait for ever).
TEST_F(NavigationTest, AgentsWithEndsAFewMetresApartBothArrive) {
  Yard();
  ASSERT_TRUE(Build());
  NavMeshAgent* left = Agent(Vec3(-7, 0, 5), 1.8f);
  NavMeshAgent* right = Agent(Vec3(7, 0, 5), 1.8f);
  for (NavMeshAgent* a : {left, right}) a->stoppingDistance = 0.1f;
  engine.RunFrame(1 / 60.0f);
  // The ends are 2.4 m apart and each walk is 5.8 m, about 3.2 s at 1.8 m/s, well inside the 10 s
  // limit.
  left->SetDestination(Vec3(-1.2f, 0, 5));
  right->SetDestination(Vec3(1.2f, 0, 5));
  float t = 0;
  for (; t < 10; t += 1 / 60.0f) {
    engine.RunFrame(1 / 60.0f);
    // A request still being worked out must not pass for an arrival, so both flags are checked for
    // both agents.
    if (!left->hasPath() && !right->hasPath() && !left->pathPending() && !right->pathPending())
      break;
  }
  EXPECT_LT(t, 10) << left->remainingDistance() << " and " << right->remainingDistance() << " left";
  EXPECT_LE(left->remainingDistance(), 0.1f);
  EXPECT_LE(right->remainingDistance(), 0.1f);
}

TEST_F(NavigationTest, WithoutAMeshAgentsKeepTheirDestinationUntilOneIsBuilt) {
  Yard();
  NavMeshAgent* a = Agent(Vec3(-5, 0, 5));
  // False means that no path can be sought now, yet the destination is kept: the walk further down
  // starts without a second call.
  EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 5)));
  engine.RunFrame(1 / 60.0f);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), 0);
  EXPECT_EQ(a->object().position(), Vec3(-5, 0, 5));
  ASSERT_TRUE(Build());
  EXPECT_LT(WalkUntilArrived(a, 10), 10);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(5, 0, 5)), 0.15f);
}

TEST_F(NavigationTest, StoppedTeleportedAndManyAgents) {
  Yard();
  ASSERT_TRUE(Build());
  NavMeshAgent* a = Agent(Vec3(-8, 0, 5));
  engine.RunFrame(1 / 60.0f);
  a->SetDestination(Vec3(8, 0, 5));
  // Stopping holds the agent in place but keeps its destination, so clearing the flag is enough to
  // send it on.
  a->isStopped = true;
  for (int i = 0; i < 30; ++i) engine.RunFrame(1 / 60.0f);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(-8, 0, 5)), 0.05f);
  a->isStopped = false;
  // Moved from outside: it walks on from where it was put.
  a->object().SetPosition(Vec3(4, 0, 7));
  // From (4, 7) the way is about 4.5 m, a little over a second. From the old place it would be 16
  // m and at least 4 s, so the limit of 3 s shows that the new position was taken up.
  EXPECT_LT(WalkUntilArrived(a, 10), 3);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(8, 0, 5)), 0.15f);
  // More agents than the crowd first holds: every one is placed and walks.
  std::vector<NavMeshAgent*> many;
  // Fifteen columns by ten rows, from x = -9 to 7.8 and z = -9 to -1.8, which keeps them all on
  // the floor and short of the wall.
  for (int i = 0; i < 150; ++i)
    many.push_back(Agent(Vec3(-9 + (i % 15) * 1.2f, 0, -9 + (i / 15) * 0.8f)));
  engine.RunFrame(1 / 60.0f);
  for (auto* m : many) {
    ASSERT_TRUE(m->isOnNavMesh());
    m->SetDestination(m->object().position() + Vec3(0, 0, 0.5f));
  }
  for (int i = 0; i < 120; ++i) engine.RunFrame(1 / 60.0f);
  int moved = 0;
  for (auto* m : many) moved += m->object().position().z > -9.5f + 0.3f ? 1 : 0;
  EXPECT_GT(moved, 100);
}

TEST_F(NavigationTest, ABakedMeshReadsBackAndDamagedFilesAreRefused) {
  Yard();
  ASSERT_TRUE(Build());
  const size_t polys = nav.polygonCount();
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("yw_nav_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "Yard.navmesh").string();
  std::string err;
  ASSERT_TRUE(nav.SaveBaked(file, err)) << err;
  ASSERT_TRUE(nav.LoadBaked(file, err)) << err;
  EXPECT_EQ(nav.polygonCount(), polys);
  NavMeshHit hit;
  EXPECT_TRUE(nav.SamplePosition(Vec3(5, 0, 5), 1, hit));

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each case spoils the file in another way: half its length, foreign content, and one changed
  // byte at offset 100. The last keeps its full length and beginning, so only a check of the
  // content can find it.
  struct Case {
    std::string bytes;
    const char* error;
  } cases[] = {
      {bytes.substr(0, bytes.size() / 2), "is cut short"},
      {"not a mesh at all, just text", "is not a baked navigation mesh"},
      {bytes.substr(0, 100) + char(bytes[100] ^ 0x5a) + bytes.substr(101), "damaged"},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the load opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(nav.LoadBaked(file, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // In the first round a good mesh was still loaded, so a refused file also drops the mesh that
    // was there before.
    EXPECT_FALSE(nav.hasMesh());
  }
  EXPECT_FALSE(nav.LoadBaked((dir / "Missing.navmesh").string(), err));
  std::filesystem::remove_all(dir);
}

TEST_F(NavigationTest, ASurfaceBuildsItsSceneMeshBeforeTheFirstFrameAndDropsItWhenRemoved) {
  // An agent made before the surface still finds the mesh in the first frame.
  NavMeshAgent* a = Agent(Vec3(-5, 0, 5));
  a->SetDestination(Vec3(5, 0, 5));
  Yard();
  SceneObject* s = engine.CreateObject("Navigation");
  s->AddComponent<NavMeshSurface>();
  // This single frame must build the surface's mesh first and then place the agent, or the agent
  // would still be off the mesh below.
  engine.RunFrame(1 / 60.0f);
  EXPECT_TRUE(nav.hasMesh());
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(Log::Contains("navigation mesh of \"Navigation\": built"));
  engine.Destroy(s);
  // No frame runs in between: destroying the surface takes the mesh away, and the agent off it, at
  // once.
  EXPECT_FALSE(nav.hasMesh());
  EXPECT_FALSE(a->isOnNavMesh());
}

}  // namespace
}  // namespace yw

namespace yw {
namespace {

TEST(NavMeshSurfaceTest, ABakedFileIsReadFromTheBakeFolderAndNamesStayInsideIt) {
  Log::SetEcho(false);
  TypeRegistry reg;
  NavMeshSurface::Register(reg);
  // The validator is called directly on a bare component. It returns a message naming the field
  // for a refused name, and no text for a good one.
  const auto* check = &reg.Find("NavMeshSurface")->validators.front();
  NavMeshSurface bad;
  bad.bakedFile = "../../etc/passwd";
  EXPECT_NE((*check)(bad).find("bakedFile"), std::string::npos);
  bad.bakedFile = "Yard_2";
  EXPECT_EQ((*check)(bad), "");

  const auto dir =
      std::filesystem::temp_directory_path() / ("yw_navb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string err;
  {
    // This engine and its mesh are gone at the end of the block, so the mesh found later can only
    // come from the file.
    Engine engine;
    NavigationWorld nav(engine);
    std::vector<Vec3> v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that their normals point up (+y), making a 10 x 10 floor.
    ASSERT_TRUE(nav.BuildFromTriangles(v, {0, 2, 1, 0, 3, 2}, NavMeshBuildSettings{}, err)) << err;
    ASSERT_TRUE(nav.SaveBaked((dir / "Pad.navmesh").string(), err)) << err;
  }
  Engine engine;
  NavigationWorld nav(engine, dir.string());
  auto* s = engine.CreateObject("Navigation")->AddComponent<NavMeshSurface>();
  s->bakedFile = "Pad";
  // The name is set after the component was added, so the build is asked for explicitly and
  // carried out in the next frame. "Pad" becomes Pad.navmesh inside the folder given to the
  // constructor.
  nav.RequestBuild(s);
  engine.RunFrame(1 / 60.0f);
  EXPECT_TRUE(nav.hasMesh());
  EXPECT_TRUE(Log::Contains("navigation mesh of \"Navigation\": read from Pad.navmesh"));
  NavMeshHit hit;
  EXPECT_TRUE(nav.SamplePosition(Vec3(1, 0.2f, 1), 0.5f, hit));
  std::filesystem::remove_all(dir);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw
