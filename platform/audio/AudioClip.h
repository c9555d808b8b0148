#pragma once
// Sound clips: PCM float samples at the mixer's rate, read from WAV files.
// Supported files: RIFF/WAVE with 16-bit integer PCM or 32-bit float samples,
// mono or stereo, at any sample rate (resampled to 48000 Hz on load).
#include <cstdint>
#include <memory>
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

// Clips by file name under one folder, each read once. A file that cannot be
// read logs one line naming it and is not tried again.
class AudioClipLibrary {
 public:
  explicit AudioClipLibrary(std::string dir) : dir_(std::move(dir)) {}
  const std::string& dir() const { return dir_; }
  // The clip, or null (after logging why) when the file is missing or broken.
  std::shared_ptr<const AudioClip> Get(const std::string& fileName);
  void Clear() { clips_.clear(); }

 private:
  std::string dir_;
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace yw
