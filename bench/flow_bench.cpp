// The start-up chain and the radio's meter, headless.
//
// BM_LaunchToMenu: a session starting in the first scene, then frames of
// 1/60 s until the menu is the active scene (the timed bar's 1.0-1.1 s of game
// time are frames here, so what is measured is the work, not the wait).
// BM_PlayToYard: from the level menu's "play here" to the first frame of the
// yard: the loading screen, its 0.3 s wait and the yard's background load.
// BM_DemoFrame/radio: one frame of DemoGamePlay with the radio playing and
// its meter reading 1,024 samples a channel every 50 ms, against the same
// frame with the radio's component switched off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "game/ambience/vintageRadioCassete.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace yw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

SessionOptions Options(const std::string& scene) {
  SessionOptions o;
  o.scene = scene;
  o.storePath = (std::filesystem::temp_directory_path() /
                 ("yw_flow_bench_" + std::to_string(::getpid()) + ".db"))
                    .string();
  o.newStore = true;
  o.lockstep = true;
  return o;
}

void BM_LaunchToMenu(benchmark::State& state) {
  Log::SetEcho(false);
  int frames = 0;
  for (auto _ : state) {
    GameSession session(Options(""));
    std::string err;
    if (!session.Start(err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    frames = 0;
    while (session.engine().activeScene() != "MainMenu" && frames < 600) {
      session.Frame(kFrame);
      ++frames;
    }
    session.Frame(kFrame);  // the menu's first frame
    session.Shutdown();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LaunchToMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayToYard(benchmark::State& state) {
  Log::SetEcho(false);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameSession session(Options("Level_Menu"));
    std::string err;
    if (!session.Start(err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    session.Frame(kFrame);
    auto* go = session.engine().FindByPath("LevelCanvas/Yard/Go")->GetComponent<Button>();
    state.ResumeTiming();
    go->Click();
    frames = 0;
    while (session.engine().activeScene() != "GameScene" && frames < 600) {
      session.Frame(kFrame);
      ++frames;
    }
    session.Frame(kFrame);  // the yard's first frame
    state.PauseTiming();
    session.Shutdown();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_PlayToYard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoFrame(benchmark::State& state) {
  Log::SetEcho(false);
  GameSession session(Options("DemoGamePlay"));
  std::string err;
  if (!session.Start(err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  auto* radio = session.engine().FindComponent<vintageRadioCassete>();
  if (!radio) {
    state.SkipWithError("no radio in DemoGamePlay");
    return;
  }
  radio->SetEnabled(state.range(0) != 0);
  for (int i = 0; i < 120; ++i) session.Frame(kFrame);
  for (auto _ : state) session.Frame(kFrame);
  state.SetLabel(state.range(0) ? "radio on" : "radio off");
}
BENCHMARK(BM_DemoFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
