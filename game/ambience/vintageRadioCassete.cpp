/*
 * Drives the radio's moving parts from the sound being played. Start sizes the sample buffers,
 * sets the timers and records the left cone's scale. Update turns each block of samples into one
 * desired angle per channel, and these stored angles feed both the cone pulse and MoveNeedle, so
 * between blocks the parts work from the last level. The lamps follow the needle's actual angle,
 * not the desired one. A stopped source takes a short path that lowers the needles and refreshes
 * the lamps.
 */
#include "game/ambience/vintageRadioCassete.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameTime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Shape.h"

namespace yw {

namespace {
// The normalised linear blend of Unity-style rotations, along the shorter way.
Quat Blend(const Quat& from, Quat to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative are the same rotation; a negative dot product means the other
  // sign is nearer, and without the flip the blend would go the long way round.
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(Quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                             from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

bool LampShown(SceneObject* lamp) {
  if (!lamp) return false;
  auto* s = lamp->GetComponent<Shape>();
  return s && s->enabled();
}
}  // namespace

void vintageRadioCassete::Register(TypeRegistry& r) {
  using V = vintageRadioCassete;
  r.Add<V>()
      .Field("audioSource", &V::audioSource)
      .Field("materialLedOff", &V::materialLedOff)
      .Field("materialLedOn", &V::materialLedOn)
      .Field("needleLeft", &V::needleLeft)
      .Field("peakLedLeft", &V::peakLedLeft)
      .Field("speakerLeft", &V::speakerLeft)
      .Field("wheelLeft", &V::wheelLeft)
      .Field("needleRight", &V::needleRight)
      .Field("peakLedRight", &V::peakLedRight)
      .Field("speakerRight", &V::speakerRight)
      .Field("wheelRight", &V::wheelRight)
      .Field("speakerMovement", &V::speakerMovement)
      .Field("speakerSpeed", &V::speakerSpeed)
      .Field("wheelSpeed", &V::wheelSpeed)
      .Field("showPeakLed", &V::showPeakLed)
      .Field("peakAngleLed", &V::peakAngleLed)
      .Field("upSpeed", &V::upSpeed)
      .Field("downSpeed", &V::downSpeed)
      .Property<float>(
          "desiredAngleLeft", [](const V& v) { return v.desiredAngleLeft; },
          [](V& v, const float& a) { v.desiredAngleLeft = a; })
      .Property<float>(
          "desiredAngleRight", [](const V& v) { return v.desiredAngleRight; },
          [](V& v, const float& a) { v.desiredAngleRight = a; })
      .Validate([](const V& v) -> std::string {
        for (float f : {v.speakerMovement, v.speakerSpeed, v.wheelSpeed})
          if (f < 0 || f > 1) return "speakerMovement, speakerSpeed, wheelSpeed: must be 0..1";
        return {};
      });
}

// Takes the root of half the mean square, converts it to decibels against refValue and maps
// minDb..maxDb onto the sweep. Samples all at 0.2 give sqrt(0.02) = 0.141, about 3 dB, so 110 * 13
// / 28 - 55 is about -4 degrees. Silence and an empty block start at minus infinity, which the
// clamp raises to minDb.
float vintageRadioCassete::LevelAngle(const std::vector<float>& samples) const {
  double s = 0;
  for (float x : samples) s += static_cast<double>(x) * x * 0.5;
  const double rms = samples.empty() ? 0 : std::sqrt(s / static_cast<double>(samples.size()));
  double db = rms > 0 ? 20 * std::log10(rms / refValue) : -INFINITY;
  db = std::clamp(db, static_cast<double>(minDb), static_cast<double>(maxDb));
  return static_cast<float>(totalAngle * (db - minDb) / (maxDb - minDb) - 55);
}

void vintageRadioCassete::Start() {
  frames0.assign(static_cast<size_t>(numSamples), 0.0f);
  frames1.assign(static_cast<size_t>(numSamples), 0.0f);
  const double now = time().time;
  timeSample = ledTimeLeft = ledTimeRight = speakerTime = now;
  // Each beat scales the cones from this rest size, so the swelling does not build up; the right
  // cone uses the left one's size too.
  if (auto* s = speakerLeft.get()) {
    xScaleSpeaker = s->localScale().x;
    yScaleSpeaker = s->localScale().y;
  }
}

void vintageRadioCassete::Update() {
  const double now = time().time;
  AudioSource* source = audioSource.get();
  if (source && !source->isPlaying()) {
    desiredAngleLeft = desiredAngleRight = -55;
    MoveNeedle(needleLeft.get(), peakLedLeft.get(), desiredAngleLeft, ledTimeLeft);
    MoveNeedle(needleRight.get(), peakLedRight.get(), desiredAngleRight, ledTimeRight);
    return;
  }
  const bool lampsOn = LampShown(peakLedLeft.get());
  if (showPeakLed && !lampsOn) SetLamps(true);
  if (!showPeakLed && lampsOn) SetLamps(false);

  if (now - timeSample > sampleMilliseconds) {
    if (source) {
      source->GetOutputData(frames0.data(), numSamples, 0);
      source->GetOutputData(frames1.data(), numSamples, 1);
    }
    for (float& x : frames0) x *= 2;
    for (float& x : frames1) x *= 2;
    desiredAngleLeft = LevelAngle(frames0);
    desiredAngleRight = LevelAngle(frames1);
    timeSample = now;
  }

  const double beat =
      speakerTrembleTimeMin + (speakerTrembleTimeMax - speakerTrembleTimeMin) * speakerSpeed;
  if (now - speakerTime > beat) {
    const float desired[2] = {desiredAngleLeft, desiredAngleRight};
    SceneObject* cones[2] = {speakerLeft.get(), speakerRight.get()};
    for (int i = 0; i < 2; ++i) {
      if (!cones[i]) continue;
      // Beats alternate between rest size (factor 1) and swollen. With the default speakerMovement
      // and a desired angle of 0, the swollen factor is 0.1 * 0.75 * 55 / 110 + 1 = 1.0375.
      const float f =
          moveUp ? 1 : speakerTrembleLimit * speakerMovement * ((desired[i] + 55) / totalAngle) + 1;
      cones[i]->SetLocalScale(Vec3(f * xScaleSpeaker, f * yScaleSpeaker, 0.0075f));
    }
    moveUp = !moveUp;
    speakerTime = now;
  }

  MoveNeedle(needleLeft.get(), peakLedLeft.get(), desiredAngleLeft, ledTimeLeft);
  MoveNeedle(needleRight.get(), peakLedRight.get(), desiredAngleRight, ledTimeRight);
  TurnWheels();
}

void vintageRadioCassete::MoveNeedle(SceneObject* needle, SceneObject* lamp, float desired,
                                     double& ledTime) {
  if (!needle) return;
  const double now = time().time;
  const Vec3 e = needle->eulerAngles();
  if (showPeakLed && now - ledTime > ledOnSeconds) {
    // Adding 56 puts the resting angle at 1, whether it is reported as -55 or as 305, so a needle
    // at rest stays well under the limit.
    const float a = std::fmod(e.z + 56, 360.0f);
    SetLook(lamp, a > peakAngleLed ? materialLedOn : materialLedOff);
    ledTime = now;
  }
  const Quat target = QuatFromEuler(Vec3(e.x, e.y, desired));
  const float speed = e.z < desired ? upSpeed : downSpeed;
  // Closes a share of the remaining gap: speed 15 in a 0.02 s frame gives 0.3. Blend caps the
  // share at 1, so a long frame lands on the target without overshooting.
  needle->SetRotation(Blend(needle->rotation(), target, speed * time().deltaTime));
}

void vintageRadioCassete::TurnWheels() {
  SceneObject* left = wheelLeft.get();
  if (!left) return;
  const float rate = minWheelSpeed + (maxWheelSpeed - minWheelSpeed) * wheelSpeed;
  const Vec3 e = left->eulerAngles();
  // The target is set 20 degrees ahead afresh on each call, so the wheel never arrives. The
  // default rate is 1 + 4 * 0.75 = 4; a 0.02 s frame covers 8 % of the way, about 1.6 degrees.
  const Quat target = QuatFromEuler(Vec3(e.x, e.y, e.z + 20));
  const Quat turned = Blend(left->rotation(), target, rate * time().deltaTime);
  left->SetRotation(turned);
  if (auto* right = wheelRight.get()) right->SetRotation(turned);
}

void vintageRadioCassete::SetLamps(bool on) {
  for (SceneObject* lamp : {peakLedLeft.get(), peakLedRight.get()})
    if (lamp)
      if (auto* s = lamp->GetComponent<Shape>()) s->SetEnabled(on);
}

void vintageRadioCassete::SetLook(SceneObject* lamp, const Color& c) {
  if (!lamp) return;
  if (auto* m = lamp->GetComponent<Material>()) {
    m->SetColor(c);
    return;
  }
  for (const auto& comp : lamp->components())
    if (auto* s = dynamic_cast<Shape*>(comp.get())) s->color = c;
}

}  // namespace yw
