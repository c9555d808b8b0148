/*
 * Mixes the playing sources into interleaved stereo, with one Voice per AudioSource in voices_.
 * Start creates a voice, and at the end of each engine frame Sync drops the ended ones and copies
 * the sources' settings into the others. MixLocked then moves the voices on and sums them, called
 * from Mix or, while no device is attached, from Advance by the frame's duration. mutex_ guards
 * the voices, the volume settings and the recorded output, so mixing and control calls may come
 * from different threads. The listener is looked up before that lock is taken.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {

namespace {
constexpr size_t kHistoryBlockFloats = AudioMixer::kHistoryFrames * AudioMixer::kChannels;
constexpr size_t kBlocksMadeAhead = 8;  // voices playing at once, commonly
constexpr size_t kBlocksKept = 16;      // spare blocks beyond that are freed
}  // namespace

// Fills the pool up front, so the first voices need no allocation when they start.
AudioMixer::HistoryBlocks::HistoryBlocks() {
  for (size_t i = 0; i < kBlocksMadeAhead; ++i) {
    std::unique_ptr<float[]> block(new float[kHistoryBlockFloats]);
    std::fill(block.get(), block.get() + kHistoryBlockFloats, 0.0f);  // its pages are made now
    spare_.push_back(std::move(block));
  }
}

// Allocates only when the pool is empty, and then outside the lock. A reused block still holds old
// samples; History::Read goes by `filled` and so does not reach them.
std::unique_ptr<float[]> AudioMixer::HistoryBlocks::Take() {
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<float[]> block = std::move(spare_.back());
      spare_.pop_back();
      return block;
    }
  }
  return std::unique_ptr<float[]>(new float[kHistoryBlockFloats]);
}

// Takes null. With kBlocksKept blocks already spare, the block is not stored and is freed with the
// parameter.
void AudioMixer::HistoryBlocks::Give(std::unique_ptr<float[]> block) {
  if (!block) return;
  std::lock_guard lock(mutex_);
  if (spare_.size() < kBlocksKept) spare_.push_back(std::move(block));
}

// The playing state of one source. It borrows its history block from the pool for its whole life,
// so the pool must outlive it.
struct AudioMixer::Voice {
  explicit Voice(HistoryBlocks& from) : blocks(from) { history.data = blocks.Take(); }
  ~Voice() { blocks.Give(std::move(history.data)); }
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  HistoryBlocks& blocks;
  std::shared_ptr<const AudioClip> clip;
  // Compared with the source's clip name in Sync to notice that the source has been given another
  // clip.
  std::string clipName;
  double position = 0;  // frames into the clip
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  bool finished = false;      // ran off its end; dropped at the next Sync
  float target[2] = {1, 1};   // gain per channel from the source's settings
  float current[2] = {1, 1};  // gain reached; ramps to target over one block
  History history;
};

namespace {

// Linear up to the knee, then bends smoothly towards full scale.
float SoftClip(float x) {
  constexpr float kKnee = 0.8f;
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
  return x < 0 ? -bent : bent;
}

// Full volume up to minDistance, silent from maxDistance, inverse-distance
// in between, tapered so it reaches silence without a step.
float DistanceGain(float d, float minD, float maxD) {
  if (d <= minD) return 1;
  if (d >= maxD || maxD <= minD) return 0;
  return (minD / d) * (maxD - d) / (maxD - minD);
}

}  // namespace

// A ring: `next` is the slot to write, which holds the oldest frame once the ring is full.
void AudioMixer::History::Push(float l, float r) {
  data[next * 2] = l;
  data[next * 2 + 1] = r;
  next = (next + 1) % kHistoryFrames;
  if (filled < kHistoryFrames) ++filled;
}

// Gives the latest n frames, oldest first, with zeros in front when fewer are recorded: n = 4 with
// 3 frames held gives one zero and then the three. Channel 0 is left, 1 is right and any other
// value their mean.
void AudioMixer::History::Read(float* out, int n, int channel) const {
  if (n <= 0) return;
  const int have = std::min(n, static_cast<int>(filled));
  const int missing = n - have;
  std::fill(out, out + missing, 0.0f);
  // kHistoryFrames is added before subtracting, so the unsigned index does not wrap below zero
  // when the span crosses the start of the ring.
  size_t frame = (next + kHistoryFrames - have) % kHistoryFrames;
  for (int i = 0; i < have; ++i) {
    const float l = data[frame * 2], r = data[frame * 2 + 1];
    out[missing + i] = channel == 0 ? l : channel == 1 ? r : 0.5f * (l + r);
    frame = (frame + 1) % kHistoryFrames;
  }
}

AudioMixer::AudioMixer(Engine& engine, std::string soundsDir)
    : engine_(engine),
      clips_(std::make_shared<AudioClipLibrary>(std::move(soundsDir))),
      alive_(std::make_shared<AudioMixer*>(this)) {
  output_.data.reset(new float[kHistoryBlockFloats]);
  engine_.SetService<AudioMixer>(this);
  // The frame-end callback may outlive the mixer, so it holds only a weak pointer to a slot naming
  // it. The destructor empties the slot, and the callback then does nothing.
  std::weak_ptr<AudioMixer*> alive = alive_;
  engine_.AddFrameEndListener([alive] {
    auto slot = alive.lock();
    AudioMixer* m = slot ? *slot : nullptr;
    if (!m) return;
    m->Sync();
    // Without a device nobody pulls samples, so the frame's unscaled time moves the voices on. It
    // runs after Sync, so it already uses this frame's settings.
    if (!m->deviceAttached()) m->Advance(m->engine_.time().unscaledDeltaTime);
  });
}

AudioMixer::~AudioMixer() {
  *alive_ = nullptr;
  // Another mixer may have registered since; its registration is left alone.
  if (Of(engine_) == this) engine_.SetService<AudioMixer>(nullptr);
}

AudioMixer* AudioMixer::Of(const Engine& engine) {
  return engine.service<AudioMixer>();
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void AudioMixer::SetMasterVolume(float v) {
  std::lock_guard lock(mutex_);
  master_ = v >= 0 ? std::min(v, 1.0f) : 0.0f;  // NaN reads as silence
}

bool AudioMixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

void AudioMixer::SetMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

void AudioMixer::AttachDevice(bool attached) {
  std::lock_guard lock(mutex_);
  device_ = attached;
  // Drops the fraction of a frame left from timed advancing, so it is not added after a switch.
  advanceCarry_ = 0;
}

bool AudioMixer::deviceAttached() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  MixLocked(out, frames);
}

void AudioMixer::Advance(float seconds) {
  // Written this way round so that NaN is turned away as well as zero and negative times.
  if (!(seconds > 0)) return;
  std::lock_guard lock(mutex_);
  // Whole frames are mixed and the fraction is kept: when 800.4 frames are due, 800 are mixed and
  // 0.4 waits for the next call. Without the carry, playback would slowly fall behind.
  advanceCarry_ += static_cast<double>(seconds) * kSampleRate;
  auto frames = static_cast<long long>(advanceCarry_);
  advanceCarry_ -= static_cast<double>(frames);
  constexpr int kChunk = 4096;
  scratch_.resize(kChunk * kChannels);
  // Mixed in pieces to bound the scratch buffer: 10000 frames go as 4096, 4096 and 1808. The
  // samples are thrown away, but positions and histories move on.
  while (frames > 0) {
    const int n = static_cast<int>(std::min<long long>(frames, kChunk));
    MixLocked(scratch_.data(), n);
    frames -= n;
  }
}

// The caller holds mutex_ and passes frames > 0, which the gain step divides by. `out` has room
// for frames * kChannels floats and is overwritten.
void AudioMixer::MixLocked(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  for (auto& [source, vp] : voices_) {
    Voice& v = *vp;
    if (v.paused || v.finished) continue;
    if (!v.clip) {  // still loading: silent, but time goes by
      v.position += static_cast<double>(v.pitch) * frames;
      continue;
    }
    const AudioClip& clip = *v.clip;
    const size_t n = clip.frames();
    const int ch = clip.channels;
    const float* s = clip.samples.data();
    const float g0[2] = {v.current[0], v.current[1]};
    // Gain step per frame. From 0 to 1 over 4 frames it plays 0, 0.25, 0.5, 0.75, and the next
    // block starts at 1, so a change of volume does not click.
    const float dg[2] = {(v.target[0] - g0[0]) / frames, (v.target[1] - g0[1]) / frames};
    for (int i = 0; i < frames; ++i) {
      // Checked before reading, since a high pitch can jump past the end. fmod keeps the fraction
      // and copes with several lengths at once; an empty clip finishes even when looping, which
      // avoids a modulo by zero.
      if (v.position >= static_cast<double>(n)) {
        if (!v.loop || n == 0) {
          v.finished = true;
          v.position = 0;
          break;
        }
        v.position = std::fmod(v.position, static_cast<double>(n));
      }
      const size_t i0 = static_cast<size_t>(v.position);
      const float f = static_cast<float>(v.position - static_cast<double>(i0));
      // The second sample for interpolation. After the last frame a loop joins to frame 0;
      // otherwise the last frame is held.
      const size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
      float l = s[i0 * ch] + (s[i1 * ch] - s[i0 * ch]) * f;
      float r = l;
      if (ch == 2) r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * f;
      l *= g0[0] + dg[0] * i;
      r *= g0[1] + dg[1] * i;
      out[i * 2] += l;
      out[i * 2 + 1] += r;
      // Recorded after the voice's own gain but before master volume, mute and clipping, so
      // SourceOutput is not affected by those.
      v.history.Push(l, r);
      v.position += v.pitch;
    }
    // Set outright, so rounding in the ramp does not build up from block to block.
    v.current[0] = v.target[0];
    v.current[1] = v.target[1];
  }
  // Muting only zeroes the result: voices still move on, and output_ records silence.
  const float gain = muted_ ? 0.0f : master_;
  for (int i = 0; i < frames * kChannels; ++i) out[i] = SoftClip(out[i] * gain);
  for (int i = 0; i < frames; ++i) output_.Push(out[i * 2], out[i * 2 + 1]);
}

// Keeps the last listener while it is shown and enabled and otherwise searches the engine again,
// remembering what it found.
AudioListener* AudioMixer::CurrentListener() {
  AudioListener* l = listener_.get();
  if (l && l->isShownAndEnabled()) return l;
  l = engine_.FindComponent<AudioListener>(true);
  listener_ = l;
  return l;
}

void AudioMixer::SetListener(AudioListener* listener) {
  listener_ = listener;
}

void AudioMixer::SyncVoice(Voice& v, const AudioSource& s, const AudioListener* listener) const {
  const float volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
  float gain[2] = {volume, volume};
  if (s.spatial && listener) {
    const Vec3 offset = s.object().position() - listener->object().position();
    const float d = glm::length(offset);
    const float g = DistanceGain(d, s.minDistance, s.maxDistance);
    // Pan at most halfway, so the far ear still hears half.
    const float pan = d > 1e-4f ? 0.5f * glm::dot(offset / d, listener->object().right()) : 0.0f;
    gain[0] *= g * (1 - std::max(pan, 0.0f));
    gain[1] *= g * (1 + std::min(pan, 0.0f));
  }
  v.target[0] = gain[0];
  v.target[1] = gain[1];
  // Zero, negative and NaN pitches all become 0: the voice stays in place instead of running
  // backwards.
  v.pitch = s.pitch > 0 ? s.pitch : 0.0f;
  v.loop = s.loop;
}

void AudioMixer::Sync() {
  bool anySpatial = false;
  {
    std::lock_guard lock(mutex_);
    // The listener matters only to spatial sources, so its lookup is skipped when there are none.
    for (auto& [s, v] : voices_) anySpatial = anySpatial || s->spatial;
  }
  const AudioListener* listener = anySpatial ? CurrentListener() : nullptr;
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    const AudioSource& s = *it->first;
    Voice& v = *it->second;
    // A voice without a clip asks the library again on every Sync; Arrived returns false only when
    // loading failed.
    if (!v.finished && !v.clip && s.clip == v.clipName && !Arrived(v)) {
      it = voices_.erase(it);  // the clip could not be read
      continue;
    }
    // Changing a source's clip ends its voice; the new clip is not heard until Start is called.
    if (v.finished || s.clip != v.clipName) {
      it = voices_.erase(it);
      continue;
    }
    SyncVoice(v, s, listener);
    ++it;
  }
}

// Called with mutex_ held. While loading, `position` grew as if the clip were playing: at 250 in a
// clip of 100 frames a loop resumes at 50, while a one-shot is marked finished and dropped in the
// same Sync.
bool AudioMixer::Arrived(Voice& v) {
  AudioClipLibrary::State state;
  v.clip = clips_->Find(v.clipName, state);
  if (!v.clip) return state == AudioClipLibrary::State::Loading;
  // Caught up: it sounds from where its time has got to.
  const auto n = static_cast<double>(v.clip->frames());
  if (v.position >= n) {
    if (v.loop && n > 0) {
      v.position = std::fmod(v.position, n);
    } else {
      v.finished = true;
      v.position = 0;
    }
  }
  return true;
}

// False when there is no clip name or the clip failed to load. A clip still loading counts as
// started.
bool AudioMixer::Start(AudioSource& source) {
  if (source.clip.empty()) {
    Log::Write("audio: the AudioSource on \"" + source.object().Path() + "\" has no clip to play");
    return false;
  }
  AudioClipLibrary::State state;
  auto clip = clips_->Find(source.clip, state);
  if (state == AudioClipLibrary::State::Failed) {
    // Ends whatever the source was playing before, so a failed start does not leave the old sound
    // running.
    Stop(source);
    return false;
  }
  if (!clip)
    Log::Write("audio: \"" + source.clip + "\" on \"" + source.object().Path() +
               "\" is still loading; it starts silent and catches up");
  const AudioListener* listener = source.spatial ? CurrentListener() : nullptr;
  auto voice = std::make_unique<Voice>(blocks_);
  voice->clip = std::move(clip);
  voice->clipName = source.clip;
  SyncVoice(*voice, source, listener);
  // Starts at the right gain at once; otherwise the first block would ramp from 1, and a quiet
  // source would begin too loud.
  voice->current[0] = voice->target[0];
  voice->current[1] = voice->target[1];
  std::lock_guard lock(mutex_);
  // Replaces any voice the source already had, so starting again plays from the beginning.
  voices_[&source] = std::move(voice);
  return true;
}

void AudioMixer::Stop(const AudioSource& source) {
  // Declared before the lock, so it is destroyed after the lock is released; ~Voice then takes the
  // pool's own mutex without holding this one.
  std::unique_ptr<Voice> gone;  // freed outside the lock
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(&source); it != voices_.end()) {
    gone = std::move(it->second);
    voices_.erase(it);
  }
}

void AudioMixer::SetPaused(const AudioSource& source, bool paused) {
  std::lock_guard lock(mutex_);
  // A finished voice stays in the map until the next Sync, so here and in the queries below it is
  // treated as gone.
  if (auto it = voices_.find(&source); it != voices_.end() && !it->second->finished)
    it->second->paused = paused;
}

bool AudioMixer::IsPlaying(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(&source);
  return it != voices_.end() && !it->second->paused && !it->second->finished;
}

bool AudioMixer::IsPaused(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(&source);
  return it != voices_.end() && it->second->paused && !it->second->finished;
}

float AudioMixer::PlayTime(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(&source);
  if (it == voices_.end() || it->second->finished) return 0;
  // Position within the clip, not time since the start: it runs at the source's pitch, goes back
  // when a loop wraps and also grows while the clip is loading.
  return static_cast<float>(it->second->position / kSampleRate);
}

void AudioMixer::SourceOutput(const AudioSource& source, float* samples, int n, int channel) const {
  if (n <= 0) return;
  std::lock_guard lock(mutex_);
  auto it = voices_.find(&source);
  // A paused voice records nothing new, so reading its history would repeat the same stretch over
  // and over.
  if (it == voices_.end() || it->second->finished || it->second->paused) {
    std::fill(samples, samples + n, 0.0f);
    return;
  }
  it->second->history.Read(samples, n, channel);
}

void AudioMixer::GetOutputData(float* samples, int n) const {
  // -1 is neither left nor right, so Read returns the mean of both.
  GetOutputData(samples, n, -1);
}

void AudioMixer::GetOutputData(float* samples, int n, int channel) const {
  std::lock_guard lock(mutex_);
  output_.Read(samples, n, channel);
}

int AudioMixer::playingCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  // Voices whose clip is still loading are counted too.
  for (const auto& [s, v] : voices_) count += !v->paused && !v->finished;
  return count;
}

}  // namespace yw
