/*
 * Checks how the shop icon and its click follow the player's level. Frames recolour the icon once
 * level two is reached, and a click then opens either the shop panel or the notice, never both.
 */
#include "game/shop/ShopInfo.h"

#include <gtest/gtest.h>

#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

class ShopInfoTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    icon = engine.CreateObject("Icon")->AddComponent<Image>();
    // Grey differs from the white of an open shop, so an untouched colour can be told apart.
    icon->color = Color{0.5f, 0.5f, 0.5f, 1};
    shopPanel = engine.CreateObject("ShopParent");
    shopPanel->SetShown(false);
    notice = engine.CreateObject("TextLvl2");
    notice->SetShown(false);
    shopInfo->image = icon;
    shopInfo->ShopParent = shopPanel;
    shopInfo->TextLvl2 = notice;
    shopInfo->sleepPlayer = sp;
  }
  Image* icon = nullptr;
  SceneObject *shopPanel = nullptr, *notice = nullptr;
};

TEST_F(ShopInfoTest, BelowLevelTwoTheIconKeepsItsColourAndOnlyTheNoticeOpens) {
  Frames(2);
  EXPECT_EQ(icon->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  shopInfo->OnOpenMagaz();
  EXPECT_TRUE(notice->shownSelf());
  EXPECT_FALSE(shopPanel->shownSelf());
}

TEST_F(ShopInfoTest, FromLevelTwoTheIconIsWhiteAndTheShopOpensHidingTheBadge) {
  Frames(1);
  // Only the score is set; the level follows from it during the frames.
  sp->Score = 20;
  Frames(2);
  EXPECT_TRUE(badge->shownSelf());
  EXPECT_EQ(icon->color, (Color{1, 1, 1, 1}));
  // Shown beforehand so that its hiding can be seen.
  notice->SetShown(true);
  shopInfo->OnOpenMagaz();
  EXPECT_TRUE(shopPanel->shownSelf());
  EXPECT_FALSE(notice->shownSelf());
  EXPECT_FALSE(badge->shownSelf());
}

}  // namespace
}  // namespace yw
