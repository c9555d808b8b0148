#pragma once

namespace yw {

// Steps the physics world; implemented by platform/physics.
class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // One fixed step: simulate, then deliver trigger enter/stay/leave reports.
  virtual void Step(float dt) = 0;
  // A scene has just been placed: what the first step or query would build
  // (collision objects, search trees) is built now, as part of the load,
  // instead of in the middle of the first frame.
  virtual void ScenePlaced() {}
};

}  // namespace yw
