// Grass patches and the mower's cutter that clears them.
#include "game/cleaning/GR.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "game/cleaning/ResacTrigger.h"
#include "tests/app/ShippedGame.h"
#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

class GrassTest : public CleaningTest {
 protected:
  GrassTest() {
    patch = Patch("Patch", Vec3(0, 0, 0));
    cutter = Obj("Cutter", nullptr, Vec3(10, 0, 0));
    Box(cutter, Vec3(1, 0.4f, 1), true);
    cutter->AddComponent<ResacTrigger>()->sleepPlayer = sleepPlayer;
    Frames(1);
  }
  bool Grown() const {
    for (auto* t : patch->object().children())
      if (!t->shownSelf()) return false;
    return !patch->GoResp && patch->sphereCollider->enabled();
  }
  // Runs the mower over the patch and back off it.
  void MowOver() {
    cutter->SetPosition(Vec3(0, 0, 0));
    Frames(1);
    cutter->SetPosition(Vec3(10, 0, 0));
    Frames(1);
  }

  GR* patch;
  SceneObject* cutter;
};

TEST_F(GrassTest, StartTakesItsOwnColliderAndFirstThreeChildren) {
  ASSERT_TRUE(patch->sphereCollider);
  EXPECT_EQ(&patch->sphereCollider->object(), &patch->object());
  EXPECT_EQ(patch->Trav1.get(), patch->object().children()[0]);
  EXPECT_EQ(patch->Trav3.get(), patch->object().children()[2]);
}

TEST_F(GrassTest, MowingPaysOnceUntilThePatchHasGrownBack) {
  MowOver();
  EXPECT_TRUE(patch->GoResp);
  EXPECT_FALSE(patch->sphereCollider->enabled());
  EXPECT_FALSE(patch->Trav1->shownSelf());
  EXPECT_FALSE(patch->Trav3->shownSelf());
  EXPECT_EQ(sleepPlayer->Score, 1);
  EXPECT_FLOAT_EQ(sleepPlayer->Sleep, 0.35f);

  MowOver();  // a cleared patch has its collider off
  EXPECT_EQ(sleepPlayer->Score, 1);

  Seconds(30);
  EXPECT_TRUE(Grown());
  MowOver();
  EXPECT_EQ(sleepPlayer->Score, 2);
  EXPECT_FLOAT_EQ(sleepPlayer->Sleep, 0.7f);
}

TEST_F(GrassTest, RegrowthRunsWithTheClockRate) {
  struct Case {
    float rate, notYet, grown;
  } cases[] = {{1, 29.5f, 30.5f}, {120, 0.24f, 0.26f}, {0, 1000, -1}};
  for (const auto& c : cases) {
    clock->SpeedTime = c.rate;
    patch->OnDisableGR();
    // The clock keeps its own rate; a frame of 0.01 s moves regrowth by 0.01 x rate.
    float t = 0;
    while (t + 0.01f <= c.notYet) {
      engine.RunFrame(0.01f);
      t += 0.01f;
    }
    EXPECT_FALSE(Grown()) << "rate " << c.rate;
    if (c.grown < 0) continue;
    while (t < c.grown) {
      engine.RunFrame(0.01f);
      t += 0.01f;
    }
    EXPECT_TRUE(Grown()) << "rate " << c.rate;
    EXPECT_EQ(patch->regrowElapsed(), 0);
  }
}

TEST_F(GrassTest, CutterIgnoresUntaggedObjectsAndTagsWithoutAPatch) {
  SceneObject* stone = Obj("Stone", nullptr, Vec3(0, 0, 5));
  Box(stone, Vec3(0.5f));
  SceneObject* fake = Obj("Fake", nullptr, Vec3(0, 0, 5), "GR");
  Box(fake, Vec3(0.5f));
  cutter->SetPosition(Vec3(0, 0, 5));
  Frames(1);
  EXPECT_EQ(sleepPlayer->Score, 0);
  EXPECT_TRUE(Log::Contains("\"Fake\" is tagged GR but has no GR component"));
}

// In the game's yard the player walks across cut grass and litter on level
// ground: their colliders are there for the mower and the rake, not to step on.
TEST(CleaningInTheYard, ThePlayerWalksOverGrassAndLitterWithoutClimbingThem) {
  Log::SetEcho(false);
  const TestFolder dir("patch");
  struct Case {
    const char* what;
    float x, z;  // walked straight north from 2 m south of it
  } cases[] = {{"Patch07", -1.33f, -9.04f},
               {"Spot00 (paper)", -1.78f, -12.04f},
               {"Spot03 (crumpled paper)", 9.18f, -11.23f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession session(ShippedGame("GameScene", dir));
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    std::ostringstream out;
    ScriptPlayer script(session, 1.0f / 60, out);
    const std::string text = "frames 2\nmove " + std::to_string(c.x) + " 0 " +
                             std::to_string(c.z - 2) + "\nlook 0 0\nframes 2\nhold W 1.4\n";
    ASSERT_TRUE(script.LoadText(text, err)) << err;
    float highest = -1;
    int code = 0;
    while (script.Step(code)) highest = std::max(highest, session.Player()->position().y);
    ASSERT_EQ(code, 0) << out.str();
    EXPECT_GT(session.Player()->position().z, c.z + 1);  // got past it
    EXPECT_LT(highest, 0.03f);
    session.Shutdown();
  }
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw::test
