#pragma once
// A sound source on a scene object: plays one clip (a WAV file under the
// sounds folder) through the engine's audio mixer.
//
// Playback state lives in the mixer, so `isPlaying` and `time` move on with
// the output device, or with game frames when there is none. A source whose
// object is hidden (or which is switched off) stops; with `playOnAwake` it
// starts again from the beginning each time it is shown.
//
// Changes to the public settings reach the mixer at the end of the frame;
// changing `clip` while playing stops the old sound.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioMixer;

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  static void Register(TypeRegistry& r);

  std::string clip;  // file name under the sounds folder, e.g. "click.wav"
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; 2 is an octave up
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // play whenever the object is shown
  bool spatial = false;     // fade with distance from the listener and pan
  float minDistance = 1;    // full volume up to this distance
  float maxDistance = 50;   // silent from this distance on

  // Starts the clip from its beginning (restarts when already playing).
  void Play();
  void Stop();
  // Holds the play position; UnPause continues from it.
  void Pause();
  void UnPause();
  // Playing and not paused.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip; 0 when stopped (registered as "time").
  float playTime() const;
  // The most recent n samples this source sent to the output (after its
  // volume and distance fade), channel 0 left or 1 right, oldest first.
  // Zeros when it is not playing.
  void GetOutputData(float* samples, int n, int channel) const;

  void OnShown() override;
  void OnHidden() override;
  void OnRemoved() override;

 private:
  AudioMixer* mixer() const;
};

}  // namespace yw
