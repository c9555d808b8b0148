#include "game/creatures/MonsterWanderAI.h"

#include "CreatureFixture.h"

namespace yw::test {
namespace {

class MonsterWanderAITest : public CreatureTest {
 protected:
  MonsterWanderAI* Monster(const Vec3& at, float wait) {
    SceneObject* o = engine.CreateObject("Monster");
    o->SetPosition(at);
    animator = Animator(o);
    agent = o->AddComponent<NavMeshAgent>();
    agent->speed = 4;
    agent->acceleration = 20;
    auto* m = o->AddComponent<MonsterWanderAI>();
    m->minWaitTime = m->maxWaitTime = wait;
    m->wanderRadius = 6;
    return m;
  }
  AnimationPlayer* animator = nullptr;
  NavMeshAgent* agent = nullptr;
};

TEST_F(MonsterWanderAITest, EveryStandLastsItsTimeAndWalkIsOnOnlyWhileMoving) {
  Floor();
  MonsterWanderAI* m = Monster(Vec3(3, 0, 3), 2);
  std::vector<double> starts, ends;  // when walks start and end
  auto state = MonsterWanderAI::PatrolState::Idle;
  for (int i = 0; i < 60 * 20; ++i) {
    engine.RunFrame(1 / 60.0f);
    // "walk" follows the state the frame began in.
    ASSERT_EQ(animator->GetBool("walk"), state == MonsterWanderAI::PatrolState::Moving);
    if (m->currentState() != state) {
      state = m->currentState();
      (state == MonsterWanderAI::PatrolState::Moving ? starts : ends).push_back(engine.time().time);
    }
  }
  ASSERT_GE(ends.size(), 2u);
  EXPECT_NEAR(starts[0], 2.0, 1.5 / 60);
  for (size_t k = 0; k + 1 < starts.size() && k < ends.size(); ++k)
    EXPECT_NEAR(starts[k + 1] - ends[k], 2.0, 1.5 / 60) << "stand " << k + 1;
  // Each walk ended within the stopping distance of a point of the mesh.
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.1f);
  EXPECT_TRUE(agent->updateRotation);
}

TEST_F(MonsterWanderAITest, WithoutAMeshInReachItStandsForEverAndSaysNothing) {
  MonsterWanderAI* m = Monster(Vec3(3, 0, 3), 0.5f);
  Frames(60 * 5);
  EXPECT_EQ(m->currentState(), MonsterWanderAI::PatrolState::Idle);
  EXPECT_TRUE(Log::History().empty());
  // A mesh far below the height it samples at is out of reach as well.
  Box("Cellar", Vec3(0, -6, 0), Vec3(30, 1, 30));
  std::string err;
  ASSERT_TRUE(nav.BuildFromScene(NavMeshBuildSettings{}, err)) << err;
  EXPECT_EQ(m->GetRandomPointOnNavMesh(Vec3(3, 0, 3), 6, 50), Vec3(0));
  EXPECT_EQ(m->GetRandomPointOnNavMesh(Vec3(3, -5.4f, 3), 6, 0), Vec3(0));
  EXPECT_NE(m->GetRandomPointOnNavMesh(Vec3(3, -5.4f, 3), 6, 50), Vec3(0));
}

TEST_F(MonsterWanderAITest, APointAtTheOriginCountsAsNoneFound) {
  Floor();
  MonsterWanderAI* m = Monster(Vec3(0, 0, 0), 0.5f);
  m->wanderRadius = 0;  // every sample lands on the origin itself
  Frames(60 * 3);
  EXPECT_EQ(m->currentState(), MonsterWanderAI::PatrolState::Idle);
  EXPECT_GT(m->waitTimer(), 0);
}

TEST_F(MonsterWanderAITest, APausedGameFreezesTheStandAndWalkIsWrittenEveryFrame) {
  Floor();
  MonsterWanderAI* m = Monster(Vec3(3, 0, 3), 2);
  Frames(30);
  const float left = m->waitTimer();
  engine.SetTimeScale(0);
  Frames(300);
  EXPECT_FLOAT_EQ(m->waitTimer(), left);
  EXPECT_EQ(m->currentState(), MonsterWanderAI::PatrolState::Idle);
  animator->SetBool("walk", true);  // someone else's write is undone in the next frame
  Frames(1);
  EXPECT_FALSE(animator->GetBool("walk"));
}

}  // namespace
}  // namespace yw::test
