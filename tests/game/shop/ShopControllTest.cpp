// The shop's item logic on a small player built in code: prices, what a
// confirmed purchase shows, refunds that are paid once, tools bought for
// good and the shop button that waits while something is placed or carried.
#include "game/shop/ShopControll.h"

#include <gtest/gtest.h>

#include "game/player/ControllItems.h"
#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

// Each test gets a fresh fixture whose player carries both the item controller and the shop, so
// coins, the remembered purchase and the shown panels do not leak between tests.
class ShopControllTest : public ProgressionTest {
 protected:
  // The base set-up runs first because the player and mower collider wired below come from it.
  // Previews start hidden, since a shown one would hold the shop button back. The closing frame
  // lets the components run once on the finished wiring.
  void SetUp() override {
    ProgressionTest::SetUp();
    items = player->AddComponent<ControllItems>();
    shop = player->AddComponent<ShopControll>();
    shop->sleepPlayer = sp;
    auto hidden = [&](const char* name) {
      SceneObject* o = engine.CreateObject(name);
      o->SetShown(false);
      return o;
    };
    shop->BatutSpawn1 = hidden("Bat1Preview");
    shop->SwingSpawn = hidden("SwingPreview");
    shop->ConfirmBuy = hidden("ConfirmBuy");
    shop->Shop = engine.CreateObject("ShopPanel");
    shop->ButShop = engine.CreateObject("ShopButton");
    shop->boxColliderKosilka = mowerCollider;
    shop->Grabli = hidden("RakeInHand");
    shop->BlockSwing = engine.CreateObject("BlockSwing");
    // Both components point at the same barrel object, so a preview shown by one is seen by the
    // other.
    items->BochkaObject = shop->Bochka = hidden("BarrelPreview");
    items->LeikaTable = hidden("CanOnRack");
    shop->LeikaBox = hidden("CanRack");
    shop->CostBatut1 = 80;
    shop->CostSwing = 120;
    shop->CostBochka = 90;
    shop->CostLeika = 70;
    Frames(1);
  }
  // Confirms only when the offer opened the panel. With too few coins it does nothing and reports
  // nothing, so a test must check the money itself.
  void Buy(const std::string& name) {
    shop->OnStartBuyItem(name);
    if (shop->ConfirmBuy->shownSelf()) shop->BuyConfirm();
  }
  ControllItems* items = nullptr;
  ShopControll* shop = nullptr;
};

TEST_F(ShopControllTest, ThePriceToTheCoinBuysAndOneShortIsNotOffered) {
  sp->Money = 79;
  shop->OnStartBuyItem("Bat1");
  EXPECT_FALSE(shop->ConfirmBuy->shownSelf());
  EXPECT_TRUE(Log::Contains("拥有的钱比需要的少"));
  // Exactly 80 coins for a price of 80 must be enough and leaves 0.
  sp->Money = 80;
  shop->OnStartBuyItem("Bat1");
  ASSERT_TRUE(shop->ConfirmBuy->shownSelf());
  shop->BuyConfirm();
  EXPECT_EQ(sp->Money, 0);
  EXPECT_EQ(store.GetInt("Money"), 0);
  EXPECT_TRUE(shop->BatutSpawn1->shownSelf());
  EXPECT_FALSE(shop->Shop->shownSelf());
  EXPECT_FALSE(shop->ButShop->shownSelf());
  // The remembered name is cleared by the purchase, while the cost and the object stay because a
  // cancel needs them for the refund.
  EXPECT_EQ(shop->nameBuy(), "");
  EXPECT_EQ(shop->LastCost, 80);
  EXPECT_EQ(shop->LastObject.get(), shop->BatutSpawn1.get());
}

TEST_F(ShopControllTest, APurchaseIsPaidAndRefundedOnlyOnce) {
  sp->Money = 200;
  shop->OnStartBuyItem("Swing");
  shop->BuyConfirm();
  shop->BuyConfirm();  // a second press of confirm finds no item remembered
  // 200 - 120 = 80; a second payment would have left -40.
  EXPECT_EQ(sp->Money, 80);
  shop->OnCancelBuy();
  shop->OnCancelBuy();  // key and button in one frame, or a double click
  // The refund brings 80 + 120 = 200; paying it twice would give 320.
  EXPECT_EQ(sp->Money, 200);
  EXPECT_EQ(store.GetInt("Money"), 200);
  EXPECT_FALSE(shop->SwingSpawn->shownSelf());
  // The button comes back only after a frame has run, because its visibility is worked out per
  // frame.
  Frames(1);
  EXPECT_TRUE(shop->ButShop->shownSelf());
}

TEST_F(ShopControllTest, CancelPaysNothingBeforeAnyPurchaseOrOnceTheObjectIsPlaced) {
  sp->Money = 100;
  shop->OnCancelBuy();
  EXPECT_EQ(sp->Money, 100);
  Buy("Bat1");
  // Hiding the preview stands for placing it. The 80 coins are then spent for good, so 100 - 80 =
  // 20 must survive the cancel.
  shop->BatutSpawn1->SetShown(false);  // placed
  shop->OnCancelBuy();
  EXPECT_EQ(sp->Money, 20);
}

TEST_F(ShopControllTest, AToolStaysBoughtAndTheShopStaysOpen) {
  sp->Money = 100;
  Buy("Lei");
  EXPECT_EQ(sp->Money, 30);
  EXPECT_EQ(store.GetInt("Lei"), 1);
  EXPECT_TRUE(items->LeikaTable->shownSelf());
  EXPECT_TRUE(shop->LeikaBox->shownSelf());
  EXPECT_TRUE(shop->Shop->shownSelf());
  EXPECT_FALSE(shop->ConfirmBuy->shownSelf());
  // Unlike a placeable object, a tool leaves its name remembered, but its last cost is 0, so there
  // is no amount to refund.
  EXPECT_EQ(shop->nameBuy(), "Lei");
  EXPECT_EQ(shop->LastCost, 0);
  // The barrel's preview is the held-item controller's.
  sp->Money = 90;
  Buy("Boch");
  EXPECT_TRUE(items->BochkaObject->shownSelf());
}

TEST_F(ShopControllTest, UnknownNamesAreIgnored) {
  sp->Money = 1000;
  // The panel is opened by hand to show that an unknown name does not even close it, and
  // confirming then finds no item to charge for.
  shop->ConfirmBuy->SetShown(true);
  shop->OnStartBuyItem("Rocket");
  EXPECT_TRUE(shop->ConfirmBuy->shownSelf());
  shop->BuyConfirm();
  EXPECT_EQ(sp->Money, 1000);
}

TEST_F(ShopControllTest, TheShopButtonWaitsWhileAPreviewIsUpOrALoadIsCarried) {
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  const Case cases[] = {
      {"barrel preview", [&](bool on) { shop->Bochka->SetShown(on); }},
      {"rake in hand", [&](bool on) { shop->Grabli->SetShown(on); }},
      {"mower held", [&](bool on) { mowerCollider->SetEnabled(!on); }},
  };
  // Each case is switched on and off again, so the button's return is checked and the next case
  // starts with nothing held. The mower works the other way round: its collider is disabled while
  // it is held.
  for (const Case& c : cases) {
    c.set(true);
    Frames(1);
    EXPECT_FALSE(shop->ButShop->shownSelf()) << c.what;
    c.set(false);
    Frames(1);
    EXPECT_TRUE(shop->ButShop->shownSelf()) << c.what;
  }
}

TEST_F(ShopControllTest, LocksOnlyEverOpen) {
  sp->Level = 2;
  Frames(1);
  EXPECT_FALSE(shop->BlockSwing->shownSelf());
  // Put back by hand at level 0, the lock stays, so a frame judges by the current level and not by
  // an earlier opening.
  shop->BlockSwing->SetShown(true);
  sp->Level = 0;
  Frames(1);
  EXPECT_TRUE(shop->BlockSwing->shownSelf());
}

TEST_F(ShopControllTest, AdRewardsPayAndAreStored) {
  shop->PayChestReward();
  shop->PayVideoReward();
  EXPECT_EQ(sp->Money, 400);
  EXPECT_EQ(store.GetInt("Money"), 400);
  // The chest reward is paid even without a chest manager; its absence is only logged.
  EXPECT_TRUE(Log::Contains("ShopControll: no chest manager (AdModuleManager)"));
}

}  // namespace
}  // namespace yw
