// Ten minutes of headless play: the first day's scenario (trim, rake, bag,
// truck, mow, bed) up to its restart, then idle frames until ten minutes of
// 1/60 s frames have run. Every frame is timed on its own, in wall-clock and
// in this thread's CPU time; the counters give the median and the longest
// frame of each (and when the longest came), and how long the session took to
// start against loading the game scene alone (read and built into a fresh
// engine, nothing played). A long wall time with a short CPU time is the
// thread waiting (descheduled on a busy machine, or blocked), not work. The
// ten longest frames are printed; the profiled run also times every frame's
// phases (FrameProfile) and prints where the longest frames' time went. One
// iteration is one whole run. A single run's longest frame is as often the
// machine's noise as the game's work, so a third case (TenMinutePlayMinOfRuns)
// plays the same deterministic run several times and keeps each frame's least
// CPU time: the median and longest of those, and their ratio, are the game's
// own frame costs; the single-run counters are left as they are beside it.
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

#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "game/GameTypes.h"
#include "platform/core/FrameProfile.h"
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

struct Frame {
  double wall = 0, cpu = 0;  // microseconds: wall clock, this thread's CPU time
  PhaseTimes phases;         // filled when the run is profiled
};

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// One whole run into `frames`, and the session's start and the scene's load
// alone (microseconds). With `phases`, every frame's phases are timed too.
bool PlayOnce(const std::string& script, const std::string& store, FrameProfile* phases,
              std::vector<Frame>& frames, double& start, double& load, std::string& error) {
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
    if (!built) return false;
    engine.Clear();
  }
  SessionOptions o;
  o.scene = "GameScene";
  o.storePath = store;
  o.newStore = true;
  GameSession session(o);
  auto t = Clock::now();
  if (!session.Start(error)) return false;
  start = Since(t);
  if (phases) session.engine().SetFrameProfile(phases);
  ScriptPlayer player(session, kFrame, std::cout);
  if (!player.LoadText(script, error)) return false;
  frames.clear();
  frames.reserve(kFrames);
  int code = 0;
  bool scripted = true;
  while (static_cast<int>(frames.size()) < kFrames) {
    t = Clock::now();
    const double cpu = FrameProfile::ThreadCpuUs();
    if (scripted) {
      scripted = player.Step(code);
      if (!scripted && code != 0) {
        error = "the first day's scenario failed";
        return false;
      }
      if (!scripted) continue;  // the script ended without a frame
    } else {
      session.engine().input().BeginFrame();
      session.Frame(kFrame);
    }
    Frame f;
    f.wall = Since(t);
    f.cpu = FrameProfile::ThreadCpuUs() - cpu;
    if (phases) f.phases = phases->last();
    frames.push_back(f);
  }
  session.engine().SetFrameProfile(nullptr);
  session.Shutdown();
  return true;
}

std::string StorePath() {
  return (std::filesystem::temp_directory_path() /
          ("yw_playthrough_bench_" + std::to_string(getpid()) + ".db"))
      .string();
}

void RemoveStore(const std::string& store) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix, ec);
}

// What every case's runs share: the first day's script, a store of this
// process's own (removed with its journal files however the case ends) and
// the last error.
struct Plays {
  std::string script, store = StorePath(), error;
  Plays() {
    Log::SetEcho(false);
    script = FirstDay(error);
  }
  ~Plays() { RemoveStore(store); }
  bool Run(FrameProfile* phases, std::vector<Frame>& frames, double& start, double& load) {
    return PlayOnce(script, store, phases, frames, start, load, error);
  }
};

// One whole run. With `profile`, every frame's phases are timed too, and the
// longest frames are printed with where their time went.
void TenMinutePlay(benchmark::State& state, bool profile) {
  Plays plays;
  if (plays.script.empty()) return state.SkipWithError(plays.error.c_str());
  std::vector<Frame> frames;
  double start = 0, load = 0;
  FrameProfile phases;
  for (auto _ : state)
    if (!plays.Run(profile ? &phases : nullptr, frames, start, load))
      return state.SkipWithError(plays.error.c_str());
  std::vector<double> wall, cpu;
  for (const Frame& f : frames) {
    wall.push_back(f.wall);
    cpu.push_back(f.cpu);
  }
  const double median = Median(wall), cpuMedian = Median(cpu);
  const auto longest = std::max_element(wall.begin(), wall.end());
  const auto longestCpu = std::max_element(cpu.begin(), cpu.end());
  state.counters["median_us"] = median;
  state.counters["longest_us"] = *longest;
  state.counters["longest_at_s"] = static_cast<double>(longest - wall.begin()) * kFrame;
  state.counters["longest_x_median"] = *longest / median;
  state.counters["longest_cpu_us"] = frames[static_cast<size_t>(longest - wall.begin())].cpu;
  state.counters["cpu_median_us"] = cpuMedian;
  state.counters["cpu_longest_us"] = *longestCpu;
  state.counters["cpu_longest_x_median"] = *longestCpu / cpuMedian;
  state.counters["start_us"] = start;
  state.counters["scene_load_us"] = load;
  state.counters["start_x_load"] = start / load;

  // The ten longest frames, with (when profiled) their phases (wall / CPU
  // microseconds); what the phases do not cover is the runner's own work
  // between frames.
  if (profile) {
    PhaseTimes mean;
    for (const Frame& f : frames)
      for (size_t p = 0; p < mean.wallUs.size(); ++p) {
        mean.wallUs[p] += f.phases.wallUs[p] / static_cast<double>(frames.size());
        mean.cpuUs[p] += f.phases.cpuUs[p] / static_cast<double>(frames.size());
      }
    std::cerr << "mean frame:";
    for (size_t p = 0; p < mean.wallUs.size(); ++p)
      std::cerr << " " << FramePhaseName(static_cast<FramePhase>(p)) << " " << mean.wallUs[p] << "/"
                << mean.cpuUs[p];
    std::cerr << "\n";
  }
  const size_t kShown = std::min<size_t>(profile ? 40 : 10, frames.size());
  std::vector<size_t> order(frames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::partial_sort(order.begin(), order.begin() + kShown, order.end(),
                    [&](size_t a, size_t b) { return frames[a].wall > frames[b].wall; });
  std::cerr << (profile ? "profiled" : "plain") << " run, longest frames (median " << median
            << " us):\n";
  for (size_t k = 0; k < kShown; ++k) {
    const Frame& f = frames[order[k]];
    double covered = 0;
    std::cerr << "  frame " << order[k] << " at " << static_cast<double>(order[k]) * kFrame
              << " s: " << f.wall << " us wall, " << f.cpu << " us cpu, " << f.phases.logLines
              << " log line(s):";
    for (size_t p = 0; p < static_cast<size_t>(FramePhase::Count); ++p) {
      covered += f.phases.wallUs[p];
      if (f.phases.wallUs[p] >= 0.05 * f.wall)
        std::cerr << " " << FramePhaseName(static_cast<FramePhase>(p)) << " " << f.phases.wallUs[p]
                  << "/" << f.phases.cpuUs[p];
    }
    if (profile) std::cerr << " runner " << f.wall - covered;
    std::cerr << "\n";
  }
}

void BM_TenMinutePlay(benchmark::State& state) {
  TenMinutePlay(state, false);
}
BENCHMARK(BM_TenMinutePlay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The same run with every frame's phases timed (a little slower per frame).
void BM_TenMinutePlayProfiled(benchmark::State& state) {
  TenMinutePlay(state, true);
}
BENCHMARK(BM_TenMinutePlayProfiled)->Unit(benchmark::kMillisecond)->Iterations(1);

// The play is deterministic: every run plays the same frames with the same
// work. This case plays it kRuns times and keeps, for each frame, its least
// CPU time over the runs: the game's own cost of that frame, with the
// machine's noise (another process's burst, a cold cache after a descheduling)
// mostly taken out. Its counters are the median and the longest of those
// per-frame minimums, which frame the longest is, and their ratio; the fifteen
// longest are printed. The single-run counters above stay what they are.
void BM_TenMinutePlayMinOfRuns(benchmark::State& state) {
  constexpr int kRuns = 6;
  Plays plays;
  if (plays.script.empty()) return state.SkipWithError(plays.error.c_str());
  std::vector<Frame> frames;
  std::vector<double> least;
  double start = 0, load = 0;
  for (auto _ : state) {
    least.clear();
    for (int run = 0; run < kRuns; ++run) {
      if (!plays.Run(nullptr, frames, start, load)) return state.SkipWithError(plays.error.c_str());
      if (least.empty()) least.assign(frames.size(), frames.empty() ? 0 : frames[0].cpu);
      for (size_t i = 0; i < frames.size(); ++i) least[i] = std::min(least[i], frames[i].cpu);
    }
  }
  const double median = Median(least);
  const auto longest = std::max_element(least.begin(), least.end());
  state.counters["min_cpu_median_us"] = median;
  state.counters["min_cpu_longest_us"] = *longest;
  state.counters["min_cpu_longest_frame"] = static_cast<double>(longest - least.begin());
  state.counters["min_cpu_longest_x_median"] = *longest / median;
  const size_t kShown = std::min<size_t>(15, least.size());
  std::vector<size_t> order(least.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::partial_sort(order.begin(), order.begin() + kShown, order.end(),
                    [&](size_t a, size_t b) { return least[a] > least[b]; });
  std::cerr << "least CPU of each frame over " << kRuns << " runs, longest (median " << median
            << " us):\n";
  for (size_t k = 0; k < kShown; ++k)
    std::cerr << "  frame " << order[k] << " at " << static_cast<double>(order[k]) * kFrame
              << " s: " << least[order[k]] << " us cpu\n";
}
BENCHMARK(BM_TenMinutePlayMinOfRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace yw
