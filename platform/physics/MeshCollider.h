#pragma once
// A collider shaped like the Shape component on the same object: its box,
// sphere, cylinder or capsule, or a plane as a thin box. The Shape's centre
// is used (the collider's own `center` is added to it). Without a Shape the
// collider takes no part and logs why once.
#include "platform/physics/Collider.h"

namespace yw {

class MeshCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "MeshCollider";
  static void Register(TypeRegistry& r);

  ColliderGeometry Geometry() const override;
  ColliderInputs Inputs() const override;
};

}  // namespace yw
