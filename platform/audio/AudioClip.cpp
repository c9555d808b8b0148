/*
 * Turns WAV bytes into float clips at kMixRate and keeps them by file name in a map that several
 * threads share. LoadWavFile reads the bytes, and DecodeWav walks the chunks, checks the format
 * with ReadFormat, converts the samples to float and hands them to Resample. In the library, the
 * call that inserts a name into clips_ owns its loading: the new entry stands as Loading until
 * Load, which decodes without the lock, stores the result and wakes the waiters on loaded_. Find
 * and Get both reply through Answer, which also logs a failure the first time it is asked for.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <numeric>
#include <thread>

#include "platform/core/Log.h"

namespace yw {

namespace {

// Little-endian, put together byte by byte, so neither alignment nor the host's byte order
// matters: 34 12 reads as 0x1234. The caller makes sure the bytes are there.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned first, since shifting a promoted int left by 24 could reach its
// sign bit.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Once ReadFormat has accepted it, channels is 1 or 2, bits is 16 or 32 and blockAlign is not
// zero, so DecodeWav divides by them without further checks.
struct Format {
  uint16_t tag = 0;
  int channels = 0;
  uint32_t rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Returns "" when the format is one the decoder handles, otherwise the reason; f may then be
// partly filled. The caller has already checked that `size` bytes follow p.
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
    // The GUID starts at 24: 16 common bytes, then the extension's size (2), the valid bits (2)
    // and the channel mask (4). The tag found here goes through the same checks as a plain one.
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
  // 16-bit stereo must give 2 * 16 / 8 = 4. DecodeWav relies on this when it takes the data size
  // modulo blockAlign.
  if (f.blockAlign != f.channels * f.bits / 8) return "block size does not match the format";
  return {};
}

// Windowed-sinc kernel over u = |distance| / halfWidth in [0, 1], tabulated.
constexpr int kKernelTable = 4096;
// Zero crossings of the sinc on each side of its centre. More of them cut off more sharply but
// cost more taps per output sample.
constexpr double kZeroCrossings = 12;

}  // namespace

// Each output sample is a weighted mean of the input samples around its position. Equal rates,
// empty input or a rate or channel count that is not positive give the input back unchanged. Takes
// at most two channels, as the path for rates without a short period sums into a pair. 441 frames
// from 44100 to 48000 become 480.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || in.empty() || channels <= 0 || fromRate <= 0 || toRate <= 0) return in;
  const size_t inFrames = in.size() / channels;
  const size_t outFrames =
      static_cast<size_t>(std::llround(static_cast<double>(inFrames) * toRate / fromRate));
  // Cut off a little below the lower Nyquist frequency of the two rates.
  const double cutoff = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.96;
  // Lowering the cutoff widens the kernel: 44100 to 48000 has cutoff 0.96 and half width 12.5,
  // while 96000 to 48000 has 0.48 and 25.
  const double halfWidth = kZeroCrossings / cutoff;  // in input samples
  // Runs past u = 1, so that table[i + 1] exists for the last i that weight looks up.
  std::vector<double> table(kKernelTable + 2);
  for (int i = 0; i <= kKernelTable + 1; ++i) {
    const double u = std::min(1.0, static_cast<double>(i) / kKernelTable);
    // halfWidth * cutoff is kZeroCrossings, so d runs from 0 to 12 pi whatever the rates are.
    const double d = u * halfWidth * cutoff * std::numbers::pi;
    const double sinc = d == 0 ? 1.0 : std::sin(d) / d;
    // A Blackman window: 1 at the centre (0.42 + 0.5 + 0.08) and 0 at the edge (0.42 - 0.5 +
    // 0.08), so the kernel ends without a step.
    const double window =
        0.42 + 0.5 * std::cos(std::numbers::pi * u) + 0.08 * std::cos(2 * std::numbers::pi * u);
    table[i] = sinc * window;
  }
  // The kernel's weight for an input sample `distance` input samples away.
  auto weight = [&](double distance) {
    // Interpolates linearly between table entries. With a half width of 12.5, a distance of 6.25
    // lands on entry 2048; anything at or past the half width weighs nothing.
    const double pos = std::abs(distance) / halfWidth * kKernelTable;
    const int i = static_cast<int>(pos);
    if (i >= kKernelTable) return 0.0;
    const double f = pos - i;
    return table[i] + (table[i + 1] - table[i]) * f;
  };
  std::vector<float> out(outFrames * channels);
  const long last = static_cast<long>(inFrames) - 1;
  // Upper bound on the input samples under the kernel: a half width of 12.5 gives 26. It is also
  // the row length of the weight table.
  const long taps = static_cast<long>(std::floor(2 * halfWidth)) + 1;
  // Output frame j sits at input position j * from / to. With the rates'
  // ratio reduced to M / L, its fraction repeats every L frames: the weights
  // of each of those L phases are worked out once (normalised, as each output
  // is a weighted mean), and every output is then a plain dot product.
  const int g = std::gcd(fromRate, toRate);
  // For 44100 to 48000 the divisor is 300, so L = 160 and M = 147. Output frame 1 then sits at 147
  // / 160: whole part 0, phase 147.
  const long L = toRate / g, M = fromRate / g;
  constexpr long kMaxPhases = 8192;
  // Keeps the table of L * taps weights to a bounded number of rows. 44101 to 48000 share no
  // divisor, so L would be 48000 and the slower loop below is used.
  if (L <= kMaxPhases) {
    std::vector<float> weights(static_cast<size_t>(L * taps), 0.0f);
    std::vector<long> firstTap(static_cast<size_t>(L));
    for (long p = 0; p < L; ++p) {
      const double frac = static_cast<double>(p) / L;
      // First input sample inside the kernel's left edge, relative to the whole part of the
      // position: for frac 0 and half width 12.5 it is -12.
      const long k0 = static_cast<long>(std::floor(frac - halfWidth)) + 1;
      firstTap[p] = k0;
      double sum = 0;
      std::vector<double> w(static_cast<size_t>(taps), 0.0);
      for (long t = 0; t < taps; ++t) {
        // Taps past the right edge keep weight 0, so every row has the same length.
        if (k0 + t > static_cast<long>(std::floor(frac + halfWidth))) break;
        w[t] = weight(frac - static_cast<double>(k0 + t));
        sum += w[t];
      }
      // Dividing by the sum makes each row add up to one; without it a constant signal would
      // ripple from phase to phase.
      for (long t = 0; t < taps; ++t)
        weights[p * taps + t] = static_cast<float>(sum != 0 ? w[t] / sum : 0);
    }
    for (size_t j = 0; j < outFrames; ++j) {
      // Multiplied as long long, since j * M can outgrow a 32-bit long on a long clip.
      const long whole = static_cast<long>((static_cast<long long>(j) * M) / L);
      const long p = static_cast<long>((static_cast<long long>(j) * M) % L);
      const float* w = &weights[p * taps];
      const long k0 = whole + firstTap[p];
      if (channels == 1 && k0 >= 0 && k0 + taps - 1 <= last) {
        // Mono, away from the ends: four running sums the compiler can keep apart.
        const float* src = &in[static_cast<size_t>(k0)];
        float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        long t = 0;
        for (; t + 4 <= taps; t += 4) {
          a0 += w[t] * src[t];
          a1 += w[t + 1] * src[t + 1];
          a2 += w[t + 2] * src[t + 2];
          a3 += w[t + 3] * src[t + 3];
        }
        // The taps left over from the groups of four: with 26 taps, the last two.
        for (; t < taps; ++t) a0 += w[t] * src[t];
        out[j] = (a0 + a1) + (a2 + a3);
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        float acc = 0;
        if (k0 >= 0 && k0 + taps - 1 <= last) {
          const float* src = &in[static_cast<size_t>(k0) * channels + c];
          for (long t = 0; t < taps; ++t) acc += w[t] * src[t * channels];
        } else {
          // Past either end the edge sample is held.
          for (long t = 0; t < taps; ++t)
            acc += w[t] * in[static_cast<size_t>(std::clamp(k0 + t, 0L, last)) * channels + c];
        }
        out[j * channels + c] = acc;
      }
    }
    return out;
  }
  // Rates with no short common period: each output's weights worked out as it goes.
  const double step = static_cast<double>(fromRate) / toRate;
  // Same window, held edges and normalisation as above, but nothing is kept between frames.
  for (size_t j = 0; j < outFrames; ++j) {
    const double x = j * step;
    const long k0 = static_cast<long>(std::floor(x - halfWidth)) + 1;
    const long k1 = static_cast<long>(std::floor(x + halfWidth));
    double acc[2] = {0, 0};
    double weights = 0;
    for (long k = k0; k <= k1; ++k) {
      const double w = weight(x - static_cast<double>(k));
      const size_t src = static_cast<size_t>(std::clamp(k, 0L, last)) * channels;
      for (int c = 0; c < channels; ++c) acc[c] += w * in[src + c];
      weights += w;
    }
    for (int c = 0; c < channels; ++c)
      out[j * channels + c] = static_cast<float>(weights != 0 ? acc[c] / weights : 0);
  }
  return out;
}

// On success `error` is left empty by ReadFormat. The walk stops at the first data chunk, so the
// format chunk has to come before it.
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
  // A chunk starts with a 4-byte id and a 4-byte size; fewer than 8 bytes left over are ignored.
  // Chunks with other ids are skipped.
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
      // Compared with what is left instead of adding to an offset, so a huge claimed size cannot
      // overflow.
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
    // Were the sum to wrap around in a narrow size_t, the walk would go backwards and might never
    // end. A next chunk beyond the file simply ends the loop.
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
  // Whole frames only, so the sample count is a multiple of the channel count, as Resample
  // expects.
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
    // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF ends
    // just below 1.
    for (size_t i = 0; i < count; ++i)
      samples[i] = static_cast<int16_t>(U16(pcm + 2 * i)) / 32768.0f;
  } else {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t bits = U32(pcm + 4 * i);
      float v;
      std::memcpy(&v, &bits, sizeof v);
      // Resample mixes neighbouring samples, so one infinity or NaN would spread over every output
      // within the kernel's reach.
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
  // The rate fits an int, as ReadFormat allows at most 384000.
  clip->samples = Resample(samples, fmt.channels, static_cast<int>(fmt.rate), kMixRate);
  return clip;
}

// The clip is named by what follows the last slash of the path.
std::shared_ptr<const AudioClip> LoadWavFile(const std::string& path, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "file not found";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  f.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    f.read(reinterpret_cast<char*>(bytes.data()), size);
  }
  // tellg gives -1 when it fails. An empty file passes here, with 0 bytes read of 0, and is then
  // turned down by DecodeWav.
  if (f.bad() || size < 0 || f.gcount() != std::max<std::streamoff>(size, 0)) {
    error = "read error";
    return nullptr;
  }
  const auto slash = path.find_last_of('/');
  return DecodeWav(bytes.data(), bytes.size(),
                   slash == std::string::npos ? path : path.substr(slash + 1), error);
}

AudioClipLibrary::~AudioClipLibrary() {
  std::vector<std::future<void>> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Waits without the mutex, because Load needs it to store its result; holding it here would
  // deadlock.
  for (auto& w : workers) w.wait();
}

// Run by whoever inserted the entry for fileName. Reading and decoding happen without the lock, so
// other clips can be looked up or stored meanwhile.
void AudioClipLibrary::Load(const std::string& fileName) {
  std::string error;
  const std::string path = dir_.empty() ? fileName : dir_ + "/" + fileName;
  auto clip = LoadWavFile(path, error);
  {
    std::lock_guard lock(mutex_);
    Entry& e = clips_[fileName];
    e.clip = std::move(clip);
    e.state = e.clip ? State::Ready : State::Failed;
    e.error = std::move(error);
  }
  loaded_.notify_all();
}

void AudioClipLibrary::Preload(const std::vector<std::string>& names) {
  std::vector<std::string> mine, theirs;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& n : names) {
      // Inserting is the claim: only the call that creates the entry loads the file, so two
      // threads asking for the same name never both decode it.
      auto [it, fresh] = clips_.try_emplace(n);
      if (fresh)
        mine.push_back(n);
      else if (it->second.state == State::Loading)
        theirs.push_back(n);
    }
  }
  // A few at a time: this thread takes one share, helpers the rest.
  const size_t helpers =
      std::min<size_t>(mine.size() > 1 ? mine.size() - 1 : 0,
                       std::max(1u, std::min(3u, std::thread::hardware_concurrency())));
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread, so a slow clip does not hold up the rest
    // of the list.
    for (size_t i = next++; i < mine.size(); i = next++) Load(mine[i]);
  };
  std::vector<std::future<void>> help;
  for (size_t i = 0; i < helpers; ++i) help.push_back(std::async(std::launch::async, work));
  work();
  // The helpers use `next` and `mine` by reference, so they must be done before these locals go.
  for (auto& h : help) h.wait();
  std::unique_lock lock(mutex_);
  // Waited for only after this call's own share is done, so two threads with overlapping lists
  // cannot each wait for a clip the other has yet to start.
  for (const std::string& n : theirs)
    loaded_.wait(lock, [&] { return clips_[n].state != State::Loading; });
}

void AudioClipLibrary::PreloadInBackground(const std::vector<std::string>& names) {
  // Shared with the workers, which go on using the list and the counter after this call has
  // returned.
  auto mine = std::make_shared<std::vector<std::string>>();
  std::lock_guard lock(mutex_);
  for (const std::string& n : names)
    if (clips_.try_emplace(n).second) mine->push_back(n);
  if (mine->empty()) return;
  // A wait of zero seconds only polls. Unfinished futures must stay, since destroying one made by
  // std::async blocks until its task ends.
  std::erase_if(workers_, [](std::future<void>& w) {
    return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  // The calling thread takes no share here, so there is at least one worker even for a single
  // clip.
  const size_t helpers = std::min<size_t>(
      mine->size(), std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
  auto next = std::make_shared<std::atomic<size_t>>(0);
  for (size_t i = 0; i < helpers; ++i)
    workers_.push_back(std::async(std::launch::async, [this, mine, next] {
      for (size_t k = (*next)++; k < mine->size(); k = (*next)++) Load((*mine)[k]);
    }));
}

void AudioClipLibrary::SetWaitForLoads(bool wait) {
  std::lock_guard lock(mutex_);
  waitForLoads_ = wait;
}

// The caller holds mutex_, which guards the entry and its logged flag.
std::shared_ptr<const AudioClip> AudioClipLibrary::Answer(const std::string& fileName, Entry& e,
                                                          State& state) {
  state = e.state;
  if (e.state == State::Failed && !e.logged) {
    e.logged = true;
    Log::Error("audio: cannot load sound \"" + (dir_.empty() ? fileName : dir_ + "/" + fileName) +
               "\": " + e.error);
  }
  return e.state == State::Ready ? e.clip : nullptr;
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Find(const std::string& fileName, State& state) {
  std::unique_lock lock(mutex_);
  auto [it, fresh] = clips_.try_emplace(fileName);
  if (fresh) {
    // Never preloaded: a worker decodes it; finished workers are let go.
    std::erase_if(workers_, [](std::future<void>& w) {
      return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    workers_.push_back(std::async(std::launch::async, [this, fileName] { Load(fileName); }));
  }
  // The wait releases the mutex, so the worker's Load can store the clip and wake this thread.
  if (waitForLoads_) loaded_.wait(lock, [&] { return clips_[fileName].state != State::Loading; });
  return Answer(fileName, clips_[fileName], state);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Get(const std::string& fileName) {
  // Called before locking, as Preload takes the same mutex itself and it is not recursive.
  Preload({fileName});
  State state;
  std::lock_guard lock(mutex_);
  return Answer(fileName, clips_[fileName], state);
}

// Failed entries go as well, so a later request reads the file again. Clips already handed out
// live on through their shared_ptr.
void AudioClipLibrary::Clear() {
  std::unique_lock lock(mutex_);
  // Clips still loading finish into the map; keep their entries.
  std::erase_if(clips_, [](const auto& kv) { return kv.second.state != State::Loading; });
}

}  // namespace yw
