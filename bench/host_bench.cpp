// Host bridge costs: one call through the desktop host, and delivering a
// frame's worth of queued host messages.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostBridge.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
namespace {

struct Sink : Component {
  static constexpr const char* kTypeName = "Sink";
  size_t bytes = 0;
  void Take(std::string text) { bytes += text.size(); }
};

void BM_DesktopHostCall(benchmark::State& state) {
  Log::SetEcho(false);
  DesktopHost host;
  for (auto _ : state) benchmark::DoNotOptimize(host.Call("ADShowChaPing"));
}
BENCHMARK(BM_DesktopHostCall);

// 1,000 messages posted, then one frame that delivers them all.
void BM_DeliverThousandHostMessages(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  engine.registry().Add<Sink>().Op("Take", &Sink::Take);
  DesktopHost host;
  AttachHost(engine, host);
  for (int i = 0; i < 50; ++i) engine.CreateObject("Other" + std::to_string(i));
  Sink* sink = engine.CreateObject("AdEmpty")->AddComponent<Sink>();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i) host.messages().Post({"AdEmpty", "Take", "Reward"});
    state.ResumeTiming();
    engine.RunFrame(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(sink->bytes);
}
BENCHMARK(BM_DeliverThousandHostMessages)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
