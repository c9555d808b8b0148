// Physics cost in a yard-sized world: a physics step with 200 static
// colliders, 20 trigger volumes and the walking player, and ray casts.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace yw {
namespace {

// Counts what its trigger volume reports, so the reports are real work.
struct Counter : Component {
  static constexpr const char* kTypeName = "Counter";
  size_t reports = 0;
  void OnTriggerEnter(const TriggerContact&) override { ++reports; }
  void OnTriggerStay(const TriggerContact&) override { ++reports; }
  void OnTriggerExit(const TriggerContact&) override { ++reports; }
};

// A 40 x 40 m yard: the ground, 200 static boxes, spheres and capsules, 20
// trigger volumes among them, and the player walking in circles.
struct Yard {
  Engine engine;
  PhysicsWorld world{engine};
  SceneObject* player = nullptr;
  std::vector<Counter*> counters;

  Yard() {
    Log::SetEcho(false);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-19, 19), size(0.3f, 2.0f);
    auto* ground = engine.CreateObject("Ground")->AddComponent<BoxCollider>();
    ground->size = {40, 1, 40};
    ground->center = {0, -0.5f, 0};
    for (int i = 0; i < 200; ++i) {
      SceneObject* o = engine.CreateObject("Static" + std::to_string(i));
      const float s = size(rng);
      o->SetPosition({pos(rng), s / 2, pos(rng)});
      switch (i % 3) {
        case 0:
          o->SetEulerAngles({0, pos(rng) * 9, 0});
          o->AddComponent<BoxCollider>()->size = {s, s, s * 0.5f};
          break;
        case 1:
          o->AddComponent<SphereCollider>()->radius = s / 2;
          break;
        default: {
          auto* c = o->AddComponent<CapsuleCollider>();
          c->radius = s / 4;
          c->height = s;
        }
      }
    }
    for (int i = 0; i < 20; ++i) {
      SceneObject* o = engine.CreateObject("Trigger" + std::to_string(i));
      o->SetPosition({pos(rng), 1, pos(rng)});
      auto* b = o->AddComponent<BoxCollider>();
      b->size = {3, 2, 3};
      b->isTrigger = true;
      counters.push_back(o->AddComponent<Counter>());
    }
    player = engine.CreateObject("Player");
    player->AddComponent<CharacterBody>();
    player->AddComponent<FirstPersonController>();
    engine.input().PressKey("W");
    engine.RunFrame(0.02f);
  }
  size_t reports() const {
    size_t n = 0;
    for (auto* c : counters) n += c->reports;
    return n;
  }
};

void BM_PhysicsStep200Colliders20TriggersAndThePlayer(benchmark::State& state) {
  Yard yard;
  for (auto _ : state) yard.world.Step(0.02f);
  benchmark::DoNotOptimize(yard.reports());
  state.counters["colliders"] = static_cast<double>(yard.world.colliderCount());
  state.counters["overlaps"] = static_cast<double>(yard.world.overlapCount());
}
BENCHMARK(BM_PhysicsStep200Colliders20TriggersAndThePlayer)->Unit(benchmark::kMicrosecond);

// A whole 0.02 s frame: the player's walk (sweeps against the statics),
// then the step with its reports.
void BM_FrameWithTheWalkingPlayer(benchmark::State& state) {
  Yard yard;
  int frame = 0;
  for (auto _ : state) {
    // Turn a little every frame so the walk goes round the yard.
    yard.player->SetEulerAngles({0, static_cast<float>(frame++ % 360), 0});
    yard.engine.RunFrame(0.02f);
  }
  benchmark::DoNotOptimize(yard.reports());
}
BENCHMARK(BM_FrameWithTheWalkingPlayer)->Unit(benchmark::kMicrosecond);

// 1000 rays from head-high points in all directions; the argument is their
// length in metres (4: the aim ray of the held-item controller).
void BM_ThousandRaycasts(benchmark::State& state) {
  Yard yard;
  const float length = static_cast<float>(state.range(0));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-19, 19), dir(-1, 1), height(0.2f, 2.5f);
  struct Ray {
    Vec3 origin, dir;
  };
  std::vector<Ray> rays(1000);
  for (auto& r : rays)
    r = {{pos(rng), height(rng), pos(rng)}, {dir(rng), dir(rng) * 0.3f, dir(rng)}};
  size_t hits = 0;
  for (auto _ : state) {
    for (const auto& r : rays) {
      RaycastHit hit;
      hits += yard.world.Raycast(r.origin, r.dir, length, hit, kAllLayers, true);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["hit_share"] =
      static_cast<double>(hits) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ThousandRaycasts)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
