// Engine frame cost with a large tagged scene, and loading the game scene.
#include <benchmark/benchmark.h>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"

namespace yw {
namespace {

const char* kTags[] = {"Musor", "ParentMusor", "GR", "GR_Dis", "grass", "ParentGrass", "Meshok"};

// Counts the seven tags every frame, as the dirt tally does.
struct TagCounter : Component {
  static constexpr const char* kTypeName = "TagCounter";
  size_t total = 0;
  void Update() override {
    total = 0;
    for (const char* t : kTags) total += engine().CountWithTag(t);
  }
};

struct Idle : Component {
  static constexpr const char* kTypeName = "Idle";
  int n = 0;
  void Update() override { ++n; }
};

void BM_FrameTenThousandTaggedObjects(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) {
    SceneObject* o = engine.CreateObject("Item" + std::to_string(i));
    o->SetTag(kTags[i % 7]);
    if (i % 10 == 0) o->AddComponent<Idle>();  // a thousand ordinary per-frame hooks
  }
  auto* counter = engine.CreateObject("Tally")->AddComponent<TagCounter>();
  for (auto _ : state) {
    engine.RunFrame(1.0f / 60.0f);
    benchmark::DoNotOptimize(counter->total);
  }
  if (counter->total != 10000) state.SkipWithError("tag counts are wrong");
}
BENCHMARK(BM_FrameTenThousandTaggedObjects)->Unit(benchmark::kMicrosecond);

void BM_LoadGameScene(benchmark::State& state) {
  Log::SetEcho(false);
  SceneFileLoader loader(YW_ASSETS_DIR);
  for (auto _ : state) {
    state.PauseTiming();  // each engine has its registry: filling it is not the load
    Engine engine;
    RegisterAllTypes(engine.registry());
    state.ResumeTiming();
    engine.SetSceneLoader(&loader);
    if (!engine.LoadScene("GameScene")) {
      state.SkipWithError("GameScene did not load");
      break;
    }
    benchmark::DoNotOptimize(engine.objectCount());
  }
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace yw
