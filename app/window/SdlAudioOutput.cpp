/*
 * Connects the mixer to an SDL playback device for the lifetime of one object. The constructor
 * opens the device and SDL then calls Fill whenever it needs samples; the destructor undoes the
 * steps in reverse. A failure is logged and leaves device_ at 0.
 */
#include "app/window/SdlAudioOutput.h"

#include <SDL.h>

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace yw {

namespace {

void Fill(void* userdata, Uint8* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  // SDL gives the buffer size in bytes; with two float channels, 8192 bytes make 1024 frames.
  const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
  mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(AudioMixer& mixer) : mixer_(mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error(std::string("audio: no sound output (") + SDL_GetError() +
               "); the game plays silently");
    return;
  }
  // Recorded before the device is opened, so the destructor also quits the subsystem when opening
  // fails.
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = AudioMixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = 1024;
  want.callback = Fill;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware needs.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log::Error(std::string("audio: cannot open the sound device (") + SDL_GetError() +
               "); the game plays silently");
    return;
  }
  device_ = id;
  // SDL opens devices paused, so the mixer is told of the device before the first callback can
  // run.
  mixer_.AttachDevice(true);
  SDL_PauseAudioDevice(id, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    mixer_.AttachDevice(false);
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace yw
