/*
 * Resolves a capsule's radius, height and axis through its object's transform into world-space
 * geometry. Validate refuses bad field values, while Geometry copes by itself with those set from
 * code.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/SceneObject.h"

namespace yw {

void CapsuleCollider::Register(TypeRegistry& r) {
  if (!r.Find(Collider::kTypeName)) Collider::Register(r);
  r.Add<CapsuleCollider>()
      .Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction)
      .Validate([](const CapsuleCollider& c) {
        if (c.direction < 0 || c.direction > 2)
          return std::string("direction: must be 0 (x), 1 (y) or 2 (z)");
        if (c.radius < 0) return std::string("radius: must not be negative");
        if (c.height < 0) return std::string("height: must not be negative");
        return std::string();
      });
}

ColliderGeometry CapsuleCollider::Geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Capsule;
  g.position = WorldCenter(center);
  g.rotation = object().rotation();
  // A direction set from code outside 0..2 falls back to the vertical axis.
  g.axis = direction >= 0 && direction <= 2 ? direction : 1;
  const Vec3 s = glm::abs(object().lossyScale());
  const int a = g.axis, b = (a + 1) % 3, c = (a + 2) % 3;
  // The radius comes first because the height is held to at least two radii, so the caps always
  // fit. With radius 0.5, height 2, direction 1 and scale (2, 1, 1) the radius becomes 1 and the
  // height stays 2: a sphere.
  g.radius = std::abs(radius) * glm::max(s[b], s[c]);
  g.height = glm::max(std::abs(height) * s[a], 2 * g.radius);
  return g;
}

ColliderInputs CapsuleCollider::Inputs() const {
  ColliderInputs in = Collider::Inputs();
  in.values[4] = radius;
  in.values[5] = height;
  in.values[6] = static_cast<float>(direction);
  return in;
}

}  // namespace yw
