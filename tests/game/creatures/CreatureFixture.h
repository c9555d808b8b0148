#pragma once
// Small worlds for the creature tests: an engine with physics and a
// navigation mesh over a floor, and creatures made in code.
#include <gtest/gtest.h>

#include "game/creatures/CreaturesTypes.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace yw::test {

class CreatureTest : public PhysicsTest {
 protected:
  CreatureTest() {
    Log::ClearHistory();
    RegisterCreaturesTypes(engine.registry());
  }

  // A 30 x 30 floor with its top at y = 0, and its navigation mesh.
  void Floor() {
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
    std::string err;
    ASSERT_TRUE(nav.BuildFromScene(NavMeshBuildSettings{}, err)) << err;
  }
  // An animation player declaring "walk" and "attack".
  AnimationPlayer* Animator(SceneObject* o) {
    auto* a = o->AddComponent<AnimationPlayer>();
    AnimParameter walk, attack;
    walk.name = "walk";
    walk.type = AnimParamType::Bool;
    attack.name = "attack";
    attack.type = AnimParamType::Trigger;
    a->parameters().Declare({walk, attack});
    return a;
  }
  void Frames(int n, float dt = 1 / 60.0f) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  int LogLines(const std::string& text) const {
    int n = 0;
    for (const auto& l : Log::History()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  NavigationWorld nav{engine};
};

}  // namespace yw::test
