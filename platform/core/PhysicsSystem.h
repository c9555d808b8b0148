#pragma once

namespace yw {

// Steps the physics world; implemented by platform/physics.
class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // One fixed step: simulate, then deliver trigger enter/stay/leave reports.
  virtual void Step(float dt) = 0;
};

}  // namespace yw
