// Frames of the windowed game under the window's real renderer: the game
// scene with shadows on and off, with and without its interface, against an
// empty scene (a camera and the sky, no interface) drawn the same way. Each
// frame runs the game, draws, swaps and waits for the drawing to finish. Needs a display; under CI
// run it with xvfb-run (Mesa's software renderer).
#include <benchmark/benchmark.h>

#if YW_HAVE_WINDOW
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "app/session/GameSession.h"
#include "app/window/core/Batches.h"
#include "app/window/core/SceneView.h"
#include "app/window/core/ShadowMap.h"
#include "app/window/gl/GameWindow.h"
#include "app/window/gl/Gl.h"
#include "game/StoredKeys.h"
#include "platform/core/Log.h"
#include "platform/render/Shape.h"

namespace yw {
namespace {

// One window for the whole run (one GL context per process).
GameWindow* Window(std::string& error) {
  static std::unique_ptr<GameWindow> window;
  static std::string openError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    Log::SetEcho(false);
    window = std::make_unique<GameWindow>();
    if (!window->Open("Yardwork bench", 1280, 720, YW_ASSETS_DIR "/images", openError))
      window.reset();
  }
  error = openError;
  return window.get();
}

// A new store of this run's own (two benches at once must not share one),
// removed with its journal files however the run ends, after the session.
struct BenchStore {
  std::string path;
  BenchStore(SessionOptions& so, const char* kind)
      : path("/tmp/yw_window_bench_" + std::string(kind) + std::to_string(getpid()) + ".db") {
    so.storePath = path;
    so.newStore = true;
  }
  ~BenchStore() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::remove((path + suffix).c_str());
  }
};

void Frames(benchmark::State& state, GameWindow& window, GameSession* session, Engine& engine,
            const GameWindow::DrawOptions& o, bool draw = true,
            const std::function<void()>& eachFrame = {}) {
  // The whole process's CPU time, the software renderer's threads included:
  // on a shared machine it tells the raster cost better than the wall clock.
  auto processSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  auto wallSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  // The wall time in the window's drawing (this thread recording the frame,
  // the interface's too) and in the swap, which waits for the software
  // renderer's threads to shade what they have not yet and shows the picture.
  double drawing = 0, swapping = 0;
  const double cpu0 = processSeconds();
  for (auto _ : state) {
    if (eachFrame) eachFrame();
    if (session) {
      engine.input().BeginFrame();
      session->Frame(1.0f / 60.0f);
    } else {
      engine.RunFrame(1.0f / 60.0f);
    }
    if (!draw) continue;
    const double drawStart = wallSeconds();
    window.Draw(engine, o);
    const double swapStart = wallSeconds();
    window.Swap();
    glFinish();
    drawing += swapStart - drawStart;
    swapping += wallSeconds() - swapStart;
  }
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
  auto perFrame = [](double seconds) {
    return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  };
  state.counters["process_cpu_ms"] = perFrame(processSeconds() - cpu0);
  if (!draw) return;
  state.counters["draw_ms"] = perFrame(drawing);
  state.counters["swap_ms"] = perFrame(swapping);
  const RenderStats& s = window.sceneStats();
  state.counters["draws"] = s.drawCalls();
  state.counters["shadow_draws"] = s.shadow.drawCalls;
  state.counters["instances"] = s.instances();
  state.counters["triangles"] = static_cast<double>(s.triangles());
  state.counters["shadow_redraws"] = static_cast<double>(window.shadowRedraws());
  if (!o.ui) return;
  const UiRenderer::Stats& ui = window.uiStats();
  state.counters["ui_vertices"] = ui.vertices;
  state.counters["ui_triangles"] = ui.triangles;
  state.counters["ui_draws"] = ui.draws;
}

void BM_EmptyScene(benchmark::State& state) {
  std::string error;
  GameWindow* window = Window(error);
  if (!window) return state.SkipWithError(error.c_str());
  Engine engine;
  SceneObject* cam = engine.CreateObject("Camera");
  cam->SetLocalPosition(Vec3(0, 1.6f, -8));
  cam->AddComponent<Camera>();
  Frames(state, *window, nullptr, engine, {});
}
BENCHMARK(BM_EmptyScene)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

// The game scene as the player first sees it.
// `moveCaster`: a tree steps half a millimetre to and fro every frame, so the
// shadow map is drawn again each frame, as while the truck drives or a
// creature walks.
void GameScene(benchmark::State& state, bool shadows, bool ui, bool draw = true,
               bool moveCaster = false) {
  std::string error;
  GameWindow* window = Window(error);
  if (!window) return state.SkipWithError(error.c_str());
  SessionOptions so;
  so.scene = "GameScene";  // not the start-up scenes the build list begins with
  const BenchStore store(so, "");
  GameSession session(so);
  if (!session.Start(error)) return state.SkipWithError(error.c_str());
  // The yard and its HUD, as the window's screenshot check shows them: the
  // tutorial page and the reward chest offered at start closed (the chest
  // comes up in the first half second and dims the whole screen under a
  // panel of its own while it is open).
  for (int i = 0; i < 60; ++i) session.Frame(1.0f / 60.0f);
  for (const char* panel : {"Tutorial/Panel", "AdModule/ChestPanel_H"})
    if (SceneObject* p = session.engine().FindByPath(panel)) p->SetShown(false);
  stored::Set(&session.store(), keys::Shad, !shadows);  // the rig applies it next frame
  GameWindow::DrawOptions o;
  o.ui = ui;
  SceneObject* tree = moveCaster ? session.engine().FindByPath("Yard/Trees/TreeWest") : nullptr;
  if (moveCaster && !tree) return state.SkipWithError("no Yard/Trees/TreeWest to move");
  int frame = 0;
  auto step = [&] {
    tree->SetLocalPosition(tree->localPosition() + Vec3(++frame % 2 ? 5e-4f : -5e-4f, 0, 0));
  };
  Frames(state, *window, &session, session.engine(), o, draw,
         moveCaster ? std::function<void()>(step) : std::function<void()>());
  session.Shutdown();
}
void BM_GameSceneShadowsOn(benchmark::State& s) {
  GameScene(s, true, true);
}
void BM_GameSceneShadowsOff(benchmark::State& s) {
  GameScene(s, false, true);
}
// Without the interface, against the empty scene (which has none either).
void BM_GameSceneShadowsOnNoInterface(benchmark::State& s) {
  GameScene(s, true, false);
}
void BM_GameSceneShadowsOffNoInterface(benchmark::State& s) {
  GameScene(s, false, false);
}
// A caster moves every frame: the shadow map is drawn each time.
void BM_GameSceneShadowsRedrawn(benchmark::State& s) {
  GameScene(s, true, true, true, true);
}
// The game's own work in those frames, nothing drawn.
void BM_GameSceneNotDrawn(benchmark::State& s) {
  GameScene(s, true, true, false);
}
BENCHMARK(BM_GameSceneShadowsOn)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_GameSceneShadowsOff)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_GameSceneShadowsOnNoInterface)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->UseRealTime();
BENCHMARK(BM_GameSceneShadowsOffNoInterface)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->UseRealTime();
BENCHMARK(BM_GameSceneShadowsRedrawn)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_GameSceneNotDrawn)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

// What the renderer works out on the CPU before its first draw call, for the
// game scene's first view: the scene walk, the shadow map's check and the
// batches of every pass (the casters too, as in a frame that draws the map).
// No window needed; unlike the frames above it does not depend on the
// software renderer's threads, so it shows changes to that work on a busy
// machine.
void BM_GameSceneGathered(benchmark::State& state) {
  Log::SetEcho(false);
  SessionOptions so;
  so.scene = "GameScene";
  const BenchStore store(so, "gather_");
  GameSession session(so);
  std::string error;
  if (!session.Start(error)) return state.SkipWithError(error.c_str());
  for (int i = 0; i < 60; ++i) session.Frame(1.0f / 60.0f);
  SceneFrame frame;
  BatchList batches;
  ShadowMapCache shadows;
  for (auto _ : state) {
    CollectScene(session.engine(), 1280.0f / 720.0f, frame);
    const Mat4 viewProj = frame.view.projection * frame.view.view;
    batches.clear();
    const ShadowMapCache::Result light = shadows.Update(frame, 2048);
    AddBatches(frame.opaque, light.viewProj, BatchOrder::ByMesh, true, batches, 2048);
    AddBatches(frame.opaque, viewProj, BatchOrder::ByMesh, false, batches);
    AddBatches(frame.transparent, viewProj, BatchOrder::Kept, false, batches);
    AddBatches(frame.heldOpaque, viewProj, BatchOrder::ByMesh, false, batches);
    AddBatches(frame.heldTransparent, viewProj, BatchOrder::Kept, false, batches);
    benchmark::DoNotOptimize(batches.instances.data());
  }
  state.counters["shapes"] =
      static_cast<double>(frame.opaque.size() + frame.transparent.size() + frame.heldOpaque.size() +
                          frame.heldTransparent.size());
  state.counters["instances"] = static_cast<double>(batches.instances.size());
  session.Shutdown();
}
BENCHMARK(BM_GameSceneGathered)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
}  // namespace yw
#endif
