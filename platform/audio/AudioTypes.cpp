/*
 * Adds the audio component types to a registry through their own Register functions.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace yw {

void RegisterAudioTypes(TypeRegistry& r) {
  AudioSource::Register(r);
  AudioListener::Register(r);
}

}  // namespace yw
