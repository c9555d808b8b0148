// Bushes: the overgrown part is trimmed and grows back with the clock.
#include "game/cleaning/Kust.h"

#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

TEST_F(CleaningTest, BushOvergrowthIsATriggerTheRayStillFinds) {
  Kust* bush = Bush("Bush", Vec3(0, 0, 3));
  Frames(1);
  ASSERT_TRUE(bush->Trav1);
  EXPECT_EQ(bush->Trav1->name(), "Overgrowth");
  ASSERT_TRUE(bush->boxCollider);
  EXPECT_TRUE(bush->boxCollider->isTrigger);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 5, hit, kAllLayers, true));
  EXPECT_EQ(hit.object, bush->Trav1.get());
  // Nothing solid is left in the way.
  EXPECT_FALSE(world.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 5, hit));
}

TEST_F(CleaningTest, TrimmedBushGrowsBackAfterItsTimeAtTheClockRate) {
  Kust* bush = Bush("Bush", Vec3(0, 0, 3), 60);
  Frames(1);
  bush->OnDisableKust();
  EXPECT_TRUE(bush->GoResp);
  EXPECT_FALSE(bush->Trav1->shownSelf());
  EXPECT_FALSE(bush->boxCollider->enabled());
  EXPECT_EQ(engine.CountWithTag("grass"), 0u);
  EXPECT_EQ(engine.CountWithTag("ParentGrass"), 1u);  // the bush itself stays

  Seconds(59.9f, 0.1f);
  EXPECT_TRUE(bush->GoResp);
  Seconds(0.2f, 0.1f);
  EXPECT_FALSE(bush->GoResp);
  EXPECT_TRUE(bush->Trav1->shownSelf());
  EXPECT_TRUE(bush->boxCollider->enabled());
  EXPECT_EQ(bush->regrowElapsed(), 0);

  // Asleep the clock runs 120 times faster, and so does the bush.
  bush->OnDisableKust();
  clock->SpeedTime = 120;
  Seconds(0.49f, 0.01f);
  EXPECT_TRUE(bush->GoResp);
  Seconds(0.02f, 0.01f);
  EXPECT_FALSE(bush->GoResp);
}

TEST_F(CleaningTest, BushWithoutOvergrowthSaysSoAndCanStillBeCalled) {
  SceneObject* bare = Obj("Bare", nullptr, {}, "ParentGrass");
  Kust* k = bare->AddComponent<Kust>();
  k->setVarOrvelSky = clock;
  Frames(1);
  EXPECT_TRUE(Log::Contains("Kust \"Bare\": no overgrown part"));
  k->OnDisableKust();
  Seconds(200, 0.5f);
  EXPECT_FALSE(k->GoResp);
}

}  // namespace
}  // namespace yw::test
