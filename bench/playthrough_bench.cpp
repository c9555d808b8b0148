// Ten minutes of headless play: the first day's scenario (trim, rake, bag,
// truck, mow, bed) up to its restart, then idle frames until ten minutes of
// 1/60 s frames have run. Every frame is timed on its own; the counters give
// the median and the longest frame (and when it came), and how long the
// session took to start against loading the game scene alone (read and built
// into a fresh engine, nothing played). One iteration is one whole run.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session/GameSession.h"
#include "app/runner/Script.h"
#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"

namespace yw {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 10 * 60 * 60;

double Since(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// The scenario's lines before its restart (a restart is a second session start).
std::string FirstDay(std::string& error) {
  std::ifstream f(YW_SOURCE_DIR "/tests/scenarios/playthrough_first_day.txt");
  if (!f) {
    error = "cannot read tests/scenarios/playthrough_first_day.txt";
    return {};
  }
  std::stringstream out;
  std::string line;
  while (std::getline(f, line) && line.rfind("restart", 0) != 0) out << line << "\n";
  return out.str();
}

void BM_TenMinutePlay(benchmark::State& state) {
  Log::SetEcho(false);
  std::string error;
  const std::string script = FirstDay(error);
  if (script.empty()) return state.SkipWithError(error.c_str());
  const std::string store = (std::filesystem::temp_directory_path() /
                             ("yw_playthrough_bench_" + std::to_string(getpid()) + ".db"))
                                .string();
  std::vector<double> frames;
  double start = 0, load = 0;
  for (auto _ : state) {
    // The scene alone: read and built, staged in an engine of its own.
    {
      SceneFileLoader loader(YW_ASSETS_DIR);
      Engine engine;
      RegisterAllTypes(engine.registry());
      const auto t = Clock::now();
      auto prepared = loader.Prepare("GameScene", error);
      std::vector<SceneObject*> roots;
      const bool built = prepared && loader.Build(engine, *prepared, roots, error);
      load = Since(t);
      if (!built) return state.SkipWithError(error.c_str());
      engine.Clear();
    }
    SessionOptions o;
    o.scene = "GameScene";
    o.storePath = store;
    o.newStore = true;
    GameSession session(o);
    auto t = Clock::now();
    if (!session.Start(error)) return state.SkipWithError(error.c_str());
    start = Since(t);
    ScriptPlayer player(session, kFrame, std::cout);
    if (!player.LoadText(script, error)) return state.SkipWithError(error.c_str());
    frames.clear();
    frames.reserve(kFrames);
    int code = 0;
    bool scripted = true;
    while (static_cast<int>(frames.size()) < kFrames) {
      t = Clock::now();
      if (scripted) {
        scripted = player.Step(code);
        if (!scripted && code != 0) return state.SkipWithError("the first day's scenario failed");
        if (!scripted) continue;  // the script ended without a frame
      } else {
        session.engine().input().BeginFrame();
        session.Frame(kFrame);
      }
      frames.push_back(Since(t));
    }
    session.Shutdown();
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix, ec);
  std::vector<double> sorted = frames;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  const auto longest = std::max_element(frames.begin(), frames.end());
  state.counters["median_us"] = median;
  state.counters["longest_us"] = *longest;
  state.counters["longest_at_s"] = static_cast<double>(longest - frames.begin()) * kFrame;
  state.counters["longest_x_median"] = *longest / median;
  state.counters["start_us"] = start;
  state.counters["scene_load_us"] = load;
  state.counters["start_x_load"] = start / load;
}
BENCHMARK(BM_TenMinutePlay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace yw
