#pragma once
// Sound clips: PCM float samples at the mixer's rate, read from WAV files.
// Supported files: RIFF/WAVE with 16-bit integer PCM or 32-bit float samples,
// mono or stereo, at any sample rate (resampled to 48000 Hz on load).
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace yw {

constexpr int kMixRate = 48000;

struct AudioClip {
  std::string name;            // file name the clip was loaded from
  int channels = 1;            // 1 (mono) or 2 (stereo, interleaved L R)
  std::vector<float> samples;  // frames x channels, at kMixRate
  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  float length() const { return static_cast<float>(frames()) / kMixRate; }
};

// Decodes a WAV image held in memory. On failure returns null and says why.
std::shared_ptr<const AudioClip> DecodeWav(const uint8_t* data, size_t size,
                                           const std::string& name, std::string& error);
// Reads and decodes a WAV file. On failure returns null and says why.
std::shared_ptr<const AudioClip> LoadWavFile(const std::string& path, std::string& error);

// Band-limited resampling of interleaved samples between two rates.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate);

// Clips by file name under one folder, each read once. Safe to use from any
// thread. Decoding a clip takes a while, so:
//   - Preload decodes a list of clips (several at once) before they are
//     needed: the scene loader calls it with every sound a scene names, on
//     the thread that prepares the scene (a worker for a background load);
//   - PreloadInBackground starts the same on workers and returns at once
//     (a scene loaded on the game thread: play begins while they decode);
//   - Find never decodes on the calling thread: a clip nobody preloaded
//     starts loading on a worker, and Find says it is still loading (or,
//     with SetWaitForLoads, waits for the worker: runs that must repeat
//     frame for frame).
// A file that cannot be read is not tried again; the first Find or Get of it
// logs one line naming it (logging stays on the thread that plays).
class AudioClipLibrary {
 public:
  explicit AudioClipLibrary(std::string dir) : dir_(std::move(dir)) {}
  ~AudioClipLibrary();  // waits for clips still loading
  AudioClipLibrary(const AudioClipLibrary&) = delete;
  AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

  const std::string& dir() const { return dir_; }
  enum class State { Ready, Loading, Failed };
  // Decodes every clip of `names` not read yet and returns once all of them
  // (those others are loading too) are ready or failed.
  void Preload(const std::vector<std::string>& names);
  // Starts decoding every clip of `names` not read yet, a few at once on
  // workers, and returns at once.
  void PreloadInBackground(const std::vector<std::string>& names);
  // Find waits for a clip still loading instead of answering Loading.
  void SetWaitForLoads(bool wait);
  // The clip when it is ready; null while it loads (state Loading) or when
  // it cannot be read (Failed).
  std::shared_ptr<const AudioClip> Find(const std::string& fileName, State& state);
  // The clip, decoded now if need be, or null (after logging why).
  std::shared_ptr<const AudioClip> Get(const std::string& fileName);
  void Clear();

 private:
  struct Entry {
    State state = State::Loading;
    std::shared_ptr<const AudioClip> clip;
    std::string error;    // why it failed
    bool logged = false;  // the failure has been logged
  };
  void Load(const std::string& fileName);
  std::shared_ptr<const AudioClip> Answer(const std::string& fileName, Entry& e, State& state);

  std::string dir_;
  std::mutex mutex_;
  std::condition_variable loaded_;
  std::unordered_map<std::string, Entry> clips_;
  std::vector<std::future<void>> workers_;  // clips loading in the background
  bool waitForLoads_ = false;
};

}  // namespace yw
