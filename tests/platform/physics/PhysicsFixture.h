/*
 * Surrounds each test with a fresh engine, a physics world on it and a log that does not echo. Box
 * and Sphere place a new object, add its collider and return the collider, through which a test
 * reaches the object again; Frames then moves the engine on.
 */
#pragma once
// Small scenes for the physics tests: an engine with a physics world and
// helpers that make collider objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace yw::test {

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { Log::SetEcho(false); }
  ~PhysicsTest() override { Log::SetEcho(true); }

  BoxCollider* Box(const std::string& name, const Vec3& pos, const Vec3& size,
                   bool trigger = false) {
    SceneObject* o = engine.CreateObject(name);
    o->SetPosition(pos);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  SphereCollider* Sphere(const std::string& name, const Vec3& pos, float radius,
                         bool trigger = false) {
    SceneObject* o = engine.CreateObject(name);
    o->SetPosition(pos);
    auto* c = o->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  // At the default dt a frame holds one physics step; 0.04 would hold two.
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }

  Engine engine;
  // Must stay below engine: it is built from engine and has to be destroyed before it.
  PhysicsWorld world{engine};
};

}  // namespace yw::test
