// The saved yard, the placement previews and the garden, in the game scene
// (headless):
//  - saving a yard of 1,000 placed objects (swings, trampolines, barrels, dug
//    beds and flowers mixed), the store's end-of-frame commit included: once
//    with every object moved since the last save (every key rewritten), once
//    with nothing changed;
//  - loading that yard (what the scene start does: 1,000 copies made);
//  - one frame of exactly one physics step with all nine placement previews
//    shown and the watering can's stream running, against the same frame
//    without them;
//  - one frame with 200 planted flowers, against the frame without.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/session/GameSession.h"
#include "game/garden/LeikaParent.h"
#include "game/player/ControllItems.h"
#include "game/shop/SaveAndLoadGame.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/ParticleEmitter.h"
#include "platform/store/SettingsStore.h"

namespace yw {
namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame

struct Scene {
  explicit Scene(const char* name) {
    Log::SetEcho(false);
    opt.storePath = (std::filesystem::temp_directory_path() /
                     ("yw_garden_bench_" + std::to_string(getpid()) + "_" + name + ".db"))
                        .string();
    opt.newStore = true;
    session = std::make_unique<GameSession>(opt);
    ok = session->Start(error);
    if (!ok) return;
    for (int i = 0; i < 30; ++i) session->Frame(kFrame);
    saver = session->engine().FindComponent<SaveAndLoadGame>();
    items = session->engine().FindComponent<ControllItems>();
    if (!saver || !items) {
      ok = false;
      error = "the game scene has no SaveAndLoadGame or ControllItems";
    }
  }
  ~Scene() {
    session->Shutdown();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(opt.storePath + suffix, ec);
  }
  Engine& engine() { return session->engine(); }
  SceneObject* Add(const Handle<SceneObject>& tmpl, const Vec3& at) {
    SceneObject* o = engine().Instantiate(*tmpl.get(), at, tmpl->rotation());
    o->SetShown(true);
    return o;
  }
  // 1,000 objects on a grid far outside the yard (no overlaps with it).
  void FillYard() {
    const Handle<SceneObject>* kinds[] = {
        &saver->PrefabKachel,  &saver->PrefabBat1,    &saver->PrefabBat2,    &saver->PrefabBoch,
        &saver->PrefabEarth,   &saver->PrefabEarth,   &saver->PrefabFlower1, &saver->PrefabFlower2,
        &saver->PrefabFlower3, &saver->PrefabFlower4, &saver->PrefabFlower5, &saver->PrefabEarth};
    for (int i = 0; i < 1000; ++i) {
      const Handle<SceneObject>& t = *kinds[i % 12];
      Add(t, Vec3(200.0f + 4.0f * static_cast<float>(i % 40), 0,
                  200.0f + 4.0f * static_cast<float>(i / 40)));
    }
    session->Frame(kFrame);
  }
  SessionOptions opt;
  std::unique_ptr<GameSession> session;
  SaveAndLoadGame* saver = nullptr;
  ControllItems* items = nullptr;
  std::string error;
  bool ok = false;
};

const char* kSavedTags[] = {"Swing",   "Ba1",     "Bat2",    "Earth",   "WaterBochka",
                            "Flower1", "Flower2", "Flower3", "Flower4", "Flower5"};

void BM_SaveYard1000(benchmark::State& state) {
  const bool moved = state.range(0) != 0;
  Scene s(moved ? "save_moved" : "save_same");
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  s.FillYard();
  std::vector<SceneObject*> all;
  for (const char* tag : kSavedTags)
    for (SceneObject* o : s.engine().FindAllWithTag(tag)) all.push_back(o);
  SettingsStore& store = s.session->store();
  s.saver->OnSaveGame2();
  store.Commit();
  float dy = 0.001f;
  for (auto _ : state) {
    if (moved) {
      state.PauseTiming();
      for (SceneObject* o : all) o->SetPosition(o->position() + Vec3(0, dy, 0));
      dy = -dy;
      state.ResumeTiming();
    }
    s.saver->OnSaveGame2();
    store.Commit();
  }
  state.counters["objects"] = static_cast<double>(all.size());
}

void BM_LoadYard1000(benchmark::State& state) {
  Scene s("load");
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  s.FillYard();
  s.saver->OnSaveGame2();
  s.session->store().Commit();
  auto clear = [&] {
    for (const char* tag : kSavedTags)
      for (SceneObject* o : s.engine().FindAllWithTag(tag)) s.engine().Destroy(o);
  };
  clear();
  for (auto _ : state) {
    s.saver->Start();  // what the scene start runs
    state.PauseTiming();
    benchmark::DoNotOptimize(s.saver->restoredCount());
    clear();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(s.saver->restoredCount());
}

void BM_FramePreviewsAndStream(benchmark::State& state) {
  const bool on = state.range(0) != 0;
  Scene s(on ? "previews" : "plain");
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  ParticleEmitter* stream = nullptr;
  if (on) {
    ControllItems* c = s.items;
    for (auto* h : {&c->SwingCheskObject, &c->Bat1CheskObject, &c->Bat2CheskObject,
                    &c->FlowerObject1, &c->FlowerObject2, &c->FlowerObject3, &c->FlowerObject4,
                    &c->FlowerObject5, &c->BochkaObject})
      SetShown(*h, true);
    SetShown(c->Leika, true);
    auto* can = c->Leika->GetComponent<LeikaParent>();
    can->Water = 1e9f;  // never runs dry while measured
    can->OnLeika();
    stream = can->PatricleWater->GetComponent<ParticleEmitter>();
  }
  for (int i = 0; i < 120; ++i) s.session->Frame(kFrame);  // the stream at its full length
  for (auto _ : state) s.session->Frame(kFrame);
  if (stream) state.counters["particles"] = static_cast<double>(stream->particles().size());
}

void BM_FrameFlowers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s(n ? "flowers" : "noflowers");
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  const Handle<SceneObject>* kinds[] = {&s.saver->PrefabFlower1, &s.saver->PrefabFlower2,
                                        &s.saver->PrefabFlower3, &s.saver->PrefabFlower4,
                                        &s.saver->PrefabFlower5};
  // 200 flowers on a 20 x 10 grid in the yard's lawn, 0.62 apart.
  for (int i = 0; i < n; ++i)
    s.Add(*kinds[i % 5], Vec3(-6.0f + 0.62f * static_cast<float>(i % 20), 0.05f,
                              -14.0f + 0.62f * static_cast<float>(i / 20)));
  for (int i = 0; i < 30; ++i) s.session->Frame(kFrame);
  for (auto _ : state) s.session->Frame(kFrame);
  state.counters["flowers"] = static_cast<double>(n);
}

BENCHMARK(BM_SaveYard1000)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadYard1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FramePreviewsAndStream)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameFlowers)
    ->Arg(0)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace yw
