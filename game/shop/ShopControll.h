#pragma once
// The shop's item logic on the player object: what each item costs, from
// which level it can be bought, what a confirmed purchase shows (a placement
// preview, or a tool at its pick-up place for good), the refund of a cancelled
// placement, the level locks over the shop entries and the shop button, which
// is up only while nothing is being placed and no loading tool is held.
//
// Items, by the name their buy button passes (the level the player sees):
//   "Bat1", "Bat2" (2), "Swing" (3), "Boch", "Lop" (4), "Fl1".."Fl5", "Lei" (5).
// Money is SleepPlayer's; every change here is stored under "Money" at once.
//
// It also hands out advertising money: the chest reward of 300 offered at
// every start and a rewarded video worth 100.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SleepPlayer;
class Collider;
class ControllItems;
class Text;

class ShopControll : public Component {
 public:
  static constexpr const char* kTypeName = "ShopControll";
  static void Register(TypeRegistry& r);

  Handle<SleepPlayer> sleepPlayer;
  Handle<SceneObject> SwingSpawn, BatutSpawn1, BatutSpawn2;  // previews
  Handle<SceneObject> ConfirmBuy;                            // confirmation panel
  Handle<Text> TextConfirm;  // in the confirmation: what is bought, for how much
  // In the shop: how many coins an item chosen without enough money lacks,
  // shown in place of HintShop (the shop's hint line) until the money is there.
  Handle<Text> TextShort;
  Handle<SceneObject> HintShop;
  Handle<SceneObject> Shop;     // the shop panel
  Handle<SceneObject> ButShop;  // the shop button
  int CostSwing = 0, CostBatut1 = 0, CostBatut2 = 0;
  int CostFlower1 = 0, CostFlower2 = 0, CostFlower3 = 0, CostFlower4 = 0, CostFlower5 = 0;
  int CostBochka = 0, CostLeika = 0, CostLopata = 0;
  Handle<Collider> boxColliderKosilka;                              // off while the mower is held
  Handle<SceneObject> Grabli, Meshok;                               // rake and bag in hand
  Handle<SceneObject> Flower1, Flower2, Flower3, Flower4, Flower5;  // flower previews
  Handle<SceneObject> Lopata;                                       // the shovel in hand
  Handle<SceneObject> Bochka;                                       // barrel preview
  Handle<SceneObject> BlockSwing, BlockBoch, BlockLopata, BlockLei;
  Handle<SceneObject> BlockFloor1, BlockFloor2, BlockFloor3, BlockFloor4, BlockFloor5;
  Handle<SceneObject> LopataBox, LeikaBox;  // shown once the tool is owned

  // Run-time state.
  int LastCost = 0;                // price of the last placeable purchase
  Handle<SceneObject> LastObject;  // preview shown by the last placeable purchase

  // Remembers the item and shows the confirmation only when the money suffices.
  void OnStartBuyItem(std::string name);
  // Buys the remembered item (the money is not tested again).
  void BuyConfirm();
  // Refunds the last placeable purchase and hides its preview.
  void OnCancelBuy();
  // The shop panel's close button, and the confirmation's "no".
  void OnCloseShop();
  void OnCloseConfirm();
  // Asks for a rewarded video worth 100.
  void AddMoney();
  // What the advertising module calls once a reward is earned.
  void PayChestReward() { Pay(300); }
  void PayVideoReward() { Pay(100); }

  const std::string& nameBuy() const { return nameBuy_; }
  // The price and the level seen by the player from which an item is sold;
  // false for a name that is not an item.
  bool ItemInfo(const std::string& name, int& price, int& level) const;
  // What the player calls an item ("Small trampoline"); "" for other names.
  static std::string DisplayName(const std::string& name);

  void Start() override;
  void Update() override;

 private:
  ControllItems* items() const;
  void Pay(int amount);
  void SetMoney(int money);
  bool Placeable(const std::string& name, int& price, SceneObject*& preview) const;
  // Shows what the chosen item lacks (lacking > 0) or takes the note down.
  void ShowShort(const std::string& name, int price, int lacking);
  std::string nameBuy_;
  int shortPrice_ = 0;  // price of the item the note is about (0: no note)
};

}  // namespace yw
