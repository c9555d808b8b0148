// The rake collects litter and fills a bag every fifth item; new bags settle
// on the ground and join the default layer 0.4 s after they appear.
#include "game/cleaning/Grabli.h"

#include "game/cleaning/Meshok.h"
#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

// Fixture for the rake tests. The rake is parked 5 units up, clear of the litter, and a test
// brings it down onto one spot at a time. The bag template carries the same tag as real bags, but
// it is hidden and tagged lookups skip hidden objects, so Bags() starts at 0.
class RakeTest : public CleaningTest {
 protected:
  RakeTest() {
    // The box is 1 thick and centred at -0.5, so the top of the ground is exactly y = 0, the
    // height a settled bag is checked against.
    ground = Obj("Ground", nullptr, Vec3(0, -0.5f, 0));
    Box(ground, Vec3(60, 1, 60));
    bagTemplate = Obj("BagTemplate", nullptr, Vec3(0, 0, 0), "Meshok");
    // Any layer but 0 would do: the later move to layer 0 can only be seen if a bag starts
    // elsewhere.
    bagTemplate->SetLayer(2);
    // Centre 0.35 and height 0.7 put the sack's underside at the bag's own origin, so a resting
    // bag has the y of the surface below it.
    Box(Obj("Sack", bagTemplate, Vec3(0, 0.35f, 0)), Vec3(0.5f, 0.7f, 0.5f));
    bagTemplate->AddComponent<Meshok>();
    bagTemplate->SetShown(false);
    spawn = Obj("SpawnMeshok", nullptr, Vec3(-8, 0, -10));
    spawn->SetEulerAngles(Vec3(0, 90, 0));
    rake = Obj("Rake", nullptr, Vec3(0, 5, 0));
    Box(rake, Vec3(0.8f, 0.6f, 0.8f), true);
    grabli = rake->AddComponent<Grabli>();
    grabli->sleepPlayer = sleepPlayer;
    grabli->SpawnMeshok = spawn;
    grabli->MeshokPrefab = bagTemplate;
    for (int i = 0; i < 6; ++i) spots[i] = Spot("Spot" + std::to_string(i), Vec3(3.0f * i, 0, 0));
    Frames(1);
  }
  // Sweeps the rake over spot i and lifts it off again.
  void Rake(int i) {
    rake->SetPosition(spots[i]->object().position() + Vec3(0, 0.1f, 0));
    Frames(1);
    // Lifting the rake ends the overlap, so a second Rake(i) on the same spot is a new contact and
    // not the old one going on.
    rake->SetPosition(Vec3(0, 5, 0));
    Frames(1);
  }
  size_t Bags() const { return engine.CountWithTag("Meshok"); }

  SceneObject *ground, *bagTemplate, *spawn, *rake;
  Grabli* grabli;
  MusorDetach* spots[6];
};

TEST_F(RakeTest, FiveItemsFillOneBagAtTheSpawnPointAndTheSixthStartsAnewCount) {
  for (int i = 0; i < 4; ++i) Rake(i);
  EXPECT_EQ(Bags(), 0u);
  EXPECT_EQ(grabli->count, 4);
  Rake(4);
  ASSERT_EQ(Bags(), 1u);
  // The fifth item resets the count in the step that makes the bag, while Score keeps adding up
  // across bags.
  EXPECT_EQ(grabli->count, 0);
  EXPECT_EQ(sleepPlayer->Score, 5);
  EXPECT_NEAR(sleepPlayer->Sleep, 1.0f, 1e-5f);
  SceneObject* bag = engine.FindWithTag("Meshok");
  EXPECT_NEAR(glm::length(bag->position() - spawn->position()), 0, 1e-4f);
  EXPECT_NEAR(bag->eulerAngles().y, 90, 1e-3f);
  EXPECT_NE(bag->GetComponent<Meshok>(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(spots[i]->GoResp);

  Rake(5);
  EXPECT_EQ(grabli->count, 1);
  EXPECT_EQ(Bags(), 1u);
  EXPECT_EQ(sleepPlayer->Score, 6);
}

TEST_F(RakeTest, ARakedItemIsNotCollectedTwice) {
  Rake(0);
  Rake(0);
  EXPECT_EQ(grabli->count, 1);
  EXPECT_EQ(sleepPlayer->Score, 1);
}

TEST_F(RakeTest, LitterWithoutItsSpotIsLeftAloneWithALogLine) {
  // Created without a parent, so there is no spot to tell that the item was taken.
  SceneObject* loose = Obj("Loose", nullptr, Vec3(0, 0, 9), "Musor");
  Box(loose, Vec3(0.3f));
  rake->SetPosition(Vec3(0, 0, 9));
  Frames(1);
  EXPECT_EQ(grabli->count, 0);
  EXPECT_EQ(sleepPlayer->Score, 0);
  EXPECT_TRUE(Log::Contains("\"Loose\" has no MusorDetach on its parent"));
}

TEST_F(RakeTest, ANewBagJoinsLayerZeroExactlyFourTenthsOfASecondAfterItAppears) {
  for (int i = 0; i < 4; ++i) Rake(i);
  // Rake() is not used here because it runs a second frame, and the time must be read in the frame
  // the bag appears.
  rake->SetPosition(spots[4]->object().position() + Vec3(0, 0.1f, 0));
  Frames(1);  // the fifth item fills a bag in this frame's physics step
  SceneObject* bag = engine.FindWithTag("Meshok");
  ASSERT_NE(bag, nullptr);
  const double made = engine.time().time;
  EXPECT_EQ(bag->layer(), 2);
  while (engine.time().time + 0.01 < made + 0.395) engine.RunFrame(0.01f);
  // The loop above stops with 0.385 to 0.395 s gone and the next one with 0.405 to 0.415 s, so the
  // layer must change between those two readings.
  EXPECT_EQ(bag->layer(), 2);
  while (engine.time().time < made + 0.405) engine.RunFrame(0.01f);
  EXPECT_EQ(bag->layer(), 0);
}

TEST_F(RakeTest, ABagMadeInTheAirComesToRestUprightOnTheGround) {
  SceneObject* crate = Obj("Crate", nullptr, Vec3(5, 0.5f, 5));
  Box(crate, Vec3(1));
  const Quat tilted = QuatFromEuler(Vec3(40, 30, 10));
  SceneObject* onGrass = engine.Instantiate(*bagTemplate, Vec3(2, 1.2f, 2), tilted);
  onGrass->SetShown(true);
  // No frame has run since the bag was made, so it must have settled by the time SetShown returns.
  EXPECT_NEAR(onGrass->position().y, 0, 1e-4f);
  EXPECT_NEAR(onGrass->position().x, 2, 1e-4f);
  EXPECT_NEAR(glm::length(onGrass->up() - Vec3(0, 1, 0)), 0, 1e-4f);
  // Settling removes the tilt but keeps the heading. The expected yaw goes through the same
  // quaternion conversion as the bag's own.
  EXPECT_NEAR(onGrass->eulerAngles().y, EulerFromQuat(tilted).y, 1e-3f);
  SceneObject* onCrate = engine.Instantiate(*bagTemplate, Vec3(5, 1.6f, 5), tilted);
  onCrate->SetShown(true);
  // The crate's top is at 0.5 + 0.5 = 1, so the bag must stop there and not drop through to the
  // ground at 0.
  EXPECT_NEAR(onCrate->position().y, 1, 1e-4f);
}

}  // namespace
}  // namespace yw::test
