/*
 * Adds to a private level each frame and copies it to the sound source.
 */
#include "game/ambience/AddVolimeLerp.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameTime.h"

namespace yw {

void AddVolimeLerp::Register(TypeRegistry& r) {
  r.Add<AddVolimeLerp>()
      .Field("audioSource", &AddVolimeLerp::audioSource, Required)
      .Field("MaxVolime", &AddVolimeLerp::MaxVolime)
      .Field("SpeedVolime", &AddVolimeLerp::SpeedVolime)
      .Property<float>(
          "volime", [](const AddVolimeLerp& a) { return a.volime; },
          [](AddVolimeLerp& a, const float& v) { a.volime = v; });
}

void AddVolimeLerp::Update() {
  // Past the maximum nothing more is written; with the defaults, going from 0 to 1 takes two
  // seconds.
  if (volime >= MaxVolime) return;
  volime += time().deltaTime * SpeedVolime;
  if (auto* s = audioSource.get()) s->volume = volime;
}

}  // namespace yw
