#pragma once
// A sphere of `radius` around `center`; the largest scale axis scales it.
#include "platform/physics/Collider.h"

namespace yw {

class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  static void Register(TypeRegistry& r);

  float radius = 0.5f;

  ColliderGeometry Geometry() const override;
  ColliderInputs Inputs() const override;
};

}  // namespace yw
