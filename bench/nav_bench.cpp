// Navigation: building the mesh of a scene from its colliders (the yard of
// the game scene), and one navigation update of N agents that wander: each
// one that has arrived gets a new destination a few metres away. Compare the
// medians of 10, 100 and 1,000 agents for the growth.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/session/GameSession.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"

namespace yw {
namespace {

std::unique_ptr<GameSession> Session(const std::string& scene, const char* tag) {
  Log::SetEcho(false);
  SessionOptions opt;
  opt.scene = scene;
  opt.newStore = true;
  opt.storePath = (std::filesystem::temp_directory_path() /
                   ("yw_nav_bench_" + std::to_string(getpid()) + "_" + tag + ".db"))
                      .string();
  auto s = std::make_unique<GameSession>(opt);
  std::string err;
  if (!s->Start(err)) return nullptr;
  s->Frame(1 / 60.0f);
  return s;
}

void BuildScene(benchmark::State& state, const std::string& scene) {
  auto s = Session(scene, "build");
  if (!s) {
    state.SkipWithError(("scene " + scene + " did not load").c_str());
    return;
  }
  std::string err;
  for (auto _ : state) {
    if (!s->navigation().BuildFromScene(NavMeshBuildSettings{}, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
  }
  state.counters["polygons"] = static_cast<double>(s->navigation().polygonCount());
}
BENCHMARK_CAPTURE(BuildScene, GameScene, std::string("GameScene"))->Unit(benchmark::kMillisecond);

void WanderingAgents(benchmark::State& state) {
  auto s = Session("GameScene", "agents");
  std::string err;
  if (!s || !s->navigation().BuildFromScene(NavMeshBuildSettings{}, err)) {
    state.SkipWithError("no navigation mesh for the yard");
    return;
  }
  NavigationWorld& nav = s->navigation();
  Engine& e = s->engine();
  SceneObject* group = e.CreateObject("Agents");
  std::vector<NavMeshAgent*> agents;
  NavMeshHit hit;
  while (agents.size() < static_cast<size_t>(state.range(0))) {
    const Vec3 p(e.random().Range(-20.0f, 20.0f), 0, e.random().Range(-25.0f, 15.0f));
    if (!nav.SamplePosition(p, 1, hit)) continue;
    SceneObject* o = e.CreateObject("Agent", group);
    o->SetPosition(hit.position);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->stoppingDistance = 0.1f;
    agents.push_back(a);
  }
  auto wander = [&] {
    for (auto* a : agents)
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) {
        const Vec3 at = a->object().position();
        const Vec3 p = at + Vec3(e.random().Range(-6.0f, 6.0f), 0, e.random().Range(-6.0f, 6.0f));
        if (nav.SamplePosition(p, 1, hit)) a->SetDestination(hit.position);
      }
  };
  for (int i = 0; i < 30; ++i) {  // everyone placed and under way
    wander();
    nav.Update(1 / 60.0f);
  }
  for (auto _ : state) {
    wander();
    nav.Update(1 / 60.0f);
  }
  state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(WanderingAgents)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
