// One frame of the game scene, headless: every hook, one 0.02 s physics step
// with its trigger reports, the dirt tally's seven tag counts and the store's
// commit. Once with the yard as the templates lay it out, once with ten times
// its bushes, grass patches and litter spots (nine copies of each, spread over
// the lawn). Compare the medians for the cost of a bigger yard.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/session/GameSession.h"
#include "game/cleaning/CanvasMusorScore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {
namespace {

constexpr float kFrame = 0.02f;  // exactly one physics step per frame

const char* kYardGroups[] = {"Cleaning/GrassPatches", "Cleaning/LitterSpots", "Cleaning/Bushes"};

std::string StorePath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("yw_frame_bench_" + std::to_string(getpid()) + "_" + name + ".db"))
      .string();
}

// Adds `copies` copies of every bush, patch and spot, keeping each one's
// height and turn. Packed: each at a random spot of the same lawn (x and z
// within -19..19), so the yard gets ten times as dense and overlaps grow with
// the square of the count. Spread: copy k stands k yard-widths east of its
// original, as in ten yards side by side, so density stays the same.
enum class Layout { kPacked, kSpread };

bool GrowYard(Engine& e, int copies, Layout layout, std::string& error) {
  for (const char* path : kYardGroups) {
    SceneObject* group = e.FindByPath(path);
    if (!group) {
      error = std::string("no ") + path + " in the game scene";
      return false;
    }
    const std::vector<SceneObject*> originals(group->children().begin(), group->children().end());
    for (int k = 0; k < copies; ++k)
      for (SceneObject* o : originals) {
        const Vec3 at = layout == Layout::kSpread
                            ? o->position() + Vec3(45.0f * static_cast<float>(k + 1), 0, 0)
                            : Vec3(e.random().Range(-19.0f, 19.0f), o->position().y,
                                   e.random().Range(-19.0f, 19.0f));
        e.Instantiate(*o, at, o->rotation(), group);
      }
  }
  return true;
}

void GameFrame(benchmark::State& state, int scale, Layout layout = Layout::kPacked) {
  Log::SetEcho(false);
  SessionOptions opt;
  opt.scene = "GameScene";  // not the start-up scenes the build list begins with
  opt.storePath = StorePath(scale == 1                  ? "default"
                            : layout == Layout::kSpread ? "spread"
                                                        : "tenfold");
  opt.newStore = true;
  GameSession session(opt);
  std::string error;
  if (!session.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine& e = session.engine();
  if (scale > 1 && !GrowYard(e, scale - 1, layout, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* tally = e.FindComponent<CanvasMusorScore>(true);
  if (!tally) {
    state.SkipWithError("the game scene has no shown dirt tally");
    return;
  }
  for (int i = 0; i < 30; ++i) session.Frame(kFrame);  // past every Start and first report
  const size_t patches = e.CountWithTag("GR");
  PhysicsWorld* physics = PhysicsWorld::Of(e);
  const uint64_t testsBefore = physics ? physics->exactTestCount() : 0;
  for (auto _ : state) {
    session.Frame(kFrame);
    benchmark::DoNotOptimize(tally->res);
  }
  state.counters["patches"] = static_cast<double>(patches);
  state.counters["bushes"] = static_cast<double>(e.CountWithTag("ParentGrass"));
  state.counters["spots"] = static_cast<double>(e.CountWithTag("ParentMusor"));
  state.counters["objects"] = static_cast<double>(e.objectCount());
  if (PhysicsWorld* world = physics) {
    // Exact overlap tests a frame: pairs that did not change are not retested.
    state.counters["exact_tests"] =
        benchmark::Counter(static_cast<double>(world->exactTestCount() - testsBefore),
                           benchmark::Counter::kAvgIterations);
    const auto overlaps = static_cast<double>(world->overlapCount());
    state.counters["overlaps"] = overlaps;
    // The frame's time shared out over the overlaps going on: falls as
    // reports get cheaper.
    state.counters["frame_per_overlap"] = benchmark::Counter(
        overlaps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  session.Shutdown();
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(opt.storePath + suffix, ec);
}

void BM_GameFrameDefaultYard(benchmark::State& state) {
  GameFrame(state, 1);
}
void BM_GameFrameTenfoldYard(benchmark::State& state) {
  GameFrame(state, 10);
}
void BM_GameFrameTenYardsSideBySide(benchmark::State& state) {
  GameFrame(state, 10, Layout::kSpread);
}
BENCHMARK(BM_GameFrameDefaultYard)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GameFrameTenfoldYard)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_GameFrameTenYardsSideBySide)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace yw
