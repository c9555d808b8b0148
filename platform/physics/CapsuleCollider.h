#pragma once
// A capsule of `radius` and total `height` (caps included) along the local
// axis `direction` (0 x, 1 y, 2 z) around `center`. The scale along the axis
// scales the height; the larger of the other two scales the radius.
#include "platform/physics/Collider.h"

namespace yw {

class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  static void Register(TypeRegistry& r);

  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  ColliderGeometry Geometry() const override;
  ColliderInputs Inputs() const override;
};

}  // namespace yw
