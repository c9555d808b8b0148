// Placing bought objects: the two checkers and OnSetPrefab, with the trigger
// reports handed to the checkers directly.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/player/CheskerColor.h"
#include "game/player/ControllItems.h"
#include "platform/render/Material.h"
#include "platform/render/Shape.h"
#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

// Tests drive placement in three steps: show a preview, hand its checker a contact, then call
// OnSetPrefab as a press would. Results are read from tag counts, the checker's IsBlocked and the
// preview's colour. No collider has to overlap another, because the contacts are made by hand.
class PlacementTest : public ProgressionTest {
 protected:
  void SetUp() override {
    RegisterAllTypes(engine.registry());
    ProgressionTest::SetUp();
    items = player->AddComponent<ControllItems>();
    items->BochkaObject = Preview("BarrelPreview");
    barrel = items->BochkaObject->AddComponent<CheskerColor>();
    barrel->material = items->BochkaObject->AddComponent<Material>();
    items->cheskerColorBoch = barrel;
    // The template already carries the tag that the tests count. Their expected count of 0 before
    // placing therefore relies on hidden objects being left out, so a template must stay hidden.
    items->PrefabBochka = Template("Barrel", "WaterBochka");
    items->FlowerObject2 = Preview("Flower2Preview");
    flower = items->FlowerObject2->AddComponent<CheskerRayColors>();
    flower->material = items->FlowerObject2->AddComponent<Material>();
    items->cheskerRayColors2 = flower;
    items->PrefabFlower2 = Template("Daisy", "Flower2");
    for (int i = 0; i < 2; ++i) {
      cells[i] = engine.CreateObject("Cell" + std::to_string(i));
      cells[i]->SetTag("Earth");
      // The cells stand at (0, 0, 4) and (1, 0, 4), so a flower's position alone tells which one
      // was used.
      cells[i]->SetPosition(Vec3(static_cast<float>(i), 0, 4));
      cells[i]->AddComponent<BoxCollider>()->isTrigger = true;
    }
    wall = engine.CreateObject("Wall");
    Frames(1);
  }
  // The preview hangs under the player and starts hidden, so each test chooses when placing
  // begins. The Shape is there for ColorOf to read.
  SceneObject* Preview(const char* name) {
    SceneObject* o = engine.CreateObject(name, player);
    o->AddComponent<Shape>();
    o->SetShown(false);
    return o;
  }
  SceneObject* Template(const char* name, const char* tag) {
    SceneObject* o = engine.CreateObject(name);
    o->SetTag(tag);
    o->SetShown(false);
    return o;
  }
  // Only other is filled in. A checker that comes to read more of the contact needs it set here
  // too.
  static TriggerContact With(SceneObject* o) {
    TriggerContact c;
    c.other = o;
    return c;
  }
  Color ColorOf(SceneObject* preview) { return preview->GetComponent<Shape>()->color; }

  ControllItems* items = nullptr;
  CheskerColor* barrel = nullptr;
  CheskerRayColors* flower = nullptr;
  SceneObject* cells[2] = {};
  SceneObject* wall = nullptr;
};

TEST_F(PlacementTest, OnlySolidThingsBlockASolidPreviewAndItsColourFollows) {
  SceneObject* preview = items->BochkaObject.get();
  preview->SetShown(true);
  Frames(1);
  EXPECT_EQ(ColorOf(preview), kPreviewFree);
  // No exit is sent between tags, so a tag that wrongly blocks can also fail those after it. Look
  // at the first one printed.
  for (const char* tag : {"GR", "ParentGrass", "Kosilka", "ParentMusor", "Musor", "grass"}) {
    wall->SetTag(tag);
    barrel->OnTriggerStay(With(wall));
    EXPECT_FALSE(barrel->IsBlocked) << tag;
  }
  wall->SetTag("Untagged");
  barrel->OnTriggerStay(With(wall));
  EXPECT_TRUE(barrel->IsBlocked);
  EXPECT_EQ(ColorOf(preview), kPreviewBlocked);
  EXPECT_TRUE(Log::Contains("Untagged"));
  // A refused press must create nothing and leave the preview up, so the player can move on and
  // try again.
  items->OnSetPrefab();
  EXPECT_EQ(engine.CountWithTag("WaterBochka"), 0u);
  EXPECT_TRUE(preview->shownSelf());
  // Of two blockers, the first to leave frees the preview until the other's next report.
  barrel->OnTriggerExit(With(wall));
  EXPECT_FALSE(barrel->IsBlocked);
  EXPECT_EQ(ColorOf(preview), kPreviewFree);
}

TEST_F(PlacementTest, APlacedBarrelStandsWhereItsPreviewWasAndTheNextPreviewStartsGreen) {
  SceneObject* preview = items->BochkaObject.get();
  // The offset is local to the player, while the check below compares world positions.
  preview->SetLocalPosition(Vec3(0, 0, 3));
  preview->SetShown(true);
  items->OnSetPrefab();
  ASSERT_EQ(engine.CountWithTag("WaterBochka"), 1u);
  EXPECT_EQ(engine.FindWithTag("WaterBochka")->position(), preview->position());
  EXPECT_FALSE(preview->shownSelf());
  // No frame runs between this and the checks, so showing the preview must itself leave the state
  // and colour ready.
  preview->SetShown(true);
  EXPECT_FALSE(barrel->IsBlocked);
  EXPECT_EQ(ColorOf(preview), kPreviewFree);
}

TEST_F(PlacementTest, AFlowerGoesOnTheCellReportedLastWhichThenTakesNoOther) {
  SceneObject* preview = items->FlowerObject2.get();
  preview->SetShown(true);
  Frames(1);
  EXPECT_TRUE(flower->IsBlocked);  // no cell seen yet
  EXPECT_EQ(ColorOf(preview), kPreviewBlocked);
  items->OnSetPrefab();
  EXPECT_EQ(engine.CountWithTag("Flower2"), 0u);
  flower->OnTriggerStay(With(wall));  // solid things mean nothing to a flower
  EXPECT_TRUE(flower->IsBlocked);
  flower->OnTriggerStay(With(cells[0]));
  // Cell 1 reports after cell 0, so the flower is expected at x = 1, not x = 0.
  flower->OnTriggerStay(With(cells[1]));
  EXPECT_FALSE(flower->IsBlocked);
  EXPECT_EQ(ColorOf(preview), kPreviewFree);
  items->OnSetPrefab();
  ASSERT_EQ(engine.CountWithTag("Flower2"), 1u);
  EXPECT_EQ(engine.FindWithTag("Flower2")->position(), cells[1]->position());
  // A switched-off collider is what marks a cell as taken. Cell 0 was reported too but not used,
  // so it must stay on.
  EXPECT_FALSE(cells[1]->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(cells[0]->GetComponent<BoxCollider>()->enabled());
  // The next flower preview starts red and needs a free cell.
  preview->SetShown(true);
  // The cell remembered from the last placing must be gone by now, or the next press would plant
  // there again.
  EXPECT_TRUE(flower->IsBlocked);
  items->OnSetPrefab();
  EXPECT_EQ(engine.CountWithTag("Flower2"), 1u);
  flower->OnTriggerStay(With(cells[0]));
  flower->OnTriggerExit(With(cells[0]));
  EXPECT_TRUE(flower->IsBlocked);
}

TEST_F(PlacementTest, TheFirstFlowerEndsTheTutorialAndLaterOnesOpenNothing) {
  SceneObject* preview = items->FlowerObject2.get();
  for (int i = 0; i < 2; ++i) {
    preview->SetShown(true);
    // Each round needs its own cell, since planting switches off the collider of the one used.
    flower->OnTriggerStay(With(cells[i]));
    items->OnSetPrefab();
    EXPECT_EQ(store.GetInt("tut"), 1);
    if (i == 0) {
      EXPECT_TRUE(PageShown(13));
      // The page is closed here so that finding it open in the second round could only mean that
      // the second flower opened it.
      training->CloseTutor();
    } else {
      EXPECT_FALSE(PageShown(13));
    }
  }
  EXPECT_EQ(engine.CountWithTag("Flower2"), 2u);
}

TEST_F(PlacementTest, AFlowerWhoseCellWasRemovedIsNotPlanted) {
  SceneObject* preview = items->FlowerObject2.get();
  preview->SetShown(true);
  flower->OnTriggerStay(With(cells[0]));
  // The cell goes after it was reported, so the checker's earlier answer is out of date when the
  // press comes. The press must still plant nothing and keep the preview up.
  engine.Destroy(cells[0]);
  Frames(1);
  items->OnSetPrefab();
  EXPECT_EQ(engine.CountWithTag("Flower2"), 0u);
  EXPECT_TRUE(preview->shownSelf());
  EXPECT_TRUE(flower->IsBlocked);
}

TEST(MaterialTest, ARunTimeColourRepaintsEveryShapeBelowIt) {
  Engine engine;
  SceneObject* root = engine.CreateObject("Preview");
  auto* m = root->AddComponent<Material>();
  root->AddComponent<Shape>();
  engine.CreateObject("Part", root)->AddComponent<Shape>();
  m->SetColor(Color{0, 1, 0, 0.4f});
  // The count of 2 is the root's own Shape plus the one on Part.
  EXPECT_EQ(m->shapeCount(), 2u);
  EXPECT_EQ(root->children()[0]->GetComponent<Shape>()->color, (Color{0, 1, 0, 0.4f}));
  // A part added later takes the colour when the preview is shown again.
  engine.CreateObject("Late", root)->AddComponent<Shape>();
  root->SetShown(false);
  root->SetShown(true);
  EXPECT_EQ(root->children()[1]->GetComponent<Shape>()->color, (Color{0, 1, 0, 0.4f}));
}

}  // namespace
}  // namespace yw
