/*
 * Registers the source's fields and operations, and hands each playback call to the engine's
 * mixer, which is looked up anew every time. The mixer finds a sound by the source object itself,
 * so nothing here remembers whether it plays. Being shown may start the clip; being hidden or
 * removed stops it. With no mixer, queries answer false or zero and Play logs a line.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace yw {

void AudioSource::Register(TypeRegistry& r) {
  // Play state is reported, not set: a write that would change it says so.
  auto readOnly = [](const AudioSource& s, const char* field) {
    // A write to a hidden or switched-off source is dropped without a log line.
    if (s.isShownAndEnabled())
      Log::Write(std::string("audio: AudioSource.") + field + " on \"" + s.object().Path() +
                 "\" is read-only; use Play, Stop, Pause or UnPause");
  };
  r.Add<AudioSource>()
      .Field("clip", &AudioSource::clip, Sound)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatial", &AudioSource::spatial)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Property<bool>(
          "isPlaying", [](const AudioSource& s) { return s.isPlaying(); },
          [readOnly](AudioSource& s, const bool& v) {
            if (v != s.isPlaying()) readOnly(s, "isPlaying");
          })
      .Property<float>(
          "time", [](const AudioSource& s) { return s.playTime(); },
          [readOnly](AudioSource& s, const float& v) {
            // The comparison is exact, so writing back a time read earlier, say 1.5 when the clip
            // has reached 1.6, is reported.
            if (v != s.playTime()) readOnly(s, "time");
          })
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause)
      .Validate([](const AudioSource& s) -> std::string {
        if (s.volume < 0 || s.volume > 1) return "volume: must be between 0 and 1";
        if (s.pitch < 0) return "pitch: must not be negative";
        if (s.minDistance <= 0) return "minDistance: must be above 0";
        // Equal distances fail too: 5 and 5 is refused, which keeps the fade range wider than
        // zero.
        if (s.maxDistance <= s.minDistance) return "maxDistance: must be above minDistance";
        return {};
      });
}

AudioMixer* AudioSource::mixer() const {
  return AudioMixer::Of(engine());
}

void AudioSource::Play() {
  if (!isShownAndEnabled()) {
    Log::Write("audio: cannot play \"" + clip + "\" on \"" + object().Path() +
               "\": the source is hidden or switched off");
    return;
  }
  AudioMixer* m = mixer();
  if (!m) {
    Log::Write("audio: no audio mixer; \"" + clip + "\" on \"" + object().Path() +
               "\" is not played");
    return;
  }
  // The result is dropped, so a caller learns of a clip that failed to load only from the log.
  m->Start(*this);
}

void AudioSource::Stop() {
  if (auto* m = mixer()) m->Stop(*this);
}

void AudioSource::Pause() {
  if (auto* m = mixer()) m->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (auto* m = mixer()) m->SetPaused(*this, false);
}

bool AudioSource::isPlaying() const {
  auto* m = mixer();
  return m && m->IsPlaying(*this);
}

bool AudioSource::isPaused() const {
  auto* m = mixer();
  return m && m->IsPaused(*this);
}

float AudioSource::playTime() const {
  auto* m = mixer();
  return m ? m->PlayTime(*this) : 0.0f;
}

void AudioSource::GetOutputData(float* samples, int n, int channel) const {
  // A negative n would give the fill below an end before its start.
  if (n <= 0) return;
  if (auto* m = mixer())
    m->SourceOutput(*this, samples, n, channel);
  else
    std::fill(samples, samples + n, 0.0f);
}

void AudioSource::OnShown() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnHidden() {
  Stop();
}

void AudioSource::OnRemoved() {
  // The mixer keys voices by the source's address, so none may outlast the component. A source
  // shown until its removal has already been stopped by OnHidden.
  Stop();
}

}  // namespace yw
