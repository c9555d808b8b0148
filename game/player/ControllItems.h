#pragma once
// The held-item controller on the player object: what the player holds, which
// tool can be taken or put back, which on-screen buttons and hints are shown,
// and what the keys F, G, R and H and the buttons do.
//
// Every frame it casts one ray along the view (RaycastTransform's forward
// axis). The tag of what it hits decides the prompts for the NEXT frame: keys
// and buttons always act on the prompts, ThisRay and hit that the previous
// frame's ray left behind.
//
// Hand state InHands: "None" is the hub; from it the player takes exactly one
// of "Noznici" (the table), "Grabli", "Shovel", "Leika" (their racks),
// "Meshok" (a loose bag) or "Kosilka" (the mower). Tools go back only at their
// own rack; the bag is dropped or thrown into the truck; the mower is released.
//
// It also rides swings, completes bush cuts when the scissors' clip ends,
// opens the sleep-and-save panel at the bed's trigger ("SaveTrig") and starts
// the night's sleep.
#include <string>
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationPlayer;
class BoxCollider;
class CheskerColor;
class CheskerRayColors;
class Collider;
class SetVarOrvelSky;
class SleepPlayer;
class FirstPersonController;

class ControllItems : public Component {
 public:
  static constexpr const char* kTypeName = "ControllItems";
  static void Register(TypeRegistry& r);

  // --- State ----------------------------------------------------------------
  std::string InHands = "Noznici";  // what the player holds (see above)
  std::string ThisRay;              // the tag last accepted as a take, ride or truck target
  bool IsSwing = false;             // riding a swing

  // --- Tools: in hand and at their racks --------------------------------------
  Handle<SceneObject> Nozhici, NozniciTable;   // scissors in hand / on the table
  Handle<SceneObject> Grabli, GrabliTable;     // rake in hand / on its rack
  Handle<SceneObject> Lopata, LopataTable;     // shovel in hand / on its rack
  Handle<SceneObject> Leika, LeikaTable;       // watering can in hand / on its rack
  Handle<SceneObject> LeikaWaterFull;          // the can's water gauge
  Handle<SceneObject> ButtonLeika, ButLopata;  // use buttons of the can and the shovel
  Handle<SceneObject> Meshok;                  // the bag in hand
  Handle<SceneObject> MeshokPrefab;            // a loose bag, copied where one is dropped
  Handle<SceneObject> Kosilka;                 // the lawn mower
  Handle<SceneObject> ParentKosilka;           // mount point carrying the held mower
  Handle<BoxCollider> BoxColliderKosilka;      // the mower's solid collider; off while held

  // --- Buttons, hints and panels ------------------------------------------------
  Handle<SceneObject> ButVzat, ButOtpus, ButMus, ButtonRes;
  Handle<SceneObject> TextTake, TextZan, TextCutKust, TextSleep;
  Handle<SceneObject> ParentSleep;  // sleep-and-save panel
  Handle<SceneObject> ButtonSet, ButtonCancel;

  // --- View, scissors, clock ----------------------------------------------------
  Handle<SceneObject> RaycastTransform;  // ray origin and direction (the camera)
  float Distance = 3;                    // ray length
  std::vector<int> IgnoreLayers{2};      // collider layers the ray passes through
  Handle<AnimationPlayer> AnimtionNoz;   // scissors' animation; its object has the cut sound
  std::string ClipRes = "Cut";           // the cutting clip of AnimtionNoz
  Handle<SceneObject> PlayerChild;       // body and camera child, hidden while riding
  Handle<SetVarOrvelSky> setVarOrvelSky;
  // In-hand models' holder, moved under RaycastTransform at start (keeping its
  // local pose) so the models follow the view. May be empty.
  Handle<SceneObject> HandsRoot;

  // --- Placement previews (bought objects) ------------------------------------------
  Handle<SceneObject> SwingCheskObject, Bat1CheskObject, Bat2CheskObject;
  Handle<SceneObject> FlowerObject1, FlowerObject2, FlowerObject3, FlowerObject4, FlowerObject5;
  Handle<SceneObject> BochkaObject;
  // Their checkers, and the templates copied where a preview is placed.
  Handle<CheskerColor> cheskerColorSwing, cheskerColorBat1, cheskerColorBat2, cheskerColorBoch;
  Handle<CheskerRayColors> cheskerRayColors1, cheskerRayColors2, cheskerRayColors3,
      cheskerRayColors4, cheskerRayColors5;
  Handle<SceneObject> PrefabKachel, PrefabBat1, PrefabBat2, PrefabBochka;
  Handle<SceneObject> PrefabFlower, PrefabFlower2, PrefabFlower3, PrefabFlower4, PrefabFlower5;

  // --- Operations -----------------------------------------------------------------
  void ButtonVzat();      // take or put back the aimed item, board the aimed swing
  void ButtonOtpustit();  // get off the swing, drop the bag, release the mower
  void OnButMus();        // throw the carried bag into the garbage truck
  void OnButRes();        // start cutting the aimed bush
  void GoSleep();         // save the yard and start the night's sleep
  // Places every shown, unblocked preview: a copy of its template where the
  // preview stands (a flower on the bed cell its checker found).
  void OnSetPrefab();

  // Run-time state, for tests and reports.
  bool goRes() const { return GoRes; }
  int sbArmed() const { return sb; }
  SceneObject* hitObject() const { return hitObject_.get(); }
  SceneObject* kustEmpty() const { return KustEmpty.get(); }
  SceneObject* kachelEmpry() const { return KachelEmpry.get(); }

  // The hand state a take target gives: "Noznici" for "Table", the tag itself
  // for the other racks and loose items, "" for anything else.
  static std::string HandForTag(const std::string& tag);

  // What can be held: one row per tool or loose item (see ControllItems.cpp).
  struct Tool;
  static const std::vector<Tool>& Tools();
  static const Tool* ToolForTag(const std::string& tag);   // null: nothing to take
  static const Tool* ToolInHand(const std::string& hand);  // null: empty hands
  // The layers the view's ray meets: all but IgnoreLayers.
  uint32_t RayMask() const;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(const TriggerContact& contact) override;
  void OnTriggerExit(const TriggerContact& contact) override;

 private:
  void CastRay();
  void UpdatePrompts();
  void PromptsRested(const std::string& tag);
  void PromptsTired(const std::string& tag);
  void PromptSwing();
  void PromptTruck();
  void CompleteCut();
  void ApplyStartHand();
  void ShowInHand(const Tool& tool, bool shown);
  bool TakeLooseBag();
  bool TakeMower();
  void MountMower();
  bool AnyPreviewShown(bool withBarrel) const;
  Vec3 BagDropPoint(const Vec3& held) const;
  void SetJumpForce(float f);
  // Places the bought object of a shown preview its checker allows
  // (CheskerColor or CheskerRayColors: where it differs, ControllItems.cpp).
  template <class Checker>
  void Place(const Handle<SceneObject>& preview, Checker* checker,
             const Handle<SceneObject>& prefab, const char* what);
  // Calls a registered operation of a component that may not be there; logs
  // one line naming what was missing instead.
  void CallByName(SceneObject* on, const std::string& onWhat, const std::string& type,
                  const std::string& op);
  SleepPlayer* sleepPlayer() const;
  FirstPersonController* controller() const;
  float Fatigue() const;

  // The last ray's hit: held as handles, so a hit object removed since reads none.
  Handle<SceneObject> hitObject_;
  Handle<Collider> hitCollider_;
  Handle<SceneObject> KustEmpty;    // the bush part last aimed at ("grass")
  Handle<SceneObject> KachelEmpry;  // the swing last aimed at
  // The view when the player boarded the swing: the ride camera does not
  // turn, so getting off faces the way the player last saw, whatever the
  // mouse did to the hidden body meanwhile.
  float rideYaw_ = 0, ridePitch_ = 0;
  bool GoRes = false;  // a bush cut is under way
  int sb = 0;          // 1 = the bed's save trigger is armed
};

}  // namespace yw
