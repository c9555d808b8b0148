// The garden's components on small scenes built in code: flowers growing and
// drying by the clock, the bloom switch, digging, the plot field, the marker
// and the can's water.
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTypes.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/garden/Flower1.h"
#include "game/garden/LeikaParent.h"
#include "game/garden/Shovel.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/render/Billboard.h"
#include "platform/render/Shape.h"
#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

// Builds flowers, tools and plots directly in the engine and steps them with Frames, on top of the
// player, store and pages that ProgressionTest provides. The shared clock is what links the garden
// to time: a frame advances it by SpeedTime * dt minutes, and the flowers turn those minutes into
// growth and lost water. Tests set public fields first, run frames or call the component's
// handlers, then compare the fields. ShovelTest extends this fixture with a plot and a wired
// shovel.
class GardenTest : public ProgressionTest {
 protected:
  void SetUp() override {
    RegisterAllTypes(engine.registry());
    ProgressionTest::SetUp();
    // MakeFlower hands its flowers no reference to this clock, yet its SpeedTime decides how fast
    // they grow and dry.
    clock = engine.CreateObject("OrvelController")->AddComponent<SetVarOrvelSky>();
  }
  Flower1* MakeFlower(float water, float scale, float tm) {
    SceneObject* o = engine.CreateObject("Daisy");
    // One of the tags the can waters; with a tag outside that set a hit adds nothing.
    o->SetTag("Flower2");
    auto* f = o->AddComponent<Flower1>();
    f->WaterFull = water;
    f->_Scale = scale;
    f->tm = tm;
    // A gauge is an object with FillBar and a child whose Shape is the part that gets filled. The
    // flower needs two of them, for water and for growth.
    auto bar = [&](const char* name) {
      SceneObject* b = engine.CreateObject(name, o);
      auto* fill = engine.CreateObject("Fill", b)->AddComponent<Shape>();
      fill->size = Vec3(0.5f, 0.05f, 0.01f);
      auto* fb = b->AddComponent<FillBar>();
      fb->fill = fill;
      return fb;
    };
    f->imageFull = bar("Water");
    f->imageFullLife = bar("Growth");
    return f;
  }
  SetVarOrvelSky* clock = nullptr;
};

TEST_F(GardenTest, AFlowerGrowsAndDriesByTheClockOnlyWhileItHasWater) {
  struct Case {
    const char* what;
    // The values before the frame, then the clock speed and frame length; the next row holds what
    // is expected after that one frame.
    float water, scale, tm, speed, dt;
    float water2, tm2, scale2;
  };
  const Case cases[] = {
      {"dry: nothing moves", 0, 0.3f, 1000, 1, 1.0f / 30, 0, 1000, 0.3f},
      {"asleep: 0.4 water, 4 minutes", 50, 0.3f, 1000, 120, 1.0f / 30, 49.6f, 1004,
       1004 * Flower1::kGrowthPerMinute},
      {"full grown: only the water falls", 50, 1.0f, 4500, 1, 0.5f, 49.95f, 4500, 1.0f},
      {"restored past full: full at once", 50, 0.23f, 4400, 1, 0.5f, 49.95f, 4400.5f,
       4400.5f * Flower1::kGrowthPerMinute},
  };
  for (const Case& c : cases) {
    Flower1* f = MakeFlower(c.water, c.scale, c.tm);
    clock->SpeedTime = c.speed;
    // One frame passes speed * dt minutes: 120 / 30 = 4. Water falls by 0.1 a minute, so 50
    // becomes 49.6, and tm goes from 1000 to 1004.
    Frames(1, c.dt);
    EXPECT_NEAR(f->WaterFull, c.water2, 1e-3) << c.what;
    EXPECT_NEAR(f->tm, c.tm2, 1e-3) << c.what;
    // The scale is worked out anew from tm instead of being added to. That is why the restored
    // flower jumps from 0.23 to full size in a single frame.
    EXPECT_NEAR(f->_Scale, c.scale2, 1e-5) << c.what;
    EXPECT_NEAR(f->object().localScale().x, f->_Scale, 1e-6) << c.what;
    // The scale may pass 1 but the gauge stops there.
    EXPECT_NEAR(f->imageFullLife->fillAmount(), std::min(f->_Scale, 1.0f), 1e-6) << c.what;
    if (c.scale2 >= 1) {  // grows no further
      // Once full grown, tm stands still exactly, hence the comparison without a tolerance.
      const float tm = f->tm;
      Frames(3, c.dt);
      EXPECT_EQ(f->tm, tm) << c.what;
    }
    // Each case gets a flower of its own, and the old one is removed so that it does not go on
    // living beside the next.
    engine.Destroy(&f->object());
  }
  clock->SpeedTime = 1;
}

TEST_F(GardenTest, ADryFlowerStartsAgainWithOneHitOfTheCanAndTheGaugeTopsOut) {
  Flower1* f = MakeFlower(0, 0.3f, 1000);
  Frames(2);
  SceneObject* stream = engine.CreateObject("Stream");
  auto* can = stream->AddComponent<Leika>();
  can->OnParticleCollision(f->object());
  // One hit adds 0.2, whatever the frame time.
  EXPECT_FLOAT_EQ(f->WaterFull, 0.2f);
  Frames(1);
  EXPECT_GT(f->tm, 1000);
  f->WaterFull = 99.9f;
  can->OnParticleCollision(f->object());
  // The limit is checked before adding, so 99.9 still takes a full hit and ends at 100.1. The next
  // hit finds the flower above the limit and adds nothing.
  EXPECT_NEAR(f->WaterFull, 100.1f, 1e-4);
  can->OnParticleCollision(f->object());
  EXPECT_NEAR(f->WaterFull, 100.1f, 1e-4);
  Frames(1);
  EXPECT_FLOAT_EQ(f->imageFull->fillAmount(), 1);
  // Only the five flower tags drink.
  for (const char* tag : {"Flower", "Flower6", "Earth", "flower1"}) {
    f->object().SetTag(tag);
    f->WaterFull = 10;
    // "flower1" differs from a flower tag only in its case and is refused as well.
    can->OnParticleCollision(f->object());
    EXPECT_EQ(f->WaterFull, 10) << tag;
  }
}

TEST_F(GardenTest, SpaceFlipsTheBloomParameterStartingWithFalse) {
  SceneObject* o = engine.CreateObject("Tulip");
  auto* anim = o->AddComponent<AnimationPlayer>();
  AnimParameter p;
  p.name = "bloom";
  p.type = AnimParamType::Bool;
  anim->parameters().Declare({p});
  for (const char* name : {"Open", "Close"}) {
    AnimationClip c;
    c.name = name;
    anim->clips.push_back(c);
  }
  // Links the parameter to the clips: true plays Open, false plays Close.
  anim->boolClips.push_back({"bloom", "Open", "Close"});
  auto* bloom = o->AddComponent<FlowerBloom>();
  bloom->flowerAnim = anim;
  bloom->bloom = true;  // the scene start puts it back to false
  // The start has to run before the first key press, or the true set above would be the first
  // value written.
  Frames(1);
  const bool expected[] = {false, true, false};
  for (bool want : expected) {
    // The key is pressed and released in separate frames, so each round is a fresh press.
    engine.input().BeginFrame();
    engine.input().PressKey("Space");
    Frames(1);
    engine.input().BeginFrame();
    engine.input().ReleaseKey("Space");
    Frames(1);
    EXPECT_EQ(anim->parameters().GetBool("bloom", o), want);
    // The field holds the value the next press will write, so after each press it is the opposite
    // of the parameter.
    EXPECT_EQ(bloom->bloom, !want);
  }
  EXPECT_EQ(anim->clip, "Close");  // chosen by the parameter: Open, then Close
}

// Adds a shovel held by the player, wired to the movement and look it freezes, and a plot within
// reach of the tests. Blade contacts are passed to the handlers by hand, so no collider is needed.
class ShovelTest : public GardenTest {
 protected:
  void SetUp() override {
    GardenTest::SetUp();
    SceneObject* held = engine.CreateObject("Shovel", player);
    shovel = held->AddComponent<Shovel>();
    shovel->movement = fpc;
    shovel->cameraLook = look;
    shovel->PrefabEarth = engine.CreateObject("Earth");
    shovel->PrefabEarth->SetTag("Earth");
    // The template already carries the tag "Earth" but stays hidden, and the tag counts below
    // leave it out. Shown, it would add one to each count.
    shovel->PrefabEarth->SetShown(false);
    plot = engine.CreateObject("Plot");
    plot->SetTag("Gird");
    plot->SetPosition(Vec3(2, 0.05f, 3));
    Frames(1);
  }
  TriggerContact With(SceneObject* o) {
    TriggerContact c;
    c.other = o;
    return c;
  }
  Shovel* shovel = nullptr;
  SceneObject* plot = nullptr;
};

TEST_F(ShovelTest, ADigFreezesThePlayerAndTurnsThePlotIntoABed) {
  // The contact has to come first: it is how the shovel learns which plot the dig will turn.
  shovel->OnTriggerStay(With(plot));
  shovel->OnUseShovel();
  EXPECT_FALSE(fpc->movementEnabled);
  EXPECT_FALSE(look->enabled());
  Frames(100);  // 1.67 s
  EXPECT_FALSE(fpc->movementEnabled);
  // 100 frames were too few and 110 are enough, so the dig ends between 1.67 s and 1.83 s.
  Frames(10);
  EXPECT_TRUE(fpc->movementEnabled);
  EXPECT_TRUE(look->enabled());
  // The plot is hidden, not destroyed, and the bed appears at its exact position.
  EXPECT_FALSE(plot->shownSelf());
  ASSERT_EQ(engine.CountWithTag("Earth"), 1u);
  EXPECT_EQ(engine.FindWithTag("Earth")->position(), Vec3(2, 0.05f, 3));
  // Forgetting the plot keeps a later finish from making a second bed on it.
  EXPECT_EQ(shovel->lastGird.get(), nullptr);
  EXPECT_TRUE(PageShown(12));
}

TEST_F(ShovelTest, ADigInVainAndATwiceStartedDigMakeOneBedAtMost) {
  shovel->OnUseShovel();
  Frames(120);
  EXPECT_TRUE(fpc->movementEnabled);
  EXPECT_EQ(engine.CountWithTag("Earth"), 0u);
  // F twice within the dig: two finishes, the second finds no plot.
  store.SetInt("tut", 1);
  shovel->OnTriggerStay(With(plot));
  shovel->OnUseShovel();
  Frames(30);
  // The second dig starts 0.5 s after the first. The 120 frames that follow are 2 s, enough for
  // both to finish.
  shovel->OnUseShovel();
  Frames(120);
  EXPECT_EQ(engine.CountWithTag("Earth"), 1u);
  EXPECT_TRUE(fpc->movementEnabled);
  // A bed was made, but with "tut" at 1 its page stays closed.
  EXPECT_FALSE(PageShown(12));
}

TEST_F(ShovelTest, APlotThatLeftTheBladeOrAPauseHoldsTheDig) {
  shovel->OnTriggerStay(With(plot));
  shovel->OnTriggerExit(With(plot));
  shovel->OnUseShovel();
  engine.SetTimeScale(0);
  // 200 frames would be 3.3 s of digging, but with game time at 0 the dig does not advance and the
  // player stays frozen.
  Frames(200);
  EXPECT_FALSE(fpc->movementEnabled);
  engine.SetTimeScale(1);
  Frames(120);
  EXPECT_TRUE(fpc->movementEnabled);
  EXPECT_EQ(engine.CountWithTag("Earth"), 0u);
}

TEST_F(GardenTest, AFieldOfPlotsIsLaidOutColumnByColumn) {
  SceneObject* tmpl = engine.CreateObject("Gird");
  tmpl->SetTag("Gird");
  tmpl->SetShown(false);
  auto* field = engine.CreateObject("Field")->AddComponent<Girds>();
  field->GirdPref = tmpl;
  field->CountX = 2;
  field->CountZ = 3;
  Frames(1);
  std::vector<Vec3> at;
  // The comparison below goes by index, so it checks the order in which the plots are returned as
  // well as their places.
  for (SceneObject* o : engine.FindAllWithTag("Gird")) at.push_back(o->position());
  // Plots lie 0.6 apart along z and columns 0.6 apart along x. The second column starts at z =
  // 32.6, not at 0.6 again.
  const std::vector<Vec3> want = {{-23.542f, 0.003f, 0.6f},  {-23.542f, 0.003f, 1.2f},
                                  {-23.542f, 0.003f, 1.8f},  {-22.942f, 0.003f, 32.6f},
                                  {-22.942f, 0.003f, 33.2f}, {-22.942f, 0.003f, 33.8f}};
  ASSERT_EQ(at.size(), want.size());
  for (size_t i = 0; i < at.size(); ++i) EXPECT_LT(glm::length(at[i] - want[i]), 1e-4f) << i;
  // No plots per column: the start values still move once per column.
  auto* empty = engine.CreateObject("Empty")->AddComponent<Girds>();
  empty->CountX = 2;
  Frames(1);
  // Two empty columns leave z at the same 32.6 where the second column began above, so it is not
  // added up per column. x did move twice: -23.542 + 2 * 0.6 = -22.342.
  EXPECT_FLOAT_EQ(empty->StPosZ, 32.6f);
  EXPECT_NEAR(empty->StPosX, -22.342f, 1e-4);
}

TEST_F(GardenTest, TheMarkerStepsAlongAMetreGridAndShowsOnlyWithTheShovel) {
  SceneObject* held = engine.CreateObject("Shovel");
  auto* marker = engine.CreateObject("Marker")->AddComponent<GridPos>();
  marker->Lopata = held;
  // The square is a child of the object carrying GridPos, so hiding it does not hide the component
  // that has to show it again.
  marker->Marker = engine.CreateObject("Square", &marker->object());
  for (const Vec3& p : {Vec3(2.7f, 1, -0.2f), Vec3(-3.2f, 1, 5)}) {
    held->SetPosition(p);
    // 2.7 gives 2 + 0.6 = 2.6 and -0.2 gives -1 + 0.6 = -0.4. The negative values tell floor from
    // cutting off the decimals, which would give 0.6 for -0.2.
    Frames(1);
    EXPECT_EQ(marker->object().position(),
              Vec3(std::floor(p.x) + 0.6f, 0.003f, std::floor(p.z) + 0.6f));
  }
  EXPECT_TRUE(marker->Marker->shownSelf());
  held->SetShown(false);
  Frames(1);
  EXPECT_FALSE(marker->Marker->shownSelf());
}

TEST_F(GardenTest, PouringWithAnEmptyCanTiltsItButNoWaterFlows) {
  SceneObject* can = engine.CreateObject("Can");
  // Hidden while it is wired up, so that showing it below counts as taking a can whose stream is
  // already set.
  can->SetShown(false);
  SceneObject* stream = engine.CreateObject("Water", can);
  auto* l = can->AddComponent<LeikaParent>();
  l->PatricleWater = stream;
  l->RayTransform = can;
  can->SetShown(true);
  Frames(1);
  EXPECT_FALSE(stream->shownSelf());  // hidden whenever the can is taken
  l->Water = 0;
  l->OnLeika();
  EXPECT_EQ(l->Mode, 1);
  EXPECT_FALSE(stream->shownSelf());
  l->Water = 1;
  // The can is still tilted from the empty pour: the first call sets it upright, the second pours
  // again, now with water.
  l->OnLeika();
  l->OnLeika();
  EXPECT_TRUE(stream->shownSelf());
  Frames(10);
  EXPECT_NEAR(l->Water, 1 - 3 * 10.0f / 60, 1e-3);  // 3 a second while it flows
  // About 0.5 is left, which lasts 10 frames at 3 a second, so 30 are plenty.
  Frames(30);
  EXPECT_FALSE(stream->shownSelf());  // ran dry
  // Running dry stops the stream but does not set the can upright.
  EXPECT_EQ(l->Mode, 1);
}

}  // namespace
}  // namespace yw
