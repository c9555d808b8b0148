#pragma once
// The game clock and the night's sleep. One instance, on the scene object
// named "OrvelController".
//
// The hour is `Minutes` (0..23), the minute within it `Seconds` (0..59, with
// fractions): an hour has 59 clock minutes, and at `SpeedTime` 1 one clock
// minute lasts one second of game time. Going to bed calls StartSleep and
// then sets `SpeedTime` to 120; the clock ends the sleep itself at 9 o'clock
// and puts the rate back to 1.
//
// By day (7:00 to 20:59) the music object is shown and the night object
// hidden; at night the reverse. The clock also drives the sky's night factor
// (engine.renderSettings().night), which fades over the hour before each switch.
#include <string>
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Text;
class Camera;

class SetVarOrvelSky : public Component {
 public:
  static constexpr const char* kTypeName = "SetVarOrvelSky";
  static void Register(TypeRegistry& r);

  float TimeLine = 0;                   // hour + minute / 100 (9:30 reads 9.3)
  float Minutes = 8;                    // hour of the day, 0..23
  float Seconds = 0;                    // minute within the hour, 0..59
  float SpeedTime = 1;                  // clock minutes per second of game time
  bool GoSleep = false;                 // a sleep is under way
  Handle<Text> TextTime;                // the on-screen clock
  Handle<SceneObject> AnimationCamera;  // cut-scene camera shown while sleeping
  Handle<SceneObject> CanvasObject;     // on-screen controls, hidden while sleeping
  Handle<Camera> CamPlayer;             // the player's camera, off while sleeping
  Handle<SceneObject> ProjectX;         // shown at night
  Handle<SceneObject> MusicFone;        // background music, shown by day
  // Further on-screen roots hidden with CanvasObject while sleeping (tool
  // buttons, the tutorial panel, the pause button, the ad cards); each keeps
  // its children's visibility, so what was open before the night is open
  // again after it. One already hidden when the sleep begins (an ad card
  // whose reward is unlocked) stays hidden on waking.
  std::vector<Handle<SceneObject>> OtherCanvas;

  // Starts the night's sleep (the caller then sets SpeedTime to 120).
  void StartSleep();

  // The clock text for an hour and minute: "9:05", "13:42", "0:00".
  static std::string FormatTime(float hour, float minute);
  // Sky darkness 0 (day) .. 1 (night) for a time of day in hours (with fractions).
  static float NightFactor(float hours);

  void Start() override;
  void Update() override;
  // The sky's night factor is renderer-wide: a scene without the clock
  // (a menu) is drawn by day.
  void OnRemoved() override;

 private:
  void ApplyDayNight();
  void ShowCanvas(bool shown);
  std::vector<Handle<SceneObject>> hiddenForSleep_;  // what ShowCanvas(false) hid
  void ApplySky() const;
};

}  // namespace yw
