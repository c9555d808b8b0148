#pragma once
// A box of `size` (local units, before the object's scale) around `center`.
#include "platform/physics/Collider.h"

namespace yw {

class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void Register(TypeRegistry& r);

  Vec3 size{1, 1, 1};

  ColliderGeometry Geometry() const override;
  ColliderInputs Inputs() const override;
};

}  // namespace yw
