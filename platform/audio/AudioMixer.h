#pragma once
// The audio mixer: sums every playing sound source into interleaved stereo at
// 48000 Hz, applies the master volume and a soft clip, and keeps the last
// mixed samples for visualisation.
//
// Two ways to drive it, with the same results for play positions:
//   - an output device (the window's SDL audio) calls Mix from its audio
//     thread and marks itself with AttachDevice(true);
//   - without a device, the mixer is a silent device of its own: at the end
//     of every engine frame it mixes that frame's real time into a scratch
//     buffer (Advance), so sources advance and end exactly as they would
//     with sound.
// At the end of every frame it also copies the sources' settings (volume,
// mute, pitch, loop, distance) into its voices; only the game thread ever
// touches components, only the voices are shared with the audio thread.
//
// The engine must outlive the mixer.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace yw {

class Engine;
class AudioSource;
class AudioListener;

class AudioMixer {
 public:
  static constexpr int kSampleRate = kMixRate;
  static constexpr int kChannels = 2;
  // Samples kept per channel for GetOutputData.
  static constexpr int kHistoryFrames = 8192;

  // Registers as the engine's "audio" service; clips are read from soundsDir.
  AudioMixer(Engine& engine, std::string soundsDir);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The engine's mixer, or null when none is attached.
  static AudioMixer* Of(const Engine& engine);

  // 0..1, applied to everything (the game's sound switch sets 0 or 1).
  float masterVolume() const;
  void SetMasterVolume(float v);
  // Master mute: silences everything without touching the master volume.
  bool muted() const;
  void SetMuted(bool muted);

  // Writes `frames` interleaved stereo frames summing every playing source,
  // and moves their play positions on. Safe to call from an audio thread.
  void Mix(float* out, int frames);
  // Mixes `seconds` of output into a scratch buffer: the silent device.
  void Advance(float seconds);
  // An output device calls Mix from now on (the mixer stops advancing itself).
  void AttachDevice(bool attached);
  bool deviceAttached() const;
  // Copies every playing source's settings to the mixer (done at frame end).
  void Sync();

  // The last n mixed samples, oldest first: mono (the mean of both channels),
  // or one channel (0 left, 1 right). Older than the history reads 0.
  void GetOutputData(float* samples, int n) const;
  void GetOutputData(float* samples, int n, int channel) const;

  AudioClipLibrary& clips() { return *clips_; }
  // The same library, for preloading from another thread (the scene loader).
  std::shared_ptr<AudioClipLibrary> sharedClips() const { return clips_; }
  // Number of sources playing (not paused) right now.
  int playingCount() const;

  // --- Used by AudioSource and AudioListener --------------------------------
  // False (with a log line) when the source's clip cannot be loaded. A clip
  // still loading plays silent, its position moving on, until it is ready
  // (checked at every frame end): it then sounds from where it has got to.
  bool Start(AudioSource& source);
  void Stop(const AudioSource& source);
  void SetPaused(const AudioSource& source, bool paused);
  bool IsPlaying(const AudioSource& source) const;
  bool IsPaused(const AudioSource& source) const;
  float PlayTime(const AudioSource& source) const;
  void SourceOutput(const AudioSource& source, float* samples, int n, int channel) const;
  void SetListener(AudioListener* listener);

 private:
  struct Voice;
  // Blocks for voices' histories. A voice starts often (every click and
  // footstep): it takes a block kept from one that ended, or one made and
  // touched when the mixer was made, so a start neither allocates 64 KB nor
  // meets the fresh pages' faults. Used from any thread.
  class HistoryBlocks {
   public:
    HistoryBlocks();
    std::unique_ptr<float[]> Take();
    void Give(std::unique_ptr<float[]> block);

   private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<float[]>> spare_;
  };
  struct History {
    // Left as it was (a block may come from an earlier voice): only the
    // frames written so far are ever read (older ones read 0).
    std::unique_ptr<float[]> data;
    size_t next = 0;    // frame written next
    size_t filled = 0;  // frames written so far, up to kHistoryFrames
    void Push(float l, float r);
    void Read(float* out, int n, int channel) const;
  };
  void SyncVoice(Voice& v, const AudioSource& s, const AudioListener* listener) const;
  // Attaches a loading voice's clip once ready; false when it cannot be read.
  bool Arrived(Voice& v);
  AudioListener* CurrentListener();
  void MixLocked(float* out, int frames);

  Engine& engine_;
  std::shared_ptr<AudioClipLibrary> clips_;
  std::shared_ptr<AudioMixer*> alive_;  // read by the frame-end listener
  mutable std::mutex mutex_;            // guards everything below
  float master_ = 1;
  bool muted_ = false;
  bool device_ = false;
  double advanceCarry_ = 0;
  HistoryBlocks blocks_;  // outlives the voices (declared before them)
  std::unordered_map<const AudioSource*, std::unique_ptr<Voice>> voices_;
  History output_;
  std::vector<float> scratch_;
  Handle<AudioListener> listener_;  // game thread only
};

}  // namespace yw
