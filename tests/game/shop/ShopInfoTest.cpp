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
    icon->color = Color{0.5f, 0.5f, 0.5f, 1};
    shopPanel = engine.CreateObject("ShopParent");
    shopPanel->SetActive(false);
    notice = engine.CreateObject("TextLvl2");
    notice->SetActive(false);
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
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_FALSE(shopPanel->activeSelf());
}

TEST_F(ShopInfoTest, FromLevelTwoTheIconIsWhiteAndTheShopOpensHidingTheBadge) {
  Frames(1);
  sp->Score = 20;
  Frames(2);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(icon->color, (Color{1, 1, 1, 1}));
  notice->SetActive(true);
  shopInfo->OnOpenMagaz();
  EXPECT_TRUE(shopPanel->activeSelf());
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_FALSE(badge->activeSelf());
}

}  // namespace
}  // namespace yw
