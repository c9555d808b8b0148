#pragma once
// Plays the audio mixer through the default SDL audio device (48 kHz stereo
// float). While the device is open it drives the mixer from SDL's audio
// thread; without one the mixer keeps advancing silently with game frames.
namespace yw {

class AudioMixer;

class SdlAudioOutput {
 public:
  explicit SdlAudioOutput(AudioMixer& mixer);
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // The device is open and playing.
  bool ok() const { return device_ != 0; }

 private:
  AudioMixer& mixer_;
  unsigned device_ = 0;  // SDL_AudioDeviceID
  bool subsystem_ = false;
};

}  // namespace yw
