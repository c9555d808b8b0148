/*
 * Runs a three-state cycle on ModeCar. Update leaves Away when the clock condition holds, leaves
 * Arriving when the animation stops, and leaves Waiting when tm reaches the limit. Each change of
 * state plays its own sound, and the collider follows the state. ModeCar and tm are both
 * registered, so Start sets the collider from whatever state the component begins in.
 */
#include "game/cleaning/Musorovoz.h"

#include <cmath>

#include "game/ambience/SetVarOrvelSky.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"

namespace yw {

void Musorovoz::Register(TypeRegistry& r) {
  r.Add<Musorovoz>()
      .Field("ModeCar", &Musorovoz::ModeCar)
      .Property<float>(
          "tm", [](const Musorovoz& m) { return m.tm; },
          [](Musorovoz& m, const float& v) { m.tm = v; })
      .Field("ColliderTrigger", &Musorovoz::ColliderTrigger, Required)
      .Field("AnimationCar", &Musorovoz::AnimationCar, Required)
      .Field("ClipStart", &Musorovoz::ClipStart)
      .Field("ClipEnd", &Musorovoz::ClipEnd)
      .Field("audioSource", &Musorovoz::audioSource)
      .Field("ClipStartSound", &Musorovoz::ClipStartSound, Sound)
      .Field("ClipFap", &Musorovoz::ClipFap, Sound)
      .Field("clipEndSound", &Musorovoz::clipEndSound, Sound)
      .Field("setVarOrvelSky", &Musorovoz::setVarOrvelSky, Required)
      .Validate([](const Musorovoz& m) -> std::string {
        // Update treats any value other than 0 and 1 as waiting, so an out-of-range mode would run
        // the departure countdown.
        if (m.ModeCar < Away || m.ModeCar > Waiting) return "ModeCar: must be 0, 1 or 2";
        const AnimationPlayer* a = m.AnimationCar.get();
        if (a && !a->FindClip(m.ClipStart))
          return "ClipStart: no clip named \"" + m.ClipStart + "\" on AnimationCar";
        if (a && !a->FindClip(m.ClipEnd))
          return "ClipEnd: no clip named \"" + m.ClipEnd + "\" on AnimationCar";
        return {};
      });
}

void Musorovoz::Start() {
  // The collider is on exactly while the truck waits.
  if (auto* c = ColliderTrigger.get()) c->SetEnabled(ModeCar == Waiting);
}

void Musorovoz::PlaySound(const std::string& clip) {
  AudioSource* s = audioSource.get();
  if (!s || clip.empty()) return;
  s->clip = clip;
  s->Play();
}

void Musorovoz::Update() {
  SetVarOrvelSky* clock = setVarOrvelSky.get();
  AnimationPlayer* anim = AnimationCar.get();
  if (!clock || !anim) return;

  if (ModeCar == Away) {
    // floor lets the whole first unit pass: 0.7 starts a visit, 1.0 does not.
    if (!clock->GoSleep && std::floor(clock->Seconds) == 0) {
      anim->Play(ClipStart);
      PlaySound(ClipStartSound);
      ModeCar = Arriving;
    }
    return;
  }
  if (ModeCar == Arriving) {
    if (anim->IsPlaying()) return;
    if (auto* c = ColliderTrigger.get()) c->SetEnabled(true);
    PlaySound(ClipFap);
    ModeCar = Waiting;
  }
  // The frame that ends the arrival falls through to here, so its time already counts toward the
  // wait.
  tm += time().deltaTime;
  if (tm >= kWaitSeconds) {
    if (auto* c = ColliderTrigger.get()) c->SetEnabled(false);
    anim->Play(ClipEnd);
    PlaySound(clipEndSound);
    ModeCar = Away;
    // The state machine zeroes the count only on departure, so the next visit waits its full time.
    tm = 0;
  }
}

}  // namespace yw
