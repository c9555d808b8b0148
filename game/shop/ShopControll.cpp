/*
 * Runs a purchase from the buy button to payment and refund. OnStartBuyItem stores the chosen name
 * in nameBuy_, and BuyConfirm reads it back, takes the price and either shows a placement preview
 * or puts a tool at its pick-up place. For a preview it leaves the price and object in LastCost
 * and LastObject, which OnCancelBuy uses for the refund. Money changes made here go through
 * SetMoney, which updates SleepPlayer and the store together. Start and AddMoney hand callbacks to
 * the ad module that end in Pay, while Update works out the level locks, the shortage note and the
 * shop button anew on each call.
 */
#include "game/shop/ShopControll.h"

#include <cctype>

#include "admodule/AdEmpty.h"
#include "admodule/AdModuleManager.h"
#include "game/StoredKeys.h"
#include "game/player/ControllItems.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"

namespace yw {

void ShopControll::Register(TypeRegistry& r) {
  r.Add<ShopControll>()
      .Field("sleepPlayer", &ShopControll::sleepPlayer, Required)
      .Field("SwingSpawn", &ShopControll::SwingSpawn)
      .Field("BatutSpawn1", &ShopControll::BatutSpawn1)
      .Field("BatutSpawn2", &ShopControll::BatutSpawn2)
      .Field("ConfirmBuy", &ShopControll::ConfirmBuy)
      .Field("TextConfirm", &ShopControll::TextConfirm)
      .Field("TextShort", &ShopControll::TextShort)
      .Field("HintShop", &ShopControll::HintShop)
      .Field("Shop", &ShopControll::Shop)
      .Field("ButShop", &ShopControll::ButShop)
      .Field("CostSwing", &ShopControll::CostSwing)
      .Field("CostBatut1", &ShopControll::CostBatut1)
      .Field("CostBatut2", &ShopControll::CostBatut2)
      .Field("CostFlower1", &ShopControll::CostFlower1)
      .Field("CostFlower2", &ShopControll::CostFlower2)
      .Field("CostFlower3", &ShopControll::CostFlower3)
      .Field("CostFlower4", &ShopControll::CostFlower4)
      .Field("CostFlower5", &ShopControll::CostFlower5)
      .Field("CostBochka", &ShopControll::CostBochka)
      .Field("CostLeika", &ShopControll::CostLeika)
      .Field("CostLopata", &ShopControll::CostLopata)
      .Field("boxColliderKosilka", &ShopControll::boxColliderKosilka)
      .Field("Grabli", &ShopControll::Grabli)
      .Field("Meshok", &ShopControll::Meshok)
      .Field("Flower1", &ShopControll::Flower1)
      .Field("Flower2", &ShopControll::Flower2)
      .Field("Flower3", &ShopControll::Flower3)
      .Field("Flower4", &ShopControll::Flower4)
      .Field("Flower5", &ShopControll::Flower5)
      .Field("Lopata", &ShopControll::Lopata)
      .Field("Bochka", &ShopControll::Bochka)
      .Field("BlockSwing", &ShopControll::BlockSwing)
      .Field("BlockBoch", &ShopControll::BlockBoch)
      .Field("BlockLopata", &ShopControll::BlockLopata)
      .Field("BlockLei", &ShopControll::BlockLei)
      .Field("BlockFloor1", &ShopControll::BlockFloor1)
      .Field("BlockFloor2", &ShopControll::BlockFloor2)
      .Field("BlockFloor3", &ShopControll::BlockFloor3)
      .Field("BlockFloor4", &ShopControll::BlockFloor4)
      .Field("BlockFloor5", &ShopControll::BlockFloor5)
      .Field("LopataBox", &ShopControll::LopataBox)
      .Field("LeikaBox", &ShopControll::LeikaBox)
      .Field("LastCost", &ShopControll::LastCost)
      .Field("LastObject", &ShopControll::LastObject)
      .Property<std::string>(
          "nameBuy", [](const ShopControll& s) { return s.nameBuy_; },
          [](ShopControll& s, const std::string& v) { s.nameBuy_ = v; })
      .Op("OnStartBuyItem", &ShopControll::OnStartBuyItem)
      .Op("BuyConfirm", &ShopControll::BuyConfirm)
      .Op("OnCancelBuy", &ShopControll::OnCancelBuy)
      .Op("AddMoney", &ShopControll::AddMoney)
      .Op("OnCloseShop", &ShopControll::OnCloseShop)
      .Op("OnCloseConfirm", &ShopControll::OnCloseConfirm)
      .Op("PayChestReward", &ShopControll::PayChestReward)
      .Op("PayVideoReward", &ShopControll::PayVideoReward)
      .Validate([](const ShopControll& s) -> std::string {
        // A new Cost field must be added to this list as well as to the fields above, or a
        // negative value in it goes unnoticed. A negative price would turn a purchase into a gain:
        // with 100 coins, a price of -50 would leave 150.
        const int prices[] = {s.CostSwing,   s.CostBatut1,  s.CostBatut2,  s.CostFlower1,
                              s.CostFlower2, s.CostFlower3, s.CostFlower4, s.CostFlower5,
                              s.CostBochka,  s.CostLeika,   s.CostLopata};
        for (int p : prices)
          if (p < 0) return "Cost: prices are 0 or more, got " + std::to_string(p);
        // Empty text means the prices passed; otherwise the first negative one is reported.
        return {};
      });
}

// May be null when the object carries no ControllItems, so callers test the result before using
// it.
ControllItems* ShopControll::items() const {
  return object().GetComponent<ControllItems>();
}

// Searches the table for an exact, case-sensitive match. On false, price and level are left as the
// caller set them.
bool ShopControll::ItemInfo(const std::string& name, int& price, int& level) const {
  struct Item {
    const char* name;
    int ShopControll::*price;
    int level;
  };
  // The table is shared by all instances, so it holds pointers to the price members, not prices;
  // the amount is read from this instance at lookup. Levels are as the player sees them: 3 for
  // "Swing" means SleepPlayer's Level is 2.
  static const Item kItems[] = {
      {"Bat1", &ShopControll::CostBatut1, 2}, {"Bat2", &ShopControll::CostBatut2, 2},
      {"Swing", &ShopControll::CostSwing, 3}, {"Boch", &ShopControll::CostBochka, 4},
      {"Lop", &ShopControll::CostLopata, 4},  {"Fl1", &ShopControll::CostFlower1, 5},
      {"Fl2", &ShopControll::CostFlower2, 5}, {"Fl3", &ShopControll::CostFlower3, 5},
      {"Fl4", &ShopControll::CostFlower4, 5}, {"Fl5", &ShopControll::CostFlower5, 5},
      {"Lei", &ShopControll::CostLeika, 5},
  };
  for (const Item& i : kItems)
    if (name == i.name) {
      price = this->*i.price;
      level = i.level;
      return true;
    }
  return false;
}

// The preview a placeable item shows; false for the tools and unknown names.
bool ShopControll::Placeable(const std::string& name, int& price, SceneObject*& preview) const {
  int level = 0;
  // The tool names stop the test before ItemInfo runs, so price is not written for them;
  // BuyConfirm goes on with the price from its own earlier lookup.
  if (name == "Lop" || name == "Lei" || !ItemInfo(name, price, level)) return false;
  const ControllItems* ci = items();
  // Keeps the null test for ControllItems in one place: without that component the preview is null
  // instead of a crash.
  auto fromItems = [&](Handle<SceneObject> ControllItems::*f) -> SceneObject* {
    return ci ? (ci->*f).get() : nullptr;
  };
  // The closing else is reached only by "Fl5", because tools and unknown names have already
  // returned. A new placeable item in kItems needs its own branch here, or it would show the fifth
  // flower's preview.
  if (name == "Bat1")
    preview = BatutSpawn1.get();
  else if (name == "Bat2")
    preview = BatutSpawn2.get();
  else if (name == "Swing")
    preview = SwingSpawn.get();
  else if (name == "Boch")
    preview = fromItems(&ControllItems::BochkaObject);
  else if (name == "Fl1")
    preview = fromItems(&ControllItems::FlowerObject1);
  else if (name == "Fl2")
    preview = fromItems(&ControllItems::FlowerObject2);
  else if (name == "Fl3")
    preview = fromItems(&ControllItems::FlowerObject3);
  else if (name == "Fl4")
    preview = fromItems(&ControllItems::FlowerObject4);
  else
    preview = fromItems(&ControllItems::FlowerObject5);
  // True even when preview is null: the item is still a placeable one, and BuyConfirm logs the
  // absent preview.
  return true;
}

// Takes the new total, not a difference. Without a SleepPlayer neither the running value nor the
// store changes, so the two stay in step.
void ShopControll::SetMoney(int money) {
  SleepPlayer* sp = sleepPlayer.get();
  if (!sp) return;
  sp->Money = money;
  stored::Set(engine().store(), keys::Money, money);
}

// Adds to the money held at the moment of the call, so a late reward counts on top of what was
// spent meanwhile: 40 coins and a reward of 300 give 340.
void ShopControll::Pay(int amount) {
  if (SleepPlayer* sp = sleepPlayer.get()) SetMoney(sp->Money + amount);
}

void ShopControll::OnStartBuyItem(std::string name) {
  // Stored before the lookup, so an unknown name also replaces the earlier choice, and BuyConfirm
  // then buys nothing instead of the previous item.
  nameBuy_ = name;
  int price = 0, level = 0;
  if (!ItemInfo(name, price, level)) return;
  SleepPlayer* sp = sleepPlayer.get();
  // Having exactly the price is enough. Without a SleepPlayer this is false, so the confirmation
  // stays down.
  const bool enough = sp && sp->Money >= price;
  if (enough && TextConfirm)
    TextConfirm->text = DisplayName(name) + " for " + std::to_string(price) + " coins";
  SetShown(ConfirmBuy, enough);
  // With 30 coins and a price of 50 the note is given 20 as lacking; without a SleepPlayer it is
  // given 0 and no shortage is claimed.
  ShowShort(name, price, enough || !sp ? 0 : price - sp->Money);
  if (name == "Bat1") Log::Write(enough ? "拥有的钱比需要的多" : "拥有的钱比需要的少");
}

// Without it a BUY pressed with too little money would do nothing at all.
void ShopControll::ShowShort(const std::string& name, int price, int lacking) {
  // Update compares the money with this price to take the note down by itself; 0 switches that
  // check off.
  shortPrice_ = lacking > 0 ? price : 0;
  if (Text* note = TextShort.get(); note && lacking > 0) {
    std::string item = DisplayName(name);  // "Big trampoline" -> "big trampoline"
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    if (!item.empty())
      item[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
    note->text = "You need " + std::to_string(lacking) +
                 (lacking == 1 ? " more coin" : " more coins") + " for the " + item;
  }
  // Note and hint get opposite states, so they do not show at the same time.
  if (Text* note = TextShort.get()) note->object().SetShown(lacking > 0);
  SetShown(HintShop, lacking <= 0);
}

void ShopControll::BuyConfirm() {
  const std::string name = nameBuy_;
  int price = 0, level = 0;
  // A placeable purchase clears nameBuy_, and the empty name matches no item, so a second confirm
  // ends here without taking the price again.
  if (!ItemInfo(name, price, level)) return;
  SleepPlayer* sp = sleepPlayer.get();
  if (!sp) return;
  SceneObject* preview = nullptr;
  if (Placeable(name, price, preview)) {
    SetMoney(sp->Money - price);
    if (preview)
      preview->SetShown(true);
    else
      Log::Write("ShopControll: \"" + name + "\" has no placement preview in the scene");
    SetShown(ConfirmBuy, false);
    nameBuy_.clear();
    // Hidden at once instead of at the next Update, which decides from then on whether the button
    // may return.
    SetShown(ButShop, false);
    SetShown(Shop, false);
    // Kept for OnCancelBuy: buying for 50 out of 120 leaves 70, and cancelling brings back 120.
    LastCost = price;
    LastObject = Handle<SceneObject>(preview);
    return;
  }
  // A tool: it stays at its pick-up place for good; the shop stays open.
  const bool shovel = name == "Lop";
  // Only "Lop" and "Lei" get this far, so whatever is not the shovel is the watering can in the
  // choices below.
  SetMoney(sp->Money - price);
  const ControllItems* ci = items();
  if (ci)
    SetShown(shovel ? ci->LopataTable : ci->LeikaTable, true);
  else
    Log::Write("ShopControll: no ControllItems on the player; the tool's pick-up place is unknown");
  SetShown(shovel ? LopataBox : LeikaBox, true);
  SetShown(ConfirmBuy, false);
  // Ownership is stored here, in the same call as the reduced money, and does not wait for the
  // yard to be saved at sleep.
  stored::Set(engine().store(), shovel ? keys::Lop : keys::Lei, true);
}

// A refund needs the preview still up: a second press of cancel in the same
// frame (by key and button, or a double click), or a cancel after the object
// was placed, must not pay the price back again.
void ShopControll::OnCancelBuy() {
  SceneObject* last = LastObject.get();
  if (last && !last->shownSelf()) return;
  Pay(LastCost);
  // Hiding the preview is what makes the next cancel return early; LastCost itself is not reset.
  if (last) last->SetShown(false);
}

std::string ShopControll::DisplayName(const std::string& name) {
  // The keys must match those in ItemInfo's table. An item listed only there could be sold, but
  // its confirmation would read " for 50 coins" with no name.
  static const std::pair<const char*, const char*> kNames[] = {{"Bat1", "Small trampoline"},
                                                               {"Bat2", "Big trampoline"},
                                                               {"Swing", "Swing"},
                                                               {"Boch", "Water barrel"},
                                                               {"Lop", "Shovel"},
                                                               {"Lei", "Watering can"},
                                                               {"Fl1", "Tulip"},
                                                               {"Fl2", "Daisy"},
                                                               {"Fl3", "Rose"},
                                                               {"Fl4", "Sunflower"},
                                                               {"Fl5", "Bluebell"}};
  for (const auto& [key, shown] : kNames)
    if (name == key) return shown;
  return {};
}

void ShopControll::OnCloseShop() {
  // Also clears shortPrice_ and brings the hint line back, so the shop does not reopen with an old
  // shortage note.
  ShowShort({}, 0, 0);
  SetShown(ConfirmBuy, false);
  SetShown(Shop, false);
}

void ShopControll::OnCloseConfirm() {
  // nameBuy_ keeps the declined name until the next OnStartBuyItem overwrites it.
  SetShown(ConfirmBuy, false);
}

void ShopControll::AddMoney() {
  Log::Write("游戏界面观看视频按钮");
  AdEmpty* facade = AdEmpty::Instance();
  if (!facade) {
    Log::Write("ShopControll: no ad facade (AdEmpty) in this run; no video money offered");
    return;
  }
  // The callback may run long after this call, so it holds a handle and looks the component up
  // again instead of keeping a raw this. The money is paid only from that callback, not on the
  // request.
  Handle<ShopControll> self(this);
  facade->ShowRewardPanel("是否观看广告获取金钱", [self] {
    if (ShopControll* shop = self.get()) shop->PayVideoReward();
  });
}

void ShopControll::Start() {
  using Dravik::AdModule::AdModuleManager;
  if (!engine().FindComponentByType("AdModuleManager"))
    Log::Write(
        "ShopControll: no chest manager (AdModuleManager) in this scene; the chest "
        "reward of 300 is not offered");
  // The chest decides whether and when it shows; its reward is 300 money.
  Handle<ShopControll> self(this);
  // Registered before the panel is asked for, so the reward is in place when it appears. The
  // message tells the player 300 coins, so it must change together with the amount in
  // PayChestReward.
  AdModuleManager::Instance().AddChestPanelReward(
      [self] {
        if (ShopControll* shop = self.get()) shop->PayChestReward();
      },
      "恭喜你获得300金币");
  AdModuleManager::Instance().ShowChestPanel(0.5f);
}

void ShopControll::Update() {
  SleepPlayer* sp = sleepPlayer.get();
  if (sp) {
    // Level counts completed levels from 0, while the player sees one more: Level 2 is seen as 3
    // and unlocks the swing.
    const int seen = sp->Level + 1;
    // Locks are only ever taken down here, not put back up. The thresholds repeat the levels in
    // ItemInfo's table, so a change to one needs the same change in the other.
    if (seen >= 3) SetShown(BlockSwing, false);
    if (seen >= 4) {
      SetShown(BlockBoch, false);
      SetShown(BlockLopata, false);
    }
    if (seen >= 5) {
      SetShown(BlockLei, false);
      SetShown(BlockFloor1, false);
      SetShown(BlockFloor2, false);
      SetShown(BlockFloor3, false);
      SetShown(BlockFloor4, false);
      SetShown(BlockFloor5, false);
    }
  }
  // Enough money since (a reward, a level paid): the note has had its say.
  if (shortPrice_ > 0 && sp && sp->Money >= shortPrice_) ShowShort({}, 0, 0);
  // A disabled collider means the mower is in use and keeps the button down; with no collider
  // assigned, the mower does not block it.
  const Collider* mower = boxColliderKosilka.get();
  const bool free = !IsShown(SwingSpawn) && !IsShown(BatutSpawn1) && !IsShown(BatutSpawn2) &&
                    (!mower || mower->enabled()) && !IsShown(Grabli) && !IsShown(Meshok) &&
                    !IsShown(Flower1) && !IsShown(Flower2) && !IsShown(Flower3) &&
                    !IsShown(Flower4) && !IsShown(Flower5) && !IsShown(Lopata) && !IsShown(Bochka);
  // Set on each Update, so a state given to the button elsewhere lasts only until the next one.
  SetShown(ButShop, free);
}

}  // namespace yw
