#pragma once
// A small yard built in code for the cleaning tests: a physics world, the game
// clock on "OrvelController", the player's progression component (on a
// hidden object, so only the values that cleaning pays into move), and
// builders for grass patches, bushes and litter spots laid out as the game's
// templates lay them out.
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/cleaning/GR.h"
#include "game/cleaning/Kust.h"
#include "game/cleaning/MusorDetach.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Shape.h"

namespace yw::test {

// One frame is one physics step, so trigger reports arrive frame by frame.
constexpr float kStep = 0.02f;

class CleaningTest : public ::testing::Test {
 protected:
  CleaningTest() {
    Log::SetEcho(false);
    Log::ClearHistory();
    RegisterAllTypes(engine.registry());  // template copies carry their components over
    clock = engine.CreateObject("OrvelController")->AddComponent<SetVarOrvelSky>();
    clock->Minutes = 10;
    SceneObject* player = engine.CreateObject("Player");
    player->SetShown(false);
    sleepPlayer = player->AddComponent<SleepPlayer>();
  }
  ~CleaningTest() override { Log::SetEcho(true); }

  SceneObject* Obj(const std::string& name, SceneObject* parent = nullptr, const Vec3& pos = {},
                   const std::string& tag = "") {
    SceneObject* o = engine.CreateObject(name, parent);
    o->SetLocalPosition(pos);
    if (!tag.empty()) o->SetTag(tag);
    return o;
  }
  BoxCollider* Box(SceneObject* o, const Vec3& size, bool trigger = false) {
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return b;
  }
  // A cut-grass patch: its own sphere collider and three tufts, the first of
  // which stands for grass still to clear ("GR_Dis").
  GR* Patch(const std::string& name, const Vec3& pos, float timeEnable = 30) {
    SceneObject* o = Obj(name, nullptr, pos, "GR");
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    Obj("Tuft1", o, {}, "GR_Dis");
    Obj("Tuft2", o);
    Obj("Tuft3", o);
    auto* g = o->AddComponent<GR>();
    g->TimeEnable = timeEnable;
    g->setVarOrvelSky = clock;
    return g;
  }
  // A bush: child 0 is the overgrown part ("grass") with its box collider.
  Kust* Bush(const std::string& name, const Vec3& pos, float timeEnable = 60) {
    SceneObject* o = Obj(name, nullptr, pos, "ParentGrass");
    Box(Obj("Overgrowth", o, Vec3(0, 1, 0), "grass"), Vec3(1.4f));
    Obj("Core", o);
    auto* k = o->AddComponent<Kust>();
    k->TimeEnable = timeEnable;
    k->setVarOrvelSky = clock;
    return k;
  }
  // A litter spot: child 0 is the item ("Musor"), with a box collider or,
  // when mesh is set, a mesh collider shaped by its Shape.
  MusorDetach* Spot(const std::string& name, const Vec3& pos, bool mesh = false,
                    float timeEnable = 3) {
    SceneObject* o = Obj(name, nullptr, pos, "ParentMusor");
    SceneObject* item = Obj("Item", o, Vec3(0, 0.1f, 0), "Musor");
    if (mesh) {
      item->AddComponent<Shape>()->size = Vec3(0.3f, 0.2f, 0.3f);
      item->AddComponent<MeshCollider>();
    } else {
      Box(item, Vec3(0.3f, 0.2f, 0.3f));
    }
    auto* m = o->AddComponent<MusorDetach>();
    m->TimeEnable = timeEnable;
    m->setVarOrvelSky = clock;
    return m;
  }
  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  void Seconds(float s, float dt = kStep) { Frames(static_cast<int>(s / dt + 0.5f), dt); }

  Engine engine;
  PhysicsWorld world{engine};
  SetVarOrvelSky* clock = nullptr;
  SleepPlayer* sleepPlayer = nullptr;
};

}  // namespace yw::test
