/*
 * Passes the registered play and stop operations on to the required audio source; each does
 * nothing while the handle resolves to null.
 */
#include "game/ambience/selectAudio.h"

#include "platform/audio/AudioSource.h"

namespace yw {

void selectAudio::Register(TypeRegistry& r) {
  r.Add<selectAudio>()
      .Field("audioSource", &selectAudio::audioSource, Required)
      .Op("play", &selectAudio::play)
      .Op("stop", &selectAudio::stop);
}

void selectAudio::play() {
  if (auto* s = audioSource.get()) s->Play();
}

void selectAudio::stop() {
  if (auto* s = audioSource.get()) s->Stop();
}

}  // namespace yw
