// One frame of N animation state machines, each with two layers that are
// both in a cross-fade the whole time (every layer samples two clips and
// blends them, and the upper layer overrides the base by half): the heaviest
// steady state a creature's animation can be in.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {
namespace {

struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

constexpr const char* kClips = R"([
  {"name": "A", "length": 1, "loop": true, "tracks": [
    {"path": "Leg", "property": "rotation", "keys": [[0, -30, 0, 0], [0.5, 30, 0, 0], [1, -30, 0, 0]]},
    {"path": "Body", "property": "position", "keys": [[0, 0, 1, 0], [0.5, 0, 1.1, 0], [1, 0, 1, 0]]}]},
  {"name": "B", "length": 0.8, "loop": true, "tracks": [
    {"path": "Leg", "property": "rotation", "keys": [[0, 10, 0, 0], [0.4, -10, 0, 0], [0.8, 10, 0, 0]]},
    {"path": "Body", "property": "position", "keys": [[0, 0, 1, 0], [0.8, 0, 1, 0]]}]},
  {"name": "C", "length": 0.5, "loop": true, "tracks": [
    {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [0.25, -90, 0, 0], [0.5, 0, 0, 0]]}]},
  {"name": "D", "length": 1, "loop": true, "tracks": [
    {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 40], [1, 0, 0, 40]]}]}])";

constexpr const char* kController = R"({"layers": [
  {"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}]},
  {"name": "Upper", "weight": 0.5, "states": [{"name": "C", "clip": "C"}, {"name": "D", "clip": "D"}]}]})";

void StateMachines(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  auto controller = std::make_shared<AnimatorController>();
  ParseAnimatorController(Json::parse(kController), "Bench", *controller);
  std::vector<AnimationClip> clips;
  FieldCodec<std::vector<AnimationClip>>::FromJson(clips, Json::parse(kClips), NoRefs());
  std::vector<AnimationPlayer*> players;
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject* o = engine.CreateObject("Creature");
    for (const char* part : {"Leg", "Arm", "Body"}) engine.CreateObject(part, o);
    auto* p = o->AddComponent<AnimationPlayer>();
    p->clips = clips;
    p->SetController(controller);
    players.push_back(p);
  }
  engine.RunFrame(1 / 60.0f);
  // Keeps every layer cross-fading: a fade that is about to end is restarted.
  auto fade = [&] {
    for (auto* p : players) {
      AnimationStateMachine& sm = p->stateMachine();
      for (int layer = 0; layer < 2; ++layer)
        if (!sm.IsInTransition(layer) || sm.GetTransitionInfo(layer).normalizedTime > 0.9f) {
          const bool first =
              sm.GetCurrentStateInfo(layer).shortNameHash == AnimationHash(layer ? "C" : "A");
          sm.CrossFadeInFixedTime(AnimationHash(layer ? (first ? "D" : "C") : (first ? "B" : "A")),
                                  0.5f, layer, 0);
        }
    }
  };
  for (auto _ : state) {
    fade();
    engine.RunFrame(1 / 60.0f);
  }
  state.counters["machines"] = static_cast<double>(players.size());
}
BENCHMARK(StateMachines)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace yw
