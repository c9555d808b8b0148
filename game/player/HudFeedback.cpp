/*
 * Turns game state into HUD texts, button labels and a crosshair by polling other components every
 * frame. Start records the current score, money and level as baselines. Update compares against
 * them, so that a rise starts a floating text, then runs one helper for each remaining piece of
 * the HUD. The held-item controller feeds most of these: its hand, last accepted target, previews
 * and buttons decide the labels and the crosshair.
 */
#include "game/player/HudFeedback.h"

#include <algorithm>
#include <cmath>

#include "game/cleaning/Grabli.h"
#include "game/cleaning/Musorovoz.h"
#include "game/garden/LeikaParent.h"
#include "game/garden/Shovel.h"
#include "game/player/CheskerColor.h"
#include "game/player/ControllItems.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {

constexpr float kTiredAt = 70;      // the held-item controller's threshold
constexpr float kFadeFrom = 0.55f;  // share of a gain's time before it fades

const std::string kNone = "None", kNoznici = "Noznici", kGrabli = "Grabli", kMeshok = "Meshok";

// The crosshair's looks: ring and dot diameters (reference pixels) and colours.
struct CrosshairLook {
  float ring, dot;
  Color ringColor, dotColor;
};
constexpr CrosshairLook kPlain{12, 6, {0, 0, 0, 0.55f}, {1, 1, 1, 0.95f}};
constexpr CrosshairLook kOutOfReach{20, 6, {1, 1, 1, 0.42f}, {1, 1, 1, 1}};
constexpr CrosshairLook kReady{28, 9, {0.3f, 0.86f, 0.42f, 0.92f}, {1, 1, 1, 1}};

// A corner radius of half the side makes the square image a disc: diameter 28 gets radius 14.
void Round(Image& img, float diameter, const Color& c) {
  img.size = Vec2(diameter, diameter);
  img.cornerRadius = diameter * 0.5f;
  img.color = c;
}

}  // namespace

void HudFeedback::Register(TypeRegistry& r) {
  r.Add<HudFeedback>()
      .Field("sleepPlayer", &HudFeedback::sleepPlayer, Required)
      .Field("controllItems", &HudFeedback::controllItems, Required)
      .Field("grabli", &HudFeedback::grabli)
      .Field("musorovoz", &HudFeedback::musorovoz)
      .Field("ScoreGain", &HudFeedback::ScoreGain)
      .Field("MoneyGain", &HudFeedback::MoneyGain)
      .Field("LevelBanner", &HudFeedback::LevelBanner)
      .Field("GainSeconds", &HudFeedback::GainSeconds)
      .Field("GainRise", &HudFeedback::GainRise)
      .Field("BagFill", &HudFeedback::BagFill)
      .Field("BagFillText", &HudFeedback::BagFillText)
      .Field("BagFullSeconds", &HudFeedback::BagFullSeconds)
      .Field("TruckNotice", &HudFeedback::TruckNotice)
      .Field("TruckText", &HudFeedback::TruckText)
      .Field("TakeButton", &HudFeedback::TakeButton)
      .Field("WaterButton", &HudFeedback::WaterButton)
      .Field("WaterCaption", &HudFeedback::WaterCaption)
      .Field("PlaceButton", &HudFeedback::PlaceButton)
      .Field("DigButton", &HudFeedback::DigButton)
      .Field("Crosshair", &HudFeedback::Crosshair)
      .Field("CrosshairRing", &HudFeedback::CrosshairRing)
      .Field("LookAhead", &HudFeedback::LookAhead)
      .Field("CoveredBy", &HudFeedback::CoveredBy)
      .Validate([](const HudFeedback& f) -> std::string {
        // With 0, Animate would hide every gain before drawing it once. The negated comparison
        // also rejects NaN, which a plain "<= 0" would let through.
        if (!(f.GainSeconds > 0)) return "GainSeconds: a gain must show for some time";
        if (!(f.BagFullSeconds >= 0)) return "BagFullSeconds: cannot be negative";
        if (!(f.LookAhead >= 0)) return "LookAhead: cannot be negative";
        return {};
      });
}

// Swing, bush and truck have rules of their own and must be handled before HandForTag, which knows
// only things that can be held. For example, "Table" maps to "Noznici": a tired player holding the
// scissors gets true, a tired player with empty hands gets false.
bool HudFeedback::Usable(const std::string& tag, const std::string& hand, bool tired, bool riding) {
  if (riding) return false;
  if (tag == "Swing") return !tired && (hand == kNone || hand == kNoznici);
  if (tag == "grass") return !tired && hand == kNoznici;
  if (tag == "Musorovoz") return hand == kMeshok;
  const std::string own = ControllItems::HandForTag(tag);
  if (own.empty()) return false;
  if (hand == own) return !tired || own == kGrabli || own == kNoznici;  // put back
  return hand == kNone && !tired;                                       // take
}

const char* HudFeedback::TakeLabel(const std::string& target, const std::string& hand) {
  if (target == "Swing") return "RIDE (F)";
  const std::string own = ControllItems::HandForTag(target);
  // An unknown or empty target also ends up as TAKE, since its hand state is empty and the first
  // test fails.
  return !own.empty() && own == hand ? "PUT BACK (F)" : "TAKE (F)";
}

// Makes the current value the baseline, so that what the player already has is not announced as a
// gain. The text's scene offset and alpha are kept because Animate overwrites both.
void HudFeedback::Prime(Gain& g, const Handle<Text>& text, int value) {
  g.last = value;
  g.primed = true;
  if (Text* t = text.get()) {
    g.base = t->offset;
    g.alpha = t->color.a;
    t->object().SetShown(false);
  }
}

bool HudFeedback::Rose(Gain& g, int value) {
  const bool rose = value > g.last;
  if (rose) {
    // A rise during a running gain adds to it: from 10 to 15 shows 5, and a step to 18 before it
    // ends shows 8 and restarts the clock. Once Animate has set t to -1, the next rise counts from
    // nothing.
    g.amount = g.t >= 0 ? g.amount + (value - g.last) : value - g.last;
    g.t = 0;
  }
  // Follows falls as well, so money going from 100 to 60 and then to 70 shows "+10".
  g.last = value;
  return rose;
}

void HudFeedback::Animate(Gain& g, const Handle<Text>& handle, float dt, const std::string& label) {
  Text* t = handle.get();
  if (!t || g.t < 0) return;
  if (g.t >= GainSeconds) {
    g.t = -1;
    t->object().SetShown(false);
    return;
  }
  const float k = g.t / GainSeconds;
  // Halfway through, the rise is already 1 - 0.25 = 0.75 of GainRise, 25.5 of the default 34
  // pixels.
  const float rise = 1 - (1 - k) * (1 - k);  // quick at first, then settling
  t->object().SetShown(true);
  t->text = label;
  // Computed from the stored base, not from the current offset, so repeated gains do not drift up
  // the screen.
  t->offset = g.base - Vec2(0, GainRise * rise);
  // Full alpha until k reaches 0.55, then linear down to 0: at k = 0.775 half of the scene's alpha
  // is left.
  t->color.a = g.alpha * (k < kFadeFrom ? 1 : 1 - (k - kFadeFrom) / (1 - kFadeFrom));
  g.t += dt;
}

void HudFeedback::Start() {
  const SleepPlayer* sp = sleepPlayer.get();
  Prime(score_, ScoreGain, sp ? sp->Score : 0);
  Prime(money_, MoneyGain, sp ? sp->Money : 0);
  Prime(level_, LevelBanner, sp ? sp->Level : 0);
  if (const Grabli* g = grabli.get()) lastCount_ = g->count;
  SetShown(BagFill, false);
  SetShown(TruckNotice, false);
}

void HudFeedback::Update() {
  const float dt = time().deltaTime;
  if (const SleepPlayer* sp = sleepPlayer.get()) {
    // All rises are taken in before anything is animated, so the labels below carry the new
    // amounts and a gain appears in the frame it happens.
    Rose(score_, sp->Score);
    Rose(money_, sp->Money);
    Rose(level_, sp->Level);
    Animate(score_, ScoreGain, dt, "+" + std::to_string(score_.amount));
    Animate(money_, MoneyGain, dt, "+" + std::to_string(money_.amount));
    // The stored level counts from 0, the banner from 1: Level 2 reads "Level 3!". The gain's
    // amount is not used here.
    Animate(level_, LevelBanner, dt, "Level " + std::to_string(sp->Level + 1) + "!");
  }
  UpdateBag(dt);
  UpdateTruck();
  UpdateTakeLabel();
  UpdateCan();
  UpdatePlaceLabel();
  UpdateDigLabel();
  UpdateCrosshair();
}

void HudFeedback::UpdateBag(float dt) {
  const ControllItems* items = controllItems.get();
  const Grabli* rake = grabli.get();
  if (!items || !rake) return;
  // The count starts again at 0 when the fifth piece fills a bag.
  if (rake->count < lastCount_) bagFull_ = BagFullSeconds;
  lastCount_ = rake->count;
  // Runs down before the hand is checked, so a message cut short by putting the rake away expires
  // unseen instead of resuming later.
  bagFull_ = std::max(0.0f, bagFull_ - dt);
  const bool raking = items->InHands == kGrabli;
  SetShown(BagFill, raking);
  if (!raking) return;
  if (Text* t = BagFillText.get())
    t->text = bagFull_ > 0 ? "Bag full! It waits by the tools"
                           : "Bag " + std::to_string(rake->count) + "/" +
                                 std::to_string(Grabli::kItemsPerBag);
}

void HudFeedback::UpdateTruck() {
  const Musorovoz* truck = musorovoz.get();
  const ControllItems* items = controllItems.get();
  const bool coming = truck && truck->ModeCar == Musorovoz::Arriving;
  const bool waiting = truck && truck->ModeCar == Musorovoz::Waiting;
  SetShown(TruckNotice, coming || waiting);
  Text* t = TruckText.get();
  if (!t || !(coming || waiting)) return;
  const bool bag = items && items->InHands == kMeshok;
  if (coming) {
    t->text = bag ? "The garbage truck is coming: take the bag out to the gate"
                  : "The garbage truck is coming to the gate";
    return;
  }
  // Rounded up, so 7.2 seconds left read as 8 and 0 appears only when the time is used up. The max
  // keeps an overrun from showing a negative number.
  const int left =
      std::max(0, static_cast<int>(std::ceil(Musorovoz::kWaitSeconds - truck->waited())));
  t->text = "Garbage truck at the gate: " + std::to_string(left) + " s";
  if (bag) t->text += "\nStand just outside the gate, aim at its open back and press F";
}

void HudFeedback::UpdateTakeLabel() {
  const ControllItems* items = controllItems.get();
  Button* b = TakeButton.get();
  // Uses the controller's last accepted target and not a ray of its own, so the label names the
  // thing F will act on.
  if (items && b) b->label = TakeLabel(items->ThisRay, items->InHands);
}

void HudFeedback::UpdateCan() {
  const ControllItems* items = controllItems.get();
  const SceneObject* hand = items ? items->Leika.get() : nullptr;
  const LeikaParent* can = hand ? hand->GetComponent<LeikaParent>() : nullptr;
  if (!can) return;
  if (Button* b = WaterButton.get()) b->label = can->Mode != 0 ? "STOP (F)" : "WATER (F)";
  if (Text* t = WaterCaption.get()) t->text = can->Water > 0 ? "Water" : "Empty: fill at a barrel";
}

void HudFeedback::UpdatePlaceLabel() {
  const ControllItems* c = controllItems.get();
  Button* b = PlaceButton.get();
  if (!c || !b) return;
  // Previews are judged together because one press places every unblocked one. A single free
  // preview keeps the button on PLACE, and a preview without a checker counts as free.
  bool shown = false, free = false, flowerRed = false;
  const auto solid = [&](const Handle<SceneObject>& preview, const CheskerColor* k) {
    if (!IsShown(preview)) return;
    shown = true;
    if (!k || !k->IsBlocked) free = true;
  };
  const auto flower = [&](const Handle<SceneObject>& preview, const CheskerRayColors* k) {
    if (!IsShown(preview)) return;
    shown = true;
    if (!k || !k->IsBlocked)
      free = true;
    else
      flowerRed = true;
  };
  solid(c->SwingCheskObject, c->cheskerColorSwing.get());
  solid(c->Bat1CheskObject, c->cheskerColorBat1.get());
  solid(c->Bat2CheskObject, c->cheskerColorBat2.get());
  solid(c->BochkaObject, c->cheskerColorBoch.get());
  flower(c->FlowerObject1, c->cheskerRayColors1.get());
  flower(c->FlowerObject2, c->cheskerRayColors2.get());
  flower(c->FlowerObject3, c->cheskerRayColors3.get());
  flower(c->FlowerObject4, c->cheskerRayColors4.get());
  flower(c->FlowerObject5, c->cheskerRayColors5.get());
  const bool refused = shown && !free;
  // With several red previews a flower's reason wins: a red swing beside a red flower reads NEEDS
  // A BED, a red swing alone NO ROOM.
  b->label = !refused ? "PLACE (R)" : flowerRed ? "NEEDS A BED" : "NO ROOM";
  Grey(*b, refused, placeGrey_);
}

void HudFeedback::UpdateDigLabel() {
  const ControllItems* c = controllItems.get();
  Button* b = DigButton.get();
  const SceneObject* hand = c ? c->Lopata.get() : nullptr;
  const Shovel* shovel = hand ? hand->GetComponent<Shovel>() : nullptr;
  if (!b || !shovel) return;
  const bool noPlot = !shovel->lastGird;
  b->label = noPlot ? "NO PLOT" : "DIG (F)";
  Grey(*b, noPlot, digGrey_);
}

// Grey so that it no longer looks like something to press; its own colour back after.
void HudFeedback::Grey(Button& b, bool grey, Greyed& state) {
  // Acts only on a change. Without this, a second grey frame would store the grey as the button's
  // own colour and the real one would be lost.
  if (grey == state.on) return;
  if (grey) state.own = b.color;
  b.color = grey ? Color{0.36f, 0.4f, 0.38f, state.own.a} : state.own;
  state.on = grey;
}

void HudFeedback::UpdateCrosshair() {
  const ControllItems* items = controllItems.get();
  Image* dot = Crosshair.get();
  Image* ring = CrosshairRing.get();
  if (!items || (!dot && !ring)) return;
  bool covered = false;
  for (const auto& panel : CoveredBy)
    if (const SceneObject* p = panel.get(); p && p->shownInHierarchy()) covered = true;
  SceneObject& mark = ring ? ring->object() : dot->object();
  if (mark.shownSelf() == covered) mark.SetShown(!covered);
  aim_ = Aim::Nothing;
  // These buttons are the controller's own verdict on what can be done now, so they outrank the
  // longer ray, which is cast only when none is shown.
  if (IsShown(items->ButVzat) || IsShown(items->ButtonRes) || IsShown(items->ButMus)) {
    aim_ = Aim::Ready;
  } else if (const SceneObject* from = items->RaycastTransform.get(); from && LookAhead > 0) {
    RaycastHit hit;
    const SleepPlayer* sp = sleepPlayer.get();
    // The threshold itself counts as tired. Without a SleepPlayer the player is taken as rested.
    const bool tired = sp && sp->Sleep >= kTiredAt;
    // Uses the controller's layer mask, so both rays pass through the same things. A hit that
    // cannot be used leaves the aim at Nothing, and a LookAhead of 0 switches this state off.
    if (Raycast(engine(), from->position(), from->forward(), LookAhead, hit, items->RayMask(),
                true) &&
        hit.object && Usable(hit.object->tag(), items->InHands, tired, items->IsSwing))
      aim_ = Aim::OutOfReach;
  }
  const CrosshairLook& look = aim_ == Aim::Ready        ? kReady
                              : aim_ == Aim::OutOfReach ? kOutOfReach
                                                        : kPlain;
  if (ring) Round(*ring, look.ring, look.ringColor);
  if (dot) Round(*dot, look.dot, look.dotColor);
}

}  // namespace yw
