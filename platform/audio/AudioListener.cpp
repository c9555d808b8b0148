#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioMixer.h"

namespace yw {

void AudioListener::Register(TypeRegistry& r) {
  r.Add<AudioListener>();
}

// The listener shown last is the one that hears.
void AudioListener::OnShown() {
  if (auto* m = AudioMixer::Of(engine())) m->SetListener(this);
}

}  // namespace yw
