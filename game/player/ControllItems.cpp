#include "game/player/ControllItems.h"

#include <type_traits>

#include "admodule/AdEmpty.h"
#include "game/PlayKeys.h"
#include "game/StoredKeys.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/cleaning/Kust.h"
#include "game/player/CheskerColor.h"
#include "game/player/GetVar.h"
#include "game/player/SleepPlayer.h"
#include "game/player/Training.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {

const std::string kNone = "None", kNoznici = "Noznici", kGrabli = "Grabli", kShovel = "Shovel",
                  kLeika = "Leika", kMeshok = "Meshok", kKosilka = "Kosilka", kTable = "Table",
                  kSwing = "Swing", kTruck = "Musorovoz", kGrass = "grass", kSaveTrig = "SaveTrig";

constexpr float kTiredAt = 70;
constexpr float kJumpForce = 5;

}  // namespace

// The tools and loose items the player can hold, one row each. Racks hold a
// tool between uses; loose items (the bag, the mower) have none and are let
// go with G instead of being put back.
struct ControllItems::Tool {
  const std::string& tag;   // what the ray must hit to take or put back
  const std::string& hand;  // InHands while it is held
  Handle<SceneObject> ControllItems::*inHand = nullptr;  // the held model (none: the mower)
  Handle<SceneObject> ControllItems::*rack = nullptr;    // where it waits (none: loose)
  // Use buttons shown with it in hand.
  Handle<SceneObject> ControllItems::*extra1 = nullptr;
  Handle<SceneObject> ControllItems::*extra2 = nullptr;
  int takePrompt = -1, putBackPrompt = -1;  // tutorial pages
  bool jumpOnTake = false;                  // taking it gives jumping back (empty hands had it)
  bool tiredHint = false;                   // tired and empty-handed: TextSleep says why not
  bool tiredPutBack = false;                // may be put back while tired
  // Loose items: done before the take, false to refuse it.
  bool (ControllItems::*take)() = nullptr;
};

const std::vector<ControllItems::Tool>& ControllItems::Tools() {
  using C = ControllItems;
  static const std::vector<Tool> tools = {
      {.tag = kTable,
       .hand = kNoznici,
       .inHand = &C::Nozhici,
       .rack = &C::NozniciTable,
       .putBackPrompt = 2,
       .jumpOnTake = true,
       .tiredHint = true,
       .tiredPutBack = true},
      {.tag = kGrabli,
       .hand = kGrabli,
       .inHand = &C::Grabli,
       .rack = &C::GrabliTable,
       .takePrompt = 5,
       .putBackPrompt = 6,
       .tiredHint = true,
       .tiredPutBack = true},
      {.tag = kShovel,
       .hand = kShovel,
       .inHand = &C::Lopata,
       .rack = &C::LopataTable,
       .extra1 = &C::ButLopata},
      {.tag = kLeika,
       .hand = kLeika,
       .inHand = &C::Leika,
       .rack = &C::LeikaTable,
       .extra1 = &C::ButtonLeika,
       .extra2 = &C::LeikaWaterFull},
      {.tag = kMeshok,
       .hand = kMeshok,
       .inHand = &C::Meshok,
       .extra1 = &C::ButOtpus,
       .takePrompt = 7,
       .tiredHint = true,
       .take = &C::TakeLooseBag},
      {.tag = kKosilka,
       .hand = kKosilka,
       .extra1 = &C::ButOtpus,
       .takePrompt = 3,
       .tiredHint = true,
       .take = &C::TakeMower},
  };
  return tools;
}

const ControllItems::Tool* ControllItems::ToolForTag(const std::string& tag) {
  for (const Tool& t : Tools())
    if (t.tag == tag) return &t;
  return nullptr;
}

const ControllItems::Tool* ControllItems::ToolInHand(const std::string& hand) {
  for (const Tool& t : Tools())
    if (t.hand == hand) return &t;
  return nullptr;
}

static bool IsHandState(const std::string& s) {
  return s == kNone || ControllItems::ToolInHand(s) != nullptr;
}

static std::string HandStates() {
  std::string list = kNone;
  for (const auto& t : ControllItems::Tools()) list += ", " + t.hand;
  return list;
}

void ControllItems::Register(TypeRegistry& r) {
  r.Add<ControllItems>()
      .Field("InHands", &ControllItems::InHands)
      .Field("ThisRay", &ControllItems::ThisRay)
      .Field("IsSwing", &ControllItems::IsSwing)
      .Field("Nozhici", &ControllItems::Nozhici, Required)
      .Field("NozniciTable", &ControllItems::NozniciTable, Required)
      .Field("Grabli", &ControllItems::Grabli, Required)
      .Field("GrabliTable", &ControllItems::GrabliTable, Required)
      .Field("Lopata", &ControllItems::Lopata, Required)
      .Field("LopataTable", &ControllItems::LopataTable, Required)
      .Field("Leika", &ControllItems::Leika, Required)
      .Field("LeikaTable", &ControllItems::LeikaTable, Required)
      .Field("LeikaWaterFull", &ControllItems::LeikaWaterFull, Required)
      .Field("ButtonLeika", &ControllItems::ButtonLeika, Required)
      .Field("ButLopata", &ControllItems::ButLopata, Required)
      .Field("Meshok", &ControllItems::Meshok, Required)
      .Field("MeshokPrefab", &ControllItems::MeshokPrefab, Required)
      .Field("Kosilka", &ControllItems::Kosilka, Required)
      .Field("ParentKosilka", &ControllItems::ParentKosilka, Required)
      .Field("BoxColliderKosilka", &ControllItems::BoxColliderKosilka, Required)
      .Field("ButVzat", &ControllItems::ButVzat, Required)
      .Field("ButOtpus", &ControllItems::ButOtpus, Required)
      .Field("ButMus", &ControllItems::ButMus, Required)
      .Field("ButtonRes", &ControllItems::ButtonRes, Required)
      .Field("TextTake", &ControllItems::TextTake, Required)
      .Field("TextZan", &ControllItems::TextZan, Required)
      .Field("TextCutKust", &ControllItems::TextCutKust, Required)
      .Field("TextSleep", &ControllItems::TextSleep, Required)
      .Field("ParentSleep", &ControllItems::ParentSleep, Required)
      .Field("ButtonSet", &ControllItems::ButtonSet, Required)
      .Field("ButtonCancel", &ControllItems::ButtonCancel, Required)
      .Field("RaycastTransform", &ControllItems::RaycastTransform, Required)
      .Field("Distance", &ControllItems::Distance)
      .Field("IgnoreLayers", &ControllItems::IgnoreLayers)
      .Field("AnimtionNoz", &ControllItems::AnimtionNoz, Required)
      .Field("ClipRes", &ControllItems::ClipRes)
      .Field("PlayerChild", &ControllItems::PlayerChild, Required)
      .Field("setVarOrvelSky", &ControllItems::setVarOrvelSky, Required)
      .Field("HandsRoot", &ControllItems::HandsRoot)
      .Field("SwingCheskObject", &ControllItems::SwingCheskObject)
      .Field("Bat1CheskObject", &ControllItems::Bat1CheskObject)
      .Field("Bat2CheskObject", &ControllItems::Bat2CheskObject)
      .Field("FlowerObject1", &ControllItems::FlowerObject1)
      .Field("FlowerObject2", &ControllItems::FlowerObject2)
      .Field("FlowerObject3", &ControllItems::FlowerObject3)
      .Field("FlowerObject4", &ControllItems::FlowerObject4)
      .Field("FlowerObject5", &ControllItems::FlowerObject5)
      .Field("BochkaObject", &ControllItems::BochkaObject)
      .Field("cheskerColorSwing", &ControllItems::cheskerColorSwing)
      .Field("cheskerColorBat1", &ControllItems::cheskerColorBat1)
      .Field("cheskerColorBat2", &ControllItems::cheskerColorBat2)
      .Field("cheskerColorBoch", &ControllItems::cheskerColorBoch)
      .Field("cheskerRayColors1", &ControllItems::cheskerRayColors1)
      .Field("cheskerRayColors2", &ControllItems::cheskerRayColors2)
      .Field("cheskerRayColors3", &ControllItems::cheskerRayColors3)
      .Field("cheskerRayColors4", &ControllItems::cheskerRayColors4)
      .Field("cheskerRayColors5", &ControllItems::cheskerRayColors5)
      .Field("PrefabKachel", &ControllItems::PrefabKachel)
      .Field("PrefabBat1", &ControllItems::PrefabBat1)
      .Field("PrefabBat2", &ControllItems::PrefabBat2)
      .Field("PrefabFlower", &ControllItems::PrefabFlower)
      .Field("PrefabFlower2", &ControllItems::PrefabFlower2)
      .Field("PrefabFlower3", &ControllItems::PrefabFlower3)
      .Field("PrefabFlower4", &ControllItems::PrefabFlower4)
      .Field("PrefabFlower5", &ControllItems::PrefabFlower5)
      .Field("PrefabBochka", &ControllItems::PrefabBochka)
      .Property<bool>(
          "GoRes", [](const ControllItems& c) { return c.GoRes; },
          [](ControllItems& c, const bool& v) { c.GoRes = v; })
      .Property<int>(
          "sb", [](const ControllItems& c) { return c.sb; },
          [](ControllItems& c, const int& v) { c.sb = v; })
      .Op("ButtonVzat", &ControllItems::ButtonVzat)
      .Op("ButtonOtpustit", &ControllItems::ButtonOtpustit)
      .Op("OnButMus", &ControllItems::OnButMus)
      .Op("OnButRes", &ControllItems::OnButRes)
      .Op("GoSleep", &ControllItems::GoSleep)
      .Op("OnSetPrefab", &ControllItems::OnSetPrefab)
      .Validate([](const ControllItems& c) -> std::string {
        if (!IsHandState(c.InHands))
          return "InHands: \"" + c.InHands + "\" is not a hand state (" + HandStates() + ")";
        if (!(c.Distance > 0)) return "Distance: the ray needs a length above 0";
        for (int l : c.IgnoreLayers)
          if (l < 0 || l > 31) return "IgnoreLayers: layers are 0..31, got " + std::to_string(l);
        if (auto* a = c.AnimtionNoz.get(); a && !a->FindClip(c.ClipRes))
          return "ClipRes: the scissors' AnimationPlayer has no clip named \"" + c.ClipRes + "\"";
        return {};
      });
}

std::string ControllItems::HandForTag(const std::string& tag) {
  const Tool* t = ToolForTag(tag);
  return t ? t->hand : std::string();
}

SleepPlayer* ControllItems::sleepPlayer() const {
  return object().GetComponent<SleepPlayer>();
}

FirstPersonController* ControllItems::controller() const {
  return object().GetComponent<FirstPersonController>();
}

float ControllItems::Fatigue() const {
  const SleepPlayer* sp = sleepPlayer();
  return sp ? sp->Sleep : 0.0f;
}

void ControllItems::SetJumpForce(float f) {
  if (auto* fpc = controller()) fpc->jumpForce = f;
}

// --- Start ---------------------------------------------------------------------

void ControllItems::Start() {
  if (!stored::Get(engine().store(), keys::YesSave)) sb = 1;
  if (!sleepPlayer())
    Log::Write("ControllItems on \"" + object().Path() +
               "\": no SleepPlayer on the same object; fatigue reads 0 and score is not paid");
  if (!controller())
    Log::Write("ControllItems on \"" + object().Path() +
               "\": no FirstPersonController on the same object; jump force is left alone");
  if (SceneObject* hands = HandsRoot.get()) {
    if (SceneObject* cam = RaycastTransform.get()) hands->SetParent(cam, false);
  }
  ApplyStartHand();
}

// The scene may start the player with another item than the scissors: the
// in-hand models and the buttons that go with the held item follow InHands.
void ControllItems::ApplyStartHand() {
  // Each object is set once: two rows may share a button (G lets go of both
  // loose items), and the held row's must end up shown.
  const Tool* held = ToolInHand(InHands);
  auto heldShows = [held](Handle<SceneObject> ControllItems::*m) {
    return held && (held->inHand == m || held->extra1 == m || held->extra2 == m);
  };
  for (const Tool& t : Tools())
    for (auto m : {t.inHand, t.extra1, t.extra2})
      if (m) SetShown(this->*m, heldShows(m));
  if (!held) return;
  if (held->rack) SetShown(this->*held->rack, false);
  if (held->hand == kKosilka) MountMower();
}

void ControllItems::ShowInHand(const Tool& t, bool shown) {
  if (t.inHand) SetShown(this->*t.inHand, shown);
  if (t.extra1) SetShown(this->*t.extra1, shown);
  if (t.extra2) SetShown(this->*t.extra2, shown);
}

// --- Per frame -------------------------------------------------------------------

bool ControllItems::AnyPreviewShown(bool withBarrel) const {
  return IsShown(SwingCheskObject) || IsShown(Bat1CheskObject) || IsShown(Bat2CheskObject) ||
         IsShown(FlowerObject1) || IsShown(FlowerObject2) || IsShown(FlowerObject3) ||
         IsShown(FlowerObject4) || IsShown(FlowerObject5) || (withBarrel && IsShown(BochkaObject));
}

void ControllItems::Update() {
  const float dt = time().deltaTime;
  SleepPlayer* sp = sleepPlayer();

  // 1. Riding a swing rests the player: fatigue falls 0.2 per second.
  if (IsSwing && sp && sp->Sleep > 0) sp->Sleep = sp->Sleep + dt / -5.0f;

  // 2. Place and cancel buttons follow the placement previews.
  const bool placing = AnyPreviewShown(true);
  SetShown(ButtonSet, placing);
  SetShown(ButtonCancel, placing);

  // 3. No jumping with a load.
  if (InHands == kMeshok || InHands == kGrabli || InHands == kKosilka) SetJumpForce(0);

  // 4. A bush cut completes once the scissors' clip has ended. Scissors put
  // back while cutting are hidden, and a hidden clip plays no further: that
  // ends the cut too, instead of leaving it pending until they are taken again.
  if (GoRes && !(AnimtionNoz && AnimtionNoz->isShownAndEnabled() && AnimtionNoz->IsPlaying()))
    CompleteCut();

  // 5-9. Keys, on the prompts the previous frame's ray left. F is tested for
  // the cut, the take and the throw-in; the prompts show at most one of
  // their buttons at a time, so one press does one thing.
  if (PlayKeyDown(*this, "R") && IsShown(ButtonCancel)) OnSetPrefab();
  if (PlayKeyDown(*this, "F") && IsShown(ButtonRes)) OnButRes();
  if (PlayKeyDown(*this, "H") && IsShown(ButtonCancel))
    CallByName(&object(), "the player object", "ShopControll", "OnCancelBuy");
  if (PlayKeyDown(*this, "F") && IsShown(ButVzat)) ButtonVzat();
  if (PlayKeyDown(*this, "F") && IsShown(ButMus)) OnButMus();
  if (PlayKeyDown(*this, "G") && IsShown(ButOtpus)) ButtonOtpustit();

  // 10. The ray for the next frame, and the prompts it decides.
  CastRay();
  UpdatePrompts();
}

void ControllItems::CompleteCut() {
  GoRes = false;
  SceneObject* part = KustEmpty.get();
  Kust* kust = part && part->parent() ? part->parent()->GetComponent<Kust>() : nullptr;
  if (!kust) {
    Log::Write(part ? "bush cut: \"" + part->Path() + "\" has no Kust on its parent; nothing cut"
                    : std::string("bush cut: the aimed bush is gone; nothing cut"));
    return;
  }
  // A cut that ends on a bush already trimmed (a press of the cut button
  // left over from before the trim) trims nothing and pays nothing;
  // otherwise the same bush could be cut again and again for score.
  if (kust->GoResp) {
    Log::Write("bush cut: \"" + kust->object().Path() + "\" is already trimmed; nothing cut");
    return;
  }
  kust->OnDisableKust();
  if (SleepPlayer* sp = sleepPlayer()) {
    sp->Score += 1;
    sp->Sleep += 2;
  }
  Training::Prompt(engine(), 1);
}

uint32_t ControllItems::RayMask() const {
  uint32_t mask = kAllLayers;
  for (int l : IgnoreLayers)
    if (l >= 0 && l <= 31) mask &= ~(1u << l);
  return mask;
}

void ControllItems::CastRay() {
  hitObject_.reset();
  hitCollider_.reset();
  SceneObject* from = RaycastTransform.get();
  PhysicsWorld* world = PhysicsWorld::Of(engine());
  if (!from || !world) return;
  RaycastHit hit;
  // Triggers count: the overgrown part of a bush and the waiting truck are
  // trigger volumes that the player aims at.
  if (world->Raycast(from->position(), from->forward(), Distance, hit, RayMask(), true)) {
    hitObject_ = Handle<SceneObject>(hit.object);
    hitCollider_ = Handle<Collider>(hit.collider);
  }
}

void ControllItems::UpdatePrompts() {
  SceneObject* hit = hitObject_.get();
  if (!hit) {
    SetShown(ButMus, false);
    SetShown(ButVzat, false);
    SetShown(ButtonRes, false);
    SetShown(TextCutKust, false);
    SetShown(TextTake, false);
    SetShown(TextZan, false);
    SetShown(TextSleep, false);
    return;
  }
  // While a swing, trampoline or flower is being placed the prompts stand still.
  if (AnyPreviewShown(false)) return;
  // The throw-in button is for the truck in view: looking away from it (or
  // the truck driving off, its collider switched off) takes the button down,
  // so a bag is never thrown into a truck that is not there.
  if (hit->tag() != kTruck) SetShown(ButMus, false);
  if (Fatigue() < kTiredAt)
    PromptsRested(hit->tag());
  else
    PromptsTired(hit->tag());
}

// One prompt at a time: the take button with "take it" for empty hands, the
// button alone (PUT BACK) for the tool in hand, and only "hands full" when
// something else is held, since the button would do nothing then.
void ControllItems::PromptsRested(const std::string& tag) {
  SetShown(TextSleep, false);  // rested: the hint goes, whatever is in view
  if (tag == kGrass) {
    KustEmpty = hitObject_;
    const bool scissors = InHands == kNoznici;
    SetShown(TextCutKust, scissors);
    SetShown(ButtonRes, scissors);
  } else {
    SetShown(ButtonRes, false);
    SetShown(TextCutKust, false);
  }
  if (tag == kSwing) {
    ThisRay = kSwing;
    // While riding, the ridden swing stays the one to get off: looking at
    // another swing must not leave the ridden one's camera on.
    if (!IsSwing) KachelEmpry = hitObject_;
    PromptSwing();
    return;
  }
  if (tag == kTruck) {
    PromptTruck();
    return;
  }
  const std::string hand = HandForTag(tag);
  // Nothing is taken or put back from the swing (see ButtonVzat).
  if (!hand.empty() && !IsSwing) {
    const bool handsFull = InHands != kNone && InHands != hand;
    SetShown(TextTake, InHands == kNone);
    SetShown(TextZan, handsFull);
    ThisRay = tag;
    SetShown(ButVzat, !handsFull);
    return;
  }
  SetShown(ButVzat, false);
  SetShown(TextTake, false);
  SetShown(TextZan, false);
}

// Boarding needs empty hands or the scissors; with anything else in hand the
// hint says why the swing offers nothing.
void ControllItems::PromptSwing() {
  const bool free = InHands == kNone || InHands == kNoznici;
  SetShown(ButVzat, free && !IsSwing);
  SetShown(TextTake, false);
  SetShown(TextZan, !free && !IsSwing);
}

void ControllItems::PromptTruck() {
  ThisRay = kTruck;
  SetShown(ButMus, InHands == kMeshok);
  SetShown(ButVzat, false);
  SetShown(TextTake, false);
  SetShown(TextZan, false);
}

// A tired player takes nothing new and cuts nothing: only the rake and the
// scissors go back, and the hint names the reason. The prompts still follow
// what the ray hits now, so nothing left over from an earlier target (the
// cut button, a put-back at a distant rack) can act. Riding the swing rests,
// so the swing and the truck (throwing a bag in) work as when rested.
void ControllItems::PromptsTired(const std::string& tag) {
  SetShown(ButtonRes, false);
  SetShown(TextCutKust, false);
  SetShown(TextTake, false);
  SetShown(TextZan, false);
  if (tag == kSwing) {
    SetShown(TextSleep, false);
    ThisRay = kSwing;
    if (!IsSwing) KachelEmpry = hitObject_;
    PromptSwing();
    return;
  }
  if (tag == kTruck) {
    SetShown(TextSleep, false);
    PromptTruck();
    return;
  }
  SetShown(ButVzat, false);
  if (tag == kGrass) {
    SetShown(TextSleep, InHands == kNoznici);
    return;
  }
  const Tool* t = ToolForTag(tag);
  if (!t || !t->tiredHint) {
    SetShown(TextSleep, false);
    return;
  }
  SetShown(TextSleep, InHands == kNone);
  if (t->tiredPutBack && InHands == t->hand && !IsSwing) {
    ThisRay = t->tag;
    SetShown(ButVzat, true);
  }
}

// --- Operations ----------------------------------------------------------------------

void ControllItems::ButtonVzat() {
  if (ThisRay == kSwing && (InHands == kNone || InHands == kNoznici)) {
    SceneObject* swing = KachelEmpry.get();
    GetVar* var = swing ? swing->GetComponent<GetVar>() : nullptr;
    auto* anim = swing ? swing->GetComponent<AnimationPlayer>() : nullptr;
    if (!var || !anim) {
      Log::Write(swing ? "swing \"" + swing->Path() + "\" has no GetVar or AnimationPlayer"
                       : std::string("the aimed swing is gone"));
      return;
    }
    SetShown(var->CameraSwing, true);
    anim->Play(var->ClipSwing);
    SetShown(PlayerChild, false);
    // The view is the swing's camera now: the hidden body stays where it is
    // and gets off facing the way it got on.
    if (auto* fpc = controller()) fpc->movementEnabled = false;
    if (auto* look = object().GetComponent<MouseLook>()) {
      rideYaw_ = look->yaw();
      ridePitch_ = look->pitch();
    }
    SetShown(ButOtpus, true);
    SetShown(ButVzat, false);
    IsSwing = true;
    return;
  }
  // Getting off the swing needs empty hands or the scissors, and G would drop
  // a bag or release the mower without getting off: an item taken while riding
  // would keep the player on the swing for good.
  if (IsSwing) return;
  const Tool* t = ToolForTag(ThisRay);
  if (!t) return;
  if (t->rack && InHands == t->hand) {  // put back at its own rack
    ShowInHand(*t, false);
    SetShown(this->*t->rack, true);
    SetJumpForce(kJumpForce);
    InHands = kNone;
    Training::Prompt(engine(), t->putBackPrompt);
  } else if (InHands == kNone) {  // take
    if (t->take && !(this->*t->take)()) return;
    ShowInHand(*t, true);
    if (t->rack) SetShown(this->*t->rack, false);
    if (t->jumpOnTake) SetJumpForce(kJumpForce);
    InHands = t->hand;
    Training::Prompt(engine(), t->takePrompt);
  }
}

// Only a loose bag may be picked up: the last ray may have moved on to
// something else (a swing, a rack) since the take button was shown, and
// that must never be removed in the bag's place.
bool ControllItems::TakeLooseBag() {
  Collider* c = hitCollider_.get();
  SceneObject* bag = c ? &c->object() : nullptr;
  if (!bag || !bag->CompareTag(kMeshok) || bag->removalPending()) return false;
  engine().Destroy(bag);
  hitObject_.reset();
  hitCollider_.reset();
  return true;
}

bool ControllItems::TakeMower() {
  MountMower();
  return true;
}

void ControllItems::MountMower() {
  SceneObject* mower = Kosilka.get();
  SceneObject* mount = ParentKosilka.get();
  if (!mower || !mount) {
    Log::Write("ControllItems: the mower or its mount point is gone; the mower stays put");
    return;
  }
  mower->SetParent(mount, false);
  mower->SetLocalPosition(Vec3(0));
  mower->SetLocalEulerAngles(Vec3(0));
  if (auto* box = BoxColliderKosilka.get()) box->SetEnabled(false);
}

void ControllItems::ButtonOtpustit() {
  if (IsSwing && (InHands == kNone || InHands == kNoznici)) {
    SetShown(PlayerChild, true);
    if (auto* fpc = controller()) fpc->movementEnabled = true;
    if (auto* look = object().GetComponent<MouseLook>()) look->SetView(rideYaw_, ridePitch_);
    SceneObject* swing = KachelEmpry.get();
    if (GetVar* var = swing ? swing->GetComponent<GetVar>() : nullptr) {
      SetShown(var->CameraSwing, false);
      if (auto* anim = swing->GetComponent<AnimationPlayer>()) anim->Play(var->ClipIdle);
    }
    SetShown(ButOtpus, false);
    SetShown(ButVzat, false);
    IsSwing = false;
    Log::Write("受伤没东西或者有Noznici");
  }
  if (InHands == kMeshok) {
    SetShown(Meshok, false);
    if (SceneObject* prefab = MeshokPrefab.get()) {
      const SceneObject* held = Meshok.get();
      const Vec3 pos = BagDropPoint(held ? held->position() : object().position());
      const Quat rot = held ? held->rotation() : object().rotation();
      SceneObject* bag = engine().Instantiate(*prefab, pos, rot);
      bag->SetShown(true);  // the template itself is kept hidden
    } else {
      Log::Write("ControllItems: MeshokPrefab is gone; the dropped bag is lost");
    }
    SetJumpForce(kJumpForce);
    InHands = kNone;
    SetShown(ButOtpus, false);
    Training::Prompt(engine(), 8);
    Log::Write("手上有Meshok");
  }
  if (InHands == kKosilka) {
    if (SceneObject* mower = Kosilka.get()) mower->SetParent(nullptr, true);
    SetJumpForce(kJumpForce);
    if (auto* box = BoxColliderKosilka.get()) box->SetEnabled(true);
    InHands = kNone;
    SetShown(ButOtpus, false);
    Training::Prompt(engine(), 4);
    Log::Write("手上有Kosilka");
  }
}

// A bag put down goes where it was held, in front of the player, but no
// further than the first solid thing between the body and that point: put
// down against a fence or a wall it stays on the player's side.
Vec3 ControllItems::BagDropPoint(const Vec3& held) const {
  constexpr float kBagRadius = 0.28f;  // a little under the bag's half width
  constexpr float kBelowCentre = 0.45f;
  const PhysicsWorld* world = PhysicsWorld::Of(engine());
  const auto* body = object().GetComponent<CharacterBody>();
  if (!world || !body) return held;
  Vec3 from = body->WorldCenter();
  from.y -= kBelowCentre;
  const Vec3 to(held.x, from.y, held.z);
  SweepHit hit;
  if (glm::length(to - from) < 1e-4f ||
      !world->SweepCapsule(from, to, kBagRadius, 2 * kBagRadius, hit, &object()))
    return held;
  const Vec3 stop = from + (to - from) * hit.fraction;
  return Vec3(stop.x, held.y, stop.z);
}

void ControllItems::OnButMus() {
  if (ThisRay != kTruck || InHands != kMeshok) return;
  if (SleepPlayer* sp = sleepPlayer()) sp->Score += 2;
  SetShown(Meshok, false);
  SetShown(ButVzat, false);
  SetShown(ButOtpus, false);
  SetJumpForce(kJumpForce);
  InHands = kNone;
  Training::Prompt(engine(), 8);
}

void ControllItems::OnButRes() {
  AnimationPlayer* anim = AnimtionNoz.get();
  if (!anim) {
    Log::Write("ControllItems: the scissors' AnimationPlayer is gone; no cut");
    return;
  }
  if (auto* sound = anim->object().GetComponent<AudioSource>())
    sound->Play();
  else
    Log::Write("ControllItems: no AudioSource on \"" + anim->object().Path() +
               "\"; the cut is silent");
  anim->SetClip(ClipRes);
  anim->Play();
  GoRes = true;
}

void ControllItems::GoSleep() {
  CallByName(engine().Find("SAVE_LOAD_GAME"), "the object \"SAVE_LOAD_GAME\"", "SaveAndLoadGame",
             "OnSaveGame");
  if (SleepPlayer* sp = sleepPlayer()) sp->GoSleep = true;
  SetShown(ParentSleep, false);
  if (SetVarOrvelSky* clock = setVarOrvelSky.get()) {
    clock->StartSleep();
    clock->SpeedTime = 120;
  } else {
    Log::Write("ControllItems: the game clock is gone; the night does not pass");
  }
}

void ControllItems::OnSetPrefab() {
  Place(SwingCheskObject, cheskerColorSwing.get(), PrefabKachel, "swing");
  Place(Bat1CheskObject, cheskerColorBat1.get(), PrefabBat1, "trampoline 1");
  Place(Bat2CheskObject, cheskerColorBat2.get(), PrefabBat2, "trampoline 2");
  Place(FlowerObject1, cheskerRayColors1.get(), PrefabFlower, "flower 1");
  Place(FlowerObject2, cheskerRayColors2.get(), PrefabFlower2, "flower 2");
  Place(FlowerObject3, cheskerRayColors3.get(), PrefabFlower3, "flower 3");
  Place(FlowerObject4, cheskerRayColors4.get(), PrefabFlower4, "flower 4");
  Place(FlowerObject5, cheskerRayColors5.get(), PrefabFlower5, "flower 5");
  Place(BochkaObject, cheskerColorBoch.get(), PrefabBochka, "water barrel");
}

// A solid object (CheskerColor) stands where its preview is, and the checker
// is free again for the next one. A flower (CheskerRayColors) goes on the bed
// cell its checker last stood on, which takes no second flower, and the
// checker waits for the next cell. A preview without its checker or template
// is a broken scene: it says so and stays up, so the player can still cancel
// and get the money back.
template <class Checker>
void ControllItems::Place(const Handle<SceneObject>& preview, Checker* checker,
                          const Handle<SceneObject>& prefab, const char* what) {
  constexpr bool kFlower = std::is_same_v<Checker, CheskerRayColors>;
  SceneObject* p = preview.get();
  if (!p || !p->shownInHierarchy()) return;
  if (!checker || !prefab) {
    Log::Write(std::string("ControllItems: the ") + what +
               " preview has no checker or template; nothing " + (kFlower ? "planted" : "placed"));
    return;
  }
  if (checker->IsBlocked) return;
  SceneObject* cell = nullptr;
  if constexpr (kFlower) {
    // The cell may have been removed since the checker last saw it.
    cell = checker->TransformSpawn.get();
    if (!cell) {
      checker->SetBlocked(true);
      return;
    }
  }
  SceneObject* placed =
      engine().Instantiate(*prefab.get(), (cell ? cell : p)->position(), p->rotation());
  placed->SetShown(true);  // templates are kept hidden
  p->SetShown(false);
  checker->SetBlocked(kFlower);
  if (!cell) return;
  if (auto* box = cell->GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (!stored::Get(engine().store(), keys::Tut)) {
    Training::Prompt(engine(), 13);
    stored::Set(engine().store(), keys::Tut, true);
  }
}

// --- Bed trigger --------------------------------------------------------------------

void ControllItems::OnTriggerEnter(const TriggerContact& contact) {
  if (!contact.other || !contact.other->CompareTag(kSaveTrig) || sb != 1) return;
  if (AdEmpty* ad = AdEmpty::Instance())
    ad->ADShowChaPing();
  else
    Log::Write("ControllItems: no ad facade (AdEmpty) in this run; no interstitial");
  Log::Write("弹出保存游戏进度界面");
  SetShown(ParentSleep, true);
}

void ControllItems::OnTriggerExit(const TriggerContact& contact) {
  if (!contact.other || !contact.other->CompareTag(kSaveTrig)) return;
  sb = 1;
  SetShown(ParentSleep, false);
}

// --- Helpers --------------------------------------------------------------------------

void ControllItems::CallByName(SceneObject* on, const std::string& onWhat, const std::string& type,
                               const std::string& op) {
  if (!on || !on->GetComponentByType(type)) {
    Log::Write(type + "." + op + " not called: " +
               (on ? onWhat + " has no " + type : onWhat + " is not in the scene"));
    return;
  }
  const std::string err = engine().registry().Call(on, type, op);
  if (!err.empty()) Log::Write(type + "." + op + " failed: " + err);
}

}  // namespace yw
