// Navigation: building the mesh of a scene from its colliders (the yard of
// the game scene, the demo stage with its surface's settings), one
// navigation update of N agents that wander (each one that has arrived gets
// a new destination a few metres away), and N wandering monsters: their
// logic alone, and their logic with the navigation update that moves them.
// Compare the medians of 10, 100 and 1,000 for the growth.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/session/GameSession.h"
#include "game/creatures/MonsterWanderAI.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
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
  // The scene's own surface settings, where it has a surface.
  NavMeshBuildSettings settings;
  if (const auto* surface = s->engine().FindComponent<NavMeshSurface>())
    settings = surface->buildSettings();
  std::string err;
  for (auto _ : state) {
    if (!s->navigation().BuildFromScene(settings, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
  }
  state.counters["polygons"] = static_cast<double>(s->navigation().polygonCount());
}
BENCHMARK_CAPTURE(BuildScene, GameScene, std::string("GameScene"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildScene, DemoGamePlay, std::string("DemoGamePlay"))
    ->Unit(benchmark::kMillisecond);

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

// N monsters as the demo has them (wander radius 8, stands of 2 to 5 s) on
// the yard's mesh, each with its agent and an animation player taking
// "walk"; run for ten seconds first, so stands and walks are mixed.
struct Monsters {
  std::unique_ptr<GameSession> session;
  std::vector<MonsterWanderAI*> ais;

  bool Make(int n, const char* tag) {
    session = Session("GameScene", tag);
    std::string err;
    if (!session || !session->navigation().BuildFromScene(NavMeshBuildSettings{}, err))
      return false;
    Engine& e = session->engine();
    SceneObject* group = e.CreateObject("Monsters");
    NavMeshHit hit;
    while (ais.size() < static_cast<size_t>(n)) {
      const Vec3 p(e.random().Range(-20.0f, 20.0f), 0, e.random().Range(-25.0f, 15.0f));
      if (!session->navigation().SamplePosition(p, 1, hit)) continue;
      SceneObject* o = e.CreateObject("Monster", group);
      o->SetPosition(hit.position);
      auto* agent = o->AddComponent<NavMeshAgent>();
      agent->speed = 1.8f;
      agent->radius = 0.5f;
      auto* anim = o->AddComponent<AnimationPlayer>();
      AnimParameter walk;
      walk.name = "walk";
      walk.type = AnimParamType::Bool;
      anim->parameters().Declare({walk});
      auto* ai = o->AddComponent<MonsterWanderAI>();
      ai->wanderRadius = 8;
      ais.push_back(ai);
    }
    for (int i = 0; i < 600; ++i) session->Frame(1 / 60.0f);
    return true;
  }
  void Logic() {
    for (auto* ai : ais) ai->Update();
  }
  void Navigation() { session->navigation().Update(1 / 60.0f); }
  double walking() const {
    int n = 0;
    for (auto* ai : ais) n += ai->currentState() == MonsterWanderAI::PatrolState::Moving;
    return n;
  }
};

// The monsters' own step alone (timed by hand); the navigation update that
// moves them runs between the timed parts.
void MonsterLogic(benchmark::State& state) {
  Monsters m;
  if (!m.Make(static_cast<int>(state.range(0)), "monster_logic")) {
    state.SkipWithError("no navigation mesh for the yard");
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    m.Logic();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    m.Navigation();
  }
  state.counters["walking"] = m.walking();
}
BENCHMARK(MonsterLogic)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One frame's worth of both: the monsters' step, then the navigation update.
void MonsterLogicAndNavigation(benchmark::State& state) {
  Monsters m;
  if (!m.Make(static_cast<int>(state.range(0)), "monster_nav")) {
    state.SkipWithError("no navigation mesh for the yard");
    return;
  }
  for (auto _ : state) {
    m.Logic();
    m.Navigation();
  }
  state.counters["walking"] = m.walking();
}
BENCHMARK(MonsterLogicAndNavigation)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
