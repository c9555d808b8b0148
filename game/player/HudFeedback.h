#pragma once
// What the HUD tells the player about what just happened and what can be done
// next. It only reads the game's state and changes texts and pictures:
// - a short rising "+N" beside the crosshair for score, under the money for
//   money, and a banner when a level is reached;
// - the bag's fill ("Bag 3/5") while raking, and a line when a bag is full;
// - the take button's label: TAKE, PUT BACK or RIDE, for what F does now;
// - the can's button: WATER or STOP; its gauge says where to refill when empty;
// - the place button: why a red preview cannot be placed; the dig button:
//   that no plot is under the shovel;
// - while the garbage truck comes and waits, a line with its seconds left and,
//   with a bag in hand, where to stand;
// - a crosshair that shows on grass and sky and marks what can be used:
//   lighter when a usable thing is in view but out of reach, green when F or
//   a button acts on it now.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Text;
class Image;
class Button;
class SleepPlayer;
class ControllItems;
class Grabli;
class Musorovoz;

class HudFeedback : public Component {
 public:
  static constexpr const char* kTypeName = "HudFeedback";
  static void Register(TypeRegistry& r);

  // --- What it watches ----------------------------------------------------------
  Handle<SleepPlayer> sleepPlayer;
  Handle<ControllItems> controllItems;
  Handle<Grabli> grabli;        // the rake's collector: its count fills the bag
  Handle<Musorovoz> musorovoz;  // the garbage truck

  // --- Gains --------------------------------------------------------------------
  Handle<Text> ScoreGain;    // "+N" beside the crosshair
  Handle<Text> MoneyGain;    // "+N" under the money
  Handle<Text> LevelBanner;  // "Level N!"
  float GainSeconds = 1.3f;  // how long a gain shows (a new one restarts it)
  float GainRise = 34;       // reference pixels a gain rises meanwhile

  // --- Raking, the truck, the take button -------------------------------------------
  Handle<SceneObject> BagFill;  // shown while the rake is held
  Handle<Text> BagFillText;
  float BagFullSeconds = 3;         // how long "Bag full" stays up
  Handle<SceneObject> TruckNotice;  // shown while the truck comes and waits
  Handle<Text> TruckText;
  Handle<Button> TakeButton;  // the take button; its label follows what F does
  // The can's water button and its gauge's caption: STOP while pouring, and
  // where to refill once the can is empty.
  Handle<Button> WaterButton;
  Handle<Text> WaterCaption;
  // The place button: while every shown preview is red it says why R does
  // nothing, a flower needing a dug bed or a solid object no room.
  Handle<Button> PlaceButton;
  // The shovel's dig button: grey, NO PLOT, while the blade is over no bed plot.
  Handle<Button> DigButton;

  // --- Crosshair -------------------------------------------------------------------
  Handle<Image> Crosshair;      // the dot
  Handle<Image> CrosshairRing;  // the ring behind it, which marks usable things
  float LookAhead = 12;         // usable things this far away light the ring
  // Panels drawn over the middle of the screen (the bed's, the shop, the
  // chest, the pause panel): while one is shown the crosshair is hidden, so
  // that it does not sit on their texts and buttons.
  std::vector<Handle<SceneObject>> CoveredBy;

  // What the crosshair says about the thing in view.
  enum class Aim { Nothing, OutOfReach, Ready };
  // Whether the player could use a thing with this tag, holding `hand`: take
  // it with empty hands, put it back, board the swing, cut the bush with the
  // scissors, throw the bag into the truck. A tired player can only put the
  // rake or the scissors back.
  static bool Usable(const std::string& tag, const std::string& hand, bool tired, bool riding);
  static const char* TakeLabel(const std::string& target, const std::string& hand);

  Aim aim() const { return aim_; }

  void Start() override;
  void Update() override;

 private:
  // A "+N" (or banner) that rises and fades over GainSeconds.
  struct Gain {
    int last = 0;     // the watched value last frame
    int amount = 0;   // what the shown text adds up
    float t = -1;     // seconds shown so far; < 0 while hidden
    Vec2 base{0};     // the text's offset in the scene
    float alpha = 1;  // the text's alpha in the scene
    bool primed = false;
  };
  void Prime(Gain& g, const Handle<Text>& text, int value);
  // Starts or adds to the gain when the value rose; returns the amount shown.
  bool Rose(Gain& g, int value);
  void Animate(Gain& g, const Handle<Text>& text, float dt, const std::string& label);
  void UpdateBag(float dt);
  void UpdateTruck();
  void UpdateTakeLabel();
  void UpdateCan();
  void UpdatePlaceLabel();
  void UpdateDigLabel();
  // A button greyed while what it does would do nothing, and its own colour.
  struct Greyed {
    Color own{};
    bool on = false;
  };
  static void Grey(Button& b, bool grey, Greyed& state);
  Greyed placeGrey_, digGrey_;
  void UpdateCrosshair();

  Gain score_, money_, level_;
  int lastCount_ = 0;
  float bagFull_ = 0;  // seconds "Bag full" has left
  Aim aim_ = Aim::Nothing;
};

}  // namespace yw
