/*
 * Resolves a box's local size and centre through its object's transform into world-space geometry,
 * and packs the same size into the inputs that reveal a change.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/SceneObject.h"

namespace yw {

void BoxCollider::Register(TypeRegistry& r) {
  if (!r.Find(Collider::kTypeName)) Collider::Register(r);
  r.Add<BoxCollider>().Inherit<Collider>().Field("size", &BoxCollider::size);
}

ColliderGeometry BoxCollider::Geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Box;
  g.position = WorldCenter(center);
  g.rotation = object().rotation();
  // Mirrored scales still give positive extents: size 2 at scale -3 gives 3.
  g.halfExtents = glm::abs(size * object().lossyScale()) * 0.5f;
  return g;
}

ColliderInputs BoxCollider::Inputs() const {
  ColliderInputs in = Collider::Inputs();
  in.values[4] = size.x;
  in.values[5] = size.y;
  in.values[6] = size.z;
  return in;
}

}  // namespace yw
