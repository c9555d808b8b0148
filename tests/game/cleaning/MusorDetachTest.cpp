// Litter spots: raked litter comes back only at night.
#include "game/cleaning/MusorDetach.h"

#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

TEST_F(CleaningTest, LitterPicksTheMeshColliderOrElseTheBoxOfItsItem) {
  MusorDetach* boxed = Spot("Boxed", Vec3(0, 0, 0));
  MusorDetach* meshed = Spot("Meshed", Vec3(2, 0, 0), true);
  Frames(1);
  EXPECT_TRUE(boxed->boxCollider);
  EXPECT_FALSE(boxed->meshCollider);
  EXPECT_TRUE(meshed->meshCollider);
  EXPECT_FALSE(meshed->boxCollider);
  for (MusorDetach* m : {boxed, meshed}) {
    m->OnDisableMusor();
    EXPECT_FALSE(m->Trav1->shownSelf());
  }
  EXPECT_FALSE(boxed->boxCollider->enabled());
  EXPECT_FALSE(meshed->meshCollider->enabled());
  EXPECT_EQ(engine.CountWithTag("Musor"), 0u);
  EXPECT_EQ(engine.CountWithTag("ParentMusor"), 2u);
}

TEST_F(CleaningTest, LitterRakedByDayReturnsOnlyAfterItsTimeInTheNightHours) {
  MusorDetach* spot = Spot("Spot", Vec3(0, 0, 0), false, 3);
  Frames(1);
  spot->OnDisableMusor();
  // From 10:00 the clock reaches 22:00 after 708 s at rate 1; at rate 50
  // (2.5 clock minutes a frame, 24 frames an hour) it takes 14.4 s.
  clock->SpeedTime = 50;
  float day = 0;
  while (!(clock->Minutes > 21 || clock->Minutes < 7) && day < 100) {
    engine.RunFrame(0.05f);
    day += 0.05f;
  }
  EXPECT_NEAR(day, 14.4f, 0.01f);
  EXPECT_EQ(clock->Minutes, 22);
  EXPECT_TRUE(spot->GoResp);
  EXPECT_LE(spot->waited(), 0.051f);  // at most the frame in which 22:00 began

  // Night: frame time counts, not clock time (the clock runs 50 times faster).
  float night = 0;
  while (spot->GoResp && night < 100) {
    engine.RunFrame(0.05f);
    night += 0.05f;
  }
  EXPECT_NEAR(night, 3, 0.06f);
  EXPECT_TRUE(spot->Trav1->shownSelf());
  EXPECT_TRUE(spot->boxCollider->enabled());
  EXPECT_EQ(spot->waited(), 0);
}

TEST_F(CleaningTest, LitterWaitCountsFromTenAtNightToSixFiftyNine) {
  struct Case {
    float hour;
    bool counts;
  } cases[] = {{21, false}, {22, true}, {23, true}, {0, true}, {6, true}, {7, false}, {12, false}};
  MusorDetach* spot = Spot("Spot", Vec3(0, 0, 0), false, 1000);
  Frames(1);
  spot->OnDisableMusor();
  clock->SpeedTime = 0;  // the hour stays where the case puts it
  for (const auto& c : cases) {
    clock->Minutes = c.hour;
    const float before = spot->waited();
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(spot->waited() - before, c.counts ? 0.5f : 0) << "hour " << c.hour;
  }
}

}  // namespace
}  // namespace yw::test
