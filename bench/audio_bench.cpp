// Mixing cost: 32 playing sources (the game's own looping sounds, some
// spatial) into one 10 ms output buffer, as the sound device asks for it, and
// the frame-end copy of their settings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace yw {
namespace {

constexpr int kSources = 32;
constexpr int kBufferFrames = AudioMixer::kSampleRate / 100;  // 10 ms

// An engine with a listener and 32 looping sources, half of them spatial and
// some at a pitch other than 1, all playing on a device the benchmark drives.
struct Scene {
  Engine engine;
  AudioMixer mixer{engine, std::string(YW_ASSETS_DIR) + "/sounds"};
  std::vector<AudioSource*> sources;

  Scene() {
    mixer.AttachDevice(true);
    engine.CreateObject("Camera")->AddComponent<AudioListener>();
    const char* clips[] = {"music.wav", "mower.wav", "truck_wait.wav", "water_pour.wav",
                           "radio.wav"};
    for (int i = 0; i < kSources; ++i) {
      SceneObject* o = engine.CreateObject("Source" + std::to_string(i));
      o->SetPosition({static_cast<float>(i % 8) * 3 - 10, 0, static_cast<float>(i / 8) * 4});
      auto* s = o->AddComponent<AudioSource>();
      s->clip = clips[i % 5];
      s->loop = true;
      s->spatial = i % 2 == 1;
      s->pitch = i % 3 == 0 ? 1.0f : 0.9f + 0.05f * static_cast<float>(i % 5);
      s->volume = 0.5f;
      s->Play();
      sources.push_back(s);
    }
    mixer.Sync();
  }
  bool allPlaying() const { return mixer.playingCount() == kSources; }
};

void BM_Mix32SourcesInto10ms(benchmark::State& state) {
  Scene scene;
  if (!scene.allPlaying()) {
    state.SkipWithError("the shipped sounds did not load");
    return;
  }
  std::vector<float> out(kBufferFrames * AudioMixer::kChannels);
  for (auto _ : state) {
    scene.mixer.Mix(out.data(), kBufferFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBufferFrames * kSources);
}
BENCHMARK(BM_Mix32SourcesInto10ms)->Unit(benchmark::kMicrosecond);

void BM_Sync32Sources(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.mixer.Sync();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sync32Sources)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
