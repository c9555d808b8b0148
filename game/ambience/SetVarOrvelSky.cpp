/*
 * Advances an hour and minute from game time and derives the clock text, the day and night objects
 * and the sky from them. StartSleep hides the controls and sets a flag; Update watches the hour
 * and undoes this on waking. Within a frame the objects and the waking check come before the clock
 * moves, the text and sky after it, so the objects follow a new hour one frame later.
 */
#include "game/ambience/SetVarOrvelSky.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Shape.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {

constexpr float kMinutesPerHour = 59;  // the minute counter starts a new hour at 59
constexpr float kLastHour = 23;
constexpr float kWakeHour = 9;

// Takes whole hours: 20 still counts as day and 21 as night, 6 as night and 7 as day.
bool IsNightHour(float hour) {
  return hour > 20 || hour < 7;
}

// A whole number printed without decimals ("9", "0", "-3").
std::string WholeText(float v) {
  return std::to_string(static_cast<long long>(v));
}

}  // namespace

void SetVarOrvelSky::Register(TypeRegistry& r) {
  r.Add<SetVarOrvelSky>()
      .Field("TimeLine", &SetVarOrvelSky::TimeLine)
      .Field("Minutes", &SetVarOrvelSky::Minutes)
      .Field("Seconds", &SetVarOrvelSky::Seconds)
      .Field("SpeedTime", &SetVarOrvelSky::SpeedTime)
      .Field("GoSleep", &SetVarOrvelSky::GoSleep)
      .Field("TextTime", &SetVarOrvelSky::TextTime)
      .Field("AnimationCamera", &SetVarOrvelSky::AnimationCamera)
      .Field("CanvasObject", &SetVarOrvelSky::CanvasObject)
      .Field("OtherCanvas", &SetVarOrvelSky::OtherCanvas)
      .Field("CamPlayer", &SetVarOrvelSky::CamPlayer)
      .Field("ProjectX", &SetVarOrvelSky::ProjectX)
      .Field("MusicFone", &SetVarOrvelSky::MusicFone)
      .Op("StartSleep", &SetVarOrvelSky::StartSleep)
      .Validate([](const SetVarOrvelSky& s) -> std::string {
        // The hour must be whole because waking compares it with 9 exactly: 8.5 would step to 9.5
        // and miss it. The negated tests also turn away NaN.
        if (!(s.Minutes >= 0 && s.Minutes <= kLastHour) || s.Minutes != std::floor(s.Minutes))
          return "Minutes: the hour must be a whole number from 0 to 23";
        if (!(s.Seconds >= 0 && s.Seconds < kMinutesPerHour))
          return "Seconds: the minute must be at least 0 and below 59";
        if (!(s.SpeedTime >= 0)) return "SpeedTime: the clock rate cannot be negative";
        return {};
      });
}

// Minute 4.5 gives "04" and 5.5 gives "06"; 58.7 already shows as "59".
std::string SetVarOrvelSky::FormatTime(float hour, float minute) {
  // Halves go to the even neighbour (the default rounding mode). The minute
  // has two digits, as clocks show it: 8:01, not 8:1.
  const std::string m = WholeText(std::nearbyint(minute));
  return WholeText(hour) + ":" + (m.size() < 2 ? "0" + m : m);
}

float SetVarOrvelSky::NightFactor(float hours) {
  auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  if (hours >= 7 && hours < 20) return 0;
  if (hours >= 20 && hours < 21) return smooth(hours - 20);   // dusk
  if (hours >= 6 && hours < 7) return 1 - smooth(hours - 6);  // dawn
  return 1;
}

// From 21:00 the sleep covers 12 hours of 59 minutes, 708 in all, or about six seconds at a rate
// of 120.
void SetVarOrvelSky::StartSleep() {
  GoSleep = true;
  // A sleep begun in the 9 o'clock hour runs to 9 o'clock of the next day.
  if (Minutes == kWakeHour) Minutes = kWakeHour + 1;
  SetShown(AnimationCamera, true);
  ShowCanvas(false);
  if (auto* cam = CamPlayer.get()) cam->SetEnabled(false);
}

void SetVarOrvelSky::ShowCanvas(bool shown) {
  SetShown(CanvasObject, shown);
  if (shown) {
    for (const auto& h : hiddenForSleep_) SetShown(h, true);
    hiddenForSleep_.clear();
    return;
  }
  // Only roots that are shown now are hidden and remembered, so waking brings back just those.
  for (const auto& h : OtherCanvas) {
    SceneObject* o = h.get();
    if (!o || !o->shownSelf()) continue;
    o->SetShown(false);
    hiddenForSleep_.push_back(h);
  }
}

void SetVarOrvelSky::Start() {
  ApplyDayNight();
  ApplySky();
  if (auto* t = TextTime.get()) t->text = FormatTime(Minutes, Seconds);
  TimeLine = Minutes + Seconds / 100;
}

void SetVarOrvelSky::OnRemoved() {
  engine().renderSettings().night = 0;
}

void SetVarOrvelSky::ApplyDayNight() {
  const bool night = IsNightHour(Minutes);
  SetShown(MusicFone, !night);
  SetShown(ProjectX, night);
}

// Dividing by 59 lets the fraction run through the whole hour: hour 20, minute 29.5 gives 20.5.
void SetVarOrvelSky::ApplySky() const {
  engine().renderSettings().night = NightFactor(Minutes + Seconds / kMinutesPerHour);
}

void SetVarOrvelSky::Update() {
  ApplyDayNight();

  // The hour rises by at most one a frame, so 9 is not skipped. This runs before the clock
  // advances, so the rate is back at 1 while the minute is still 0.
  if (GoSleep && Minutes == kWakeHour) {
    Log::Write("结束过场动画");
    GoSleep = false;
    SetShown(AnimationCamera, false);
    ShowCanvas(true);
    if (auto* cam = CamPlayer.get()) cam->SetEnabled(true);
    SpeedTime = 1;
  }

  Seconds += time().deltaTime * SpeedTime;
  if (Seconds >= kMinutesPerHour) {
    // One hour at most per frame; the rest of the minutes is dropped.
    Minutes = Minutes + 1 > kLastHour ? 0 : Minutes + 1;
    Seconds = 0;
  }

  if (auto* t = TextTime.get()) t->text = FormatTime(Minutes, Seconds);
  TimeLine = Minutes + Seconds / 100;
  ApplySky();
}

}  // namespace yw
