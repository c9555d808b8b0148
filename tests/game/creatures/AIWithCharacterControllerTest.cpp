/*
 * Runs characters through patrol, wander and chase and checks where they go, when they rest and
 * how often they strike. Each test builds its scene, has a character placed with its settings
 * already filled in, then advances frames and reads the state back. Rests are counted by comparing
 * each frame with the one before, and time limits are written as frame counts at 60 a second.
 * Characters moved by a body and by a navigation agent are tested apart, because a body chase ends
 * in attacks while an agent chase does not.
 */
#include "game/creatures/AIWithCharacterController.h"

#include "CreatureFixture.h"

namespace yw::test {
namespace {

// Resolves every reference to null. That is enough for a field read from plain numbers, such as a
// direction, which names no scene object.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

// Fixture whose Character() helper assembles a character in the order the set-up depends on:
// movement component, animator, behaviour fields, then placement.
class AIWithCharacterControllerTest : public CreatureTest {
 protected:
  // A character standing at `at`, its fields set before it is created.
  AIWithCharacterController* Character(
      const Vec3& at, AIBehaviourType behaviour, AIControllerType mode,
      const std::function<void(AIWithCharacterController&)>& set = nullptr) {
    // The false argument holds the object back until Place(), so the set-up there sees the chosen
    // mode and route and not the defaults.
    SceneObject* o = engine.CreateObject("Guard", nullptr, false);
    o->SetPosition(at);
    // Adding the component that suits the mode keeps the set-up from swapping it and logging a
    // line about it.
    if (mode == AIControllerType::CharacterController)
      o->AddComponent<CharacterBody>();
    else
      o->AddComponent<NavMeshAgent>()->speed = 4;
    // Each call overwrites this member, so it refers to the character created last.
    animator = Animator(o);
    auto* ai = o->AddComponent<AIWithCharacterController>();
    ai->AIBehaviourType = behaviour;
    ai->AIControllerType = mode;
    // Must come before Place(): a patrolling character is already resting when Place() returns, so
    // its route has to be known by then.
    if (set) set(*ai);
    engine.Place(o);
    return ai;
  }
  SceneObject* Point(const std::string& name, const Vec3& at) {
    SceneObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    return o;
  }
  AnimationPlayer* animator = nullptr;
};

// Gives each object the movement component of the other mode and expects placement to replace it
// and log one line.
TEST_F(AIWithCharacterControllerTest, TheSetUpGivesTheObjectTheBodyItsModeNeeds) {
  Floor();
  SceneObject* o = engine.CreateObject("Walker", nullptr, false);
  o->AddComponent<NavMeshAgent>();
  // The controller mode is left at its default here, so this half also checks that the default is
  // the character controller.
  o->AddComponent<AIWithCharacterController>()->patrolWayPoints = {Point("W", Vec3(2, 0, 0))};
  engine.Place(o);
  EXPECT_EQ(o->GetComponent<NavMeshAgent>(), nullptr);
  EXPECT_NE(o->GetComponent<CharacterBody>(), nullptr);
  EXPECT_EQ(LogLines("未挂载角色控制器组件"), 1);

  SceneObject* p = engine.CreateObject("Runner", nullptr, false);
  p->AddComponent<CharacterBody>();
  auto* ai = p->AddComponent<AIWithCharacterController>();
  ai->AIControllerType = AIControllerType::NavmeshAgent;
  ai->patrolWayPoints = {Point("W2", Vec3(2, 0, 0))};
  engine.Place(p);
  EXPECT_EQ(p->GetComponent<CharacterBody>(), nullptr);
  EXPECT_NE(p->GetComponent<NavMeshAgent>(), nullptr);
  EXPECT_EQ(LogLines("未挂载导航组件"), 1);
}

TEST_F(AIWithCharacterControllerTest, WithNoRestTimeEveryRestEndsInTheNextFrame) {
  Floor();
  auto* ai =
      Character(Vec3(0, 0, 0), AIBehaviourType::PATROL, AIControllerType::CharacterController,
                [&](auto& a) { a.patrolWayPoints = {Point("W", Vec3(5, 0, 0))}; });
  // No frame has run yet, so the rest comes from placement itself. With no rest time set, the
  // first frame ends it.
  EXPECT_TRUE(ai->isResting());
  EXPECT_FALSE(animator->GetBool("walk"));
  Frames(1);
  EXPECT_FALSE(ai->isResting());
  EXPECT_TRUE(animator->GetBool("walk"));
}

TEST_F(AIWithCharacterControllerTest,
       PatrolWalksTheRouteInALoopAndNeverReachesAWaypointOffItsHeight) {
  Floor();
  SceneObject* a = Point("A", Vec3(3, 0, 0));
  SceneObject* b = Point("B", Vec3(3, 0, 3));
  auto* ai = Character(Vec3(0, 0, 0), AIBehaviourType::PATROL,
                       AIControllerType::CharacterController, [&](auto& c) {
                         c.patrolWayPoints = {a, b};
                       });
  // Holds an entry only when the index changes, so it shows the order of waypoints and not the
  // time spent on each.
  std::vector<int> seen;
  for (int i = 0; i < 60 * 10; ++i) {
    Frames(1);
    if (seen.empty() || seen.back() != ai->currentWaypointIndex())
      seen.push_back(ai->currentWaypointIndex());
  }
  // An assertion that stops the test, because the next line reads four elements.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), std::vector<int>(seen.begin(), seen.begin() + 4));

  // Half a metre above the character's feet: it arrives under it and stays there.
  SceneObject* high = Point("High", Vec3(-3, 0.5f, 0));
  // The route is replaced in mid-patrol. The index may stand at 1 at this moment, which a route of
  // one waypoint doesn't have, and must end at 0.
  ai->patrolWayPoints = {high};
  Frames(60 * 6);
  EXPECT_EQ(ai->currentWaypointIndex(), 0);
  const Vec3 p = ai->object().position();
  // Adding 3 to x measures from the waypoint at x = -3. Height is left out, since the half metre
  // between them never closes.
  EXPECT_LT(glm::length(Vec2(p.x + 3, p.z)), 0.3f);
}

TEST_F(AIWithCharacterControllerTest, ARouteOfOneWaypointRestsAgainAtEveryStep) {
  Floor();
  auto* ai =
      Character(Vec3(0, 0, 0), AIBehaviourType::PATROL, AIControllerType::CharacterController,
                [&](auto& c) { c.patrolWayPoints = {Point("Only", Vec3(0.1f, 0, 0))}; });
  int rests = 0;
  bool was = ai->isResting();
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    // Counts only the change from moving to resting, so a rest that lasts several frames counts
    // once.
    if (ai->isResting() && !was) ++rests;
    was = ai->isResting();
    EXPECT_EQ(ai->currentWaypointIndex(), 0);
  }
  // Twenty frames at two per rest give 10, and one may be lost at either end of the run.
  EXPECT_GE(rests, 9);  // every other frame: a rest, then a step that arrives
  // An empty route (from a script) holds the character with one line, no crash.
  ai->patrolWayPoints.clear();
  Frames(10);
  // Ten frames yield a single line, so the message is not repeated while the route stays empty.
  EXPECT_EQ(LogLines("PATROL without waypoints"), 1);
}

TEST_F(AIWithCharacterControllerTest, WanderRandomOneNeverRestsAtALegsEndAndZeroAlwaysDoes) {
  Floor();
  for (float chance : {1.0f, 0.0f}) {
    // The first character stays in the scene while the second runs, so they start at x = 6 and x =
    // 0. At speed 0.5 they cover at most 3 and 1.5 units and cannot meet.
    auto* ai = Character(Vec3(chance * 6, 0, 0), AIBehaviourType::WANDER,
                         AIControllerType::CharacterController, [&](auto& c) {
                           c.wanderRandom = chance;
                           // Equal ends fix each leg at a quarter of a second, so three seconds
                           // hold about twelve leg ends at which a rest could be chosen.
                           c.wanderTimeRange = Vec2(0.25f, 0.25f);
                           c.walkSpeed = 0.5f;
                         });
    int rests = 0;
    bool was = ai->isResting();
    for (int i = 0; i < 60 * 3; ++i) {
      Frames(1);
      if (ai->isResting() && !was) ++rests;
      was = ai->isResting();
    }
    if (chance == 1.0f)
      EXPECT_EQ(rests, 0);
    else
      EXPECT_GE(rests, 60 * 3 / 2 - 2);  // rest, step, rest...: no leg is ever walked
  }
}

TEST_F(AIWithCharacterControllerTest,
       TheObstacleProbeTurnsAwayFromATallWallOnlyAndSaysSoEachFrame) {
  Floor();
  // Wall, kerb and fence all have their near face 0.9 from the character, inside the probe's 1.5.
  // Their tops are at 3, 0.15 and 1.5, so height is what tells them apart.
  Box("Wall", Vec3(0, 1.5f, 1.0f), Vec3(6, 3, 0.2f));
  Box("Kerb", Vec3(0, 0.075f, -1.0f), Vec3(6, 0.15f, 0.2f));
  Box("Fence", Vec3(1.0f, 0.75f, 0), Vec3(0.2f, 1.5f, 6));
  std::string err;
  ASSERT_TRUE(nav.BuildFromScene(NavMeshBuildSettings{}, err));
  auto* ai = Character(Vec3(0, 0, 0), AIBehaviourType::WANDER,
                       AIControllerType::CharacterController, [&](auto& c) {
                         c.wanderRandom = 1;
                         // A leg of 100 s outlasts the test, so a change of direction can't come
                         // from a new leg. Speed 0 keeps the distances to the boxes fixed.
                         c.wanderTimeRange = Vec2(100, 100);
                         c.walkSpeed = 0;
                         c.wanderRaycastDistance = 1.5f;
                       });
  Frames(3);  // the first leg drawn
  // The first leg has a random direction and may already have met the wall, so its lines are
  // dropped before counting.
  Log::ClearHistory();
  // Writes the direction through the registered field's JSON setter, so the test can aim the probe
  // instead of waiting for a random draw.
  auto face = [&](const Vec3& dir) {
    const TypeInfo* t = engine.registry().Find("AIWithCharacterController");
    t->field("wanderDirection")->set(*ai, Json::array({dir.x, dir.y, dir.z}), NoRefs());
  };
  for (const Vec3 low : {Vec3(0, 0, -1), Vec3(1, 0, 0)}) {  // the kerb, then the fence
    face(low);
    Frames(1);
    EXPECT_EQ(ai->wanderDirection(), low);
  }
  EXPECT_EQ(LogLines("检测到障碍物"), 0);
  for (int i = 0; i < 3; ++i) {
    // The direction is set anew each time because the previous frame turned it away. Three turns
    // give three lines, so the message isn't limited to one per obstacle.
    face(Vec3(0, 0, 1));
    Frames(1);
    EXPECT_NE(ai->wanderDirection(), Vec3(0, 0, 1));
  }
  EXPECT_EQ(LogLines("检测到障碍物：Wall"), 3);
}

TEST_F(AIWithCharacterControllerTest, AnAgentChaseEndsAtExactlyTheRadiusAndNeverAttacks) {
  Floor();
  SceneObject* target = Point("Player", Vec3(8, 0, 0));
  auto* ai = Character(Vec3(0, 0, 0), AIBehaviourType::PATROL, AIControllerType::NavmeshAgent,
                       [&](auto& c) {
                         c.patrolWayPoints = {Point("Home", Vec3(0, 0, -5))};
                         c.enableChaseFunc = true;
                         c.chaseTarget = target;
                       });
  NavMeshAgent* agent = ai->object().GetComponent<NavMeshAgent>();
  agent->speed = 0;  // held in place: the distance stays what it is set to
  Frames(2);
  // A destination at z = -5 is the waypoint. The radius is left at its default, and a target
  // exactly 8 away doesn't count as inside.
  EXPECT_NEAR(agent->destination().z, -5, 0.01f);  // exactly 8 away: patrolling
  target->SetPosition(Vec3(7.99f, 0, 0));
  Frames(1);
  EXPECT_NEAR(agent->destination().x, 7.99f, 0.01f);  // closer: chasing
  agent->speed = 4;
  // Four seconds at speed 4 allow 16 units, twice what is needed, so the agent stands close to the
  // target for a while and still must not attack.
  Frames(60 * 4);
  EXPECT_LT(glm::distance(ai->object().position(), target->position()), 1.0f);
  EXPECT_EQ(ai->attacks(), 0);
}

TEST_F(AIWithCharacterControllerTest,
       ABodyChaseAttacksOncePerIntervalAndTheRouteGoesOnWhenTheTargetIsGone) {
  Floor();
  SceneObject* target = Point("Player", Vec3(3, 0, 0));
  auto* ai = Character(Vec3(0, 0, 0), AIBehaviourType::PATROL,
                       AIControllerType::CharacterController, [&](auto& c) {
                         c.patrolWayPoints = {Point("Home", Vec3(0, 0, -5))};
                         c.enableChaseFunc = true;
                         c.chaseTarget = target;
                         c.chaseRadius = 5;
                         c.attackRadius = 1;
                         c.attackinterval = 1;
                       });
  // 1.25 s is enough to close the gap from 3 to 1 and strike, but too short for a second strike
  // one interval later.
  Frames(75);  // walks up to the target and strikes
  EXPECT_EQ(ai->attacks(), 1);
  EXPECT_TRUE(ai->isResting());
  EXPECT_FALSE(animator->GetBool("walk"));
  EXPECT_TRUE(animator->GetBool("attack"));
  Frames(60 * 2);
  // Two more seconds hold one or two further strikes, depending on the steps between them, hence a
  // range and not an exact count.
  EXPECT_GE(ai->attacks(), 2);
  EXPECT_LE(ai->attacks(), 3);
  // The target runs off: the chase gives up with a rest, then the route goes on.
  target->SetPosition(Vec3(20, 0, 0));
  Frames(60 * 2);
  // The target is now far outside the chase radius of 5. A negative z shows the character heading
  // for the waypoint at z = -5.
  EXPECT_LT(ai->object().position().z, -1);
}

TEST_F(AIWithCharacterControllerTest, ABodyChaseStopsWhereTheTwoBodiesTouchAndStrikesFromThere) {
  Floor();
  SceneObject* target = Point("Player", Vec3(3, 0, 0));
  target->AddComponent<CharacterBody>()->radius = 0.35f;
  auto* ai = Character(Vec3(0, 0, 0), AIBehaviourType::PATROL,
                       AIControllerType::CharacterController, [&](auto& c) {
                         c.patrolWayPoints = {Point("Home", Vec3(0, 0, -5))};
                         c.enableChaseFunc = true;
                         c.chaseTarget = target;
                         c.chaseRadius = 5;
                         // Must be larger than the distance at which the bodies touch, or the
                         // chaser would be stopped before it could strike.
                         c.attackRadius = 1.3f;
                         c.attackinterval = 0.1f;
                       });
  const float touching = ai->object().GetComponent<CharacterBody>()->radius + 0.35f;
  // Every strike ends in a step toward the target: many of them must not
  // carry the chaser's body into the target's.
  Frames(60 * 10);
  // At 0.1 s per strike ten seconds could hold about 100. Thirty is a loose floor that still gives
  // many steps toward the target.
  EXPECT_GE(ai->attacks(), 30);
  Vec3 gap = target->position() - ai->object().position();
  gap.y = 0;
  // The tolerance works both ways: the chaser may neither push into the target nor stop short of
  // contact.
  EXPECT_NEAR(glm::length(gap), touching, 0.01f);
}

}  // namespace
}  // namespace yw::test
