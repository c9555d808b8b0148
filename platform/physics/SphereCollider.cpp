/*
 * Turns a radius and centre into the world-space sphere that physics tests, and adds the radius to
 * the inputs that reveal a change.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/SceneObject.h"

namespace yw {

void SphereCollider::Register(TypeRegistry& r) {
  if (!r.Find(Collider::kTypeName)) Collider::Register(r);
  r.Add<SphereCollider>()
      .Inherit<Collider>()
      .Field("radius", &SphereCollider::radius)
      .Validate([](const SphereCollider& c) {
        return c.radius < 0 ? std::string("radius: must not be negative") : std::string();
      });
}

ColliderGeometry SphereCollider::Geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Sphere;
  g.position = WorldCenter(center);
  g.rotation = object().rotation();
  const Vec3 s = glm::abs(object().lossyScale());
  // Mirrored axes count by size: radius 0.5 under scale (1, -3, 2) gives 1.5.
  g.radius = std::abs(radius) * glm::max(s.x, glm::max(s.y, s.z));
  return g;
}

ColliderInputs SphereCollider::Inputs() const {
  ColliderInputs in = Collider::Inputs();
  // Without this, a change of radius alone would go unnoticed by the next step.
  in.values[4] = radius;
  return in;
}

}  // namespace yw
