// The dirt tally: counts, fraction, bar fill and colours.
#include "game/cleaning/CanvasMusorScore.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

void ExpectColor(const Color& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-5f);
  EXPECT_NEAR(c.g, g, 1e-5f);
  EXPECT_NEAR(c.b, b, 1e-5f);
  EXPECT_NEAR(c.a, a, 1e-5f);
}

// Up to half dirt, red is 0 and green is 0.5 + dirt, so 0.25 gives 0.75. The points above half
// have red 0.5 and green 1 - dirt, so 0.75 gives 0.25. Past 1 the colour stays as it is at 1.
TEST(DirtTally, BackgroundRunsFromDarkRedThroughOliveToGreen) {
  struct Case {
    float dirt, r, g;
  } cases[] = {{0, 0, 0.5f}, {0.25f, 0, 0.75f}, {0.5f, 0, 1}, {0.75f, 0.5f, 0.25f},
               {1, 0.5f, 0}, {1.5f, 0.5f, 0}};  // loose bags can push it past 1
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirt);
    ExpectColor(CanvasMusorScore::BackgroundColor(c.dirt), c.r, c.g, 0, 1);
  }
}

// A yard of five things to clean: two spots, two patches and a bush. Each is worth a fifth of the
// tally. The last line of the constructor runs one frame, so tests start with a tally already
// computed.
class TallyTest : public CleaningTest {
 protected:
  TallyTest() {
    SceneObject* hud = Obj("HUD");
    background = Obj("Dirt", hud)->AddComponent<Image>();
    bar = Obj("DirtBar", hud)->AddComponent<FillImage>();
    // Blue and alpha are set here because the tally should change red and green only; the tests
    // look for this 0.4 again.
    bar->color = {0.3f, 0.3f, 0.4f, 1};
    caption = Obj("DirtText", hud)->AddComponent<Text>();
    tally = hud->AddComponent<CanvasMusorScore>();
    tally->ImageMus = bar;
    tally->ImageFone = background;
    tally->TextMus = caption;
    spots[0] = Spot("Spot0", Vec3(0, 0, 0));
    spots[1] = Spot("Spot1", Vec3(2, 0, 0));
    patches[0] = Patch("Patch0", Vec3(4, 0, 0));
    patches[1] = Patch("Patch1", Vec3(6, 0, 0));
    bush = Bush("Bush", Vec3(8, 0, 0));
    Frames(1);
  }
  FillImage* bar;
  Image* background;
  Text* caption;
  CanvasMusorScore* tally;
  MusorDetach* spots[2];
  GR* patches[2];
  Kust* bush;
};

TEST_F(TallyTest, ADirtyYardCountsEverythingAsRemaining) {
  EXPECT_FLOAT_EQ(tally->res, 1);
  EXPECT_FLOAT_EQ(tally->del, 1);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);
  ExpectColor(bar->color, 1, 0, 0.4f, 1);  // the bar keeps its own blue
  ExpectColor(background->color, 0.5f, 0, 0, 1);
  EXPECT_EQ(caption->text, "Dirt 100%");
}

TEST_F(TallyTest, ClearingDropsDirtAndABagLeftLyingCountsUntilItIsGone) {
  // Cleared by direct calls, without rake or mower. Growing back takes at least 3 s, and the test
  // runs only a few frames of 0.02 s, so nothing returns meanwhile.
  spots[0]->OnDisableMusor();
  patches[0]->OnDisableGR();
  Frames(1);
  EXPECT_FLOAT_EQ(tally->res, 3.0f / 5.0f);

  spots[1]->OnDisableMusor();
  patches[1]->OnDisableGR();
  bush->OnDisableKust();
  Frames(1);
  EXPECT_FLOAT_EQ(tally->res, 0);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0);
  ExpectColor(bar->color, 0, 1, 0.4f, 1);
  ExpectColor(background->color, 0, 0.5f, 0, 1);
  EXPECT_EQ(caption->text, "Dirt 0%");

  // A bag adds to the dirt but not to the number of things to clean: 1 / 5.
  SceneObject* bag = Obj("Bag", nullptr, Vec3(0, 0, -3), "Meshok");
  Frames(1);
  EXPECT_FLOAT_EQ(tally->res, 1.0f / 5.0f);
  engine.Destroy(bag);
  Frames(1);
  EXPECT_FLOAT_EQ(tally->res, 0);
}

TEST_F(TallyTest, MoreDirtThanThingsToCleanFillsTheBarWithoutOverflow) {
  // Five things and five bags make 10 / 5 = 2. The fraction itself is not capped, but the fill
  // stops at 1 and both colours stay at their full-dirt values.
  for (int i = 0; i < 5; ++i) Obj("Bag" + std::to_string(i), nullptr, {}, "Meshok");
  Frames(1);
  EXPECT_FLOAT_EQ(tally->res, 2);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);
  ExpectColor(bar->color, 1, 0, 0.4f, 1);
  ExpectColor(background->color, 0.5f, 0, 0, 1);
}

TEST(DirtTallyEmptyYard, ReadsCleanAndSaysOnceThatThereIsNothingToCount) {
  Log::SetEcho(false);
  Log::ClearHistory();
  Engine engine;
  SceneObject* hud = engine.CreateObject("HUD");
  auto* bar = engine.CreateObject("Bar", hud)->AddComponent<FillImage>();
  auto* tally = hud->AddComponent<CanvasMusorScore>();
  tally->ImageMus = bar;
  // With nothing to clean the divisor is 0, and this bag would make the fraction 1 / 0. The tally
  // must read 0 all the same.
  engine.CreateObject("StrayBag")->SetTag("Meshok");
  // Several frames, because a message logged on every frame would pass after just one. Background
  // and caption are unset here, so the tally also has to run without them.
  for (int i = 0; i < 3; ++i) engine.RunFrame(0.02f);
  EXPECT_EQ(tally->res, 0);  // never a fraction that is not a number
  EXPECT_EQ(bar->fillAmount, 0);
  size_t lines = 0;
  for (const auto& l : Log::History())
    if (l.find("no litter spots, grass patches or bushes") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw::test
