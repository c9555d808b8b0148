#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/core/Log.h"

namespace yw {

namespace {

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  uint32_t rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

std::string ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
  if (size < 16) return "format chunk is too short";
  f.tag = U16(p);
  f.channels = U16(p + 2);
  f.rate = U32(p + 4);
  f.blockAlign = U16(p + 12);
  f.bits = U16(p + 14);
  if (f.tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format GUID.
    if (size < 40) return "extensible format chunk is too short";
    f.tag = U16(p + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    return "unsupported sample format " + std::to_string(f.tag) +
           " (16-bit PCM or 32-bit float expected)";
  if (f.tag == kFormatPcm && f.bits != 16)
    return "unsupported PCM sample size of " + std::to_string(f.bits) + " bits (16 expected)";
  if (f.tag == kFormatFloat && f.bits != 32)
    return "unsupported float sample size of " + std::to_string(f.bits) + " bits (32 expected)";
  if (f.channels != 1 && f.channels != 2)
    return "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo)";
  if (f.rate < 1000 || f.rate > 384000) return "unsupported sample rate " + std::to_string(f.rate);
  if (f.blockAlign != f.channels * f.bits / 8) return "block size does not match the format";
  return {};
}

// Windowed-sinc kernel over u = |distance| / halfWidth in [0, 1], tabulated.
constexpr int kKernelTable = 4096;
constexpr double kZeroCrossings = 12;

}  // namespace

std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || in.empty() || channels <= 0) return in;
  const size_t inFrames = in.size() / channels;
  const size_t outFrames =
      static_cast<size_t>(std::llround(static_cast<double>(inFrames) * toRate / fromRate));
  // Cut off a little below the lower Nyquist frequency of the two rates.
  const double cutoff = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.96;
  const double halfWidth = kZeroCrossings / cutoff;  // in input samples
  std::vector<double> table(kKernelTable + 2);
  for (int i = 0; i <= kKernelTable + 1; ++i) {
    const double u = std::min(1.0, static_cast<double>(i) / kKernelTable);
    const double d = u * halfWidth * cutoff * std::numbers::pi;
    const double sinc = d == 0 ? 1.0 : std::sin(d) / d;
    const double window =
        0.42 + 0.5 * std::cos(std::numbers::pi * u) + 0.08 * std::cos(2 * std::numbers::pi * u);
    table[i] = sinc * window;
  }
  std::vector<float> out(outFrames * channels);
  const double step = static_cast<double>(fromRate) / toRate;
  const long last = static_cast<long>(inFrames) - 1;
  for (size_t j = 0; j < outFrames; ++j) {
    const double x = j * step;
    const long k0 = static_cast<long>(std::floor(x - halfWidth)) + 1;
    const long k1 = static_cast<long>(std::floor(x + halfWidth));
    double acc[2] = {0, 0};
    double weights = 0;
    for (long k = k0; k <= k1; ++k) {
      const double pos = std::abs(x - k) / halfWidth * kKernelTable;
      const int i = static_cast<int>(pos);
      if (i >= kKernelTable) continue;
      const double f = pos - i;
      const double w = table[i] + (table[i + 1] - table[i]) * f;
      // Past either end the edge sample is held.
      const size_t src = static_cast<size_t>(std::clamp(k, 0L, last)) * channels;
      for (int c = 0; c < channels; ++c) acc[c] += w * in[src + c];
      weights += w;
    }
    for (int c = 0; c < channels; ++c)
      out[j * channels + c] = static_cast<float>(weights != 0 ? acc[c] / weights : 0);
  }
  return out;
}

std::shared_ptr<const AudioClip> DecodeWav(const uint8_t* data, size_t size,
                                           const std::string& name, std::string& error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  Format fmt;
  bool haveFormat = false;
  const uint8_t* pcm = nullptr;
  uint32_t pcmSize = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const uint32_t chunkSize = U32(chunk + 4);
    const size_t bodyAt = at + 8;
    const size_t available = size - bodyAt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize > available) {
        error = "truncated format chunk";
        return nullptr;
      }
      error = ReadFormat(data + bodyAt, chunkSize, fmt);
      if (!error.empty()) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (chunkSize > available) {
        error = "truncated: the data chunk claims " + std::to_string(chunkSize) +
                " bytes but only " + std::to_string(available) + " follow";
        return nullptr;
      }
      pcm = data + bodyAt;
      pcmSize = chunkSize;
      break;
    }
    // Chunks are padded to an even size.
    const size_t next = bodyAt + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    if (next <= at) break;
    at = next;
  }
  if (!haveFormat) {
    error = "no format chunk before the samples";
    return nullptr;
  }
  if (!pcm) {
    error = "no data chunk";
    return nullptr;
  }
  if (pcmSize % fmt.blockAlign != 0) {
    error = "truncated: the data chunk ends inside a sample frame";
    return nullptr;
  }
  const size_t count = pcmSize / (fmt.bits / 8);
  if (count == 0) {
    error = "holds no samples";
    return nullptr;
  }
  std::vector<float> samples(count);
  if (fmt.tag == kFormatPcm) {
    for (size_t i = 0; i < count; ++i)
      samples[i] = static_cast<int16_t>(U16(pcm + 2 * i)) / 32768.0f;
  } else {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t bits = U32(pcm + 4 * i);
      float v;
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) {
        error = "holds a sample that is not a number (at frame " +
                std::to_string(i / fmt.channels) + ")";
        return nullptr;
      }
      samples[i] = v;
    }
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = fmt.channels;
  clip->samples = Resample(samples, fmt.channels, static_cast<int>(fmt.rate), kMixRate);
  return clip;
}

std::shared_ptr<const AudioClip> LoadWavFile(const std::string& path, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "file not found";
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) {
    error = "read error";
    return nullptr;
  }
  const auto slash = path.find_last_of('/');
  return DecodeWav(bytes.data(), bytes.size(),
                   slash == std::string::npos ? path : path.substr(slash + 1), error);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Get(const std::string& fileName) {
  if (auto it = clips_.find(fileName); it != clips_.end()) return it->second;
  std::string error;
  const std::string path = dir_.empty() ? fileName : dir_ + "/" + fileName;
  auto clip = LoadWavFile(path, error);
  if (!clip) Log::Error("audio: cannot load sound \"" + path + "\": " + error);
  clips_[fileName] = clip;
  return clip;
}

}  // namespace yw
