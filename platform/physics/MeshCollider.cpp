/*
 * Derives a collider's geometry from the Shape beside it, and lists the values that geometry was
 * worked out from. PhysicsWorld's sync compares Inputs and the transform version with the last
 * ones, and calls Geometry only when they differ or the entry has no Bullet object.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Shape.h"

namespace yw {

void MeshCollider::Register(TypeRegistry& r) {
  if (!r.Find(Collider::kTypeName)) Collider::Register(r);
  r.Add<MeshCollider>().Inherit<Collider>();
}

ColliderGeometry MeshCollider::Geometry() const {
  ColliderGeometry g;
  const Shape* shape = object().GetComponent<Shape>();
  if (!shape) {
    // Without a Shape there is no Bullet object, so each sync asks again; the flag keeps that to
    // one log line until a Shape turns up.
    if (!warned_) {
      warned_ = true;
      Log::Write("MeshCollider on \"" + object().Path() +
                 "\" has no Shape on its object and takes no part in physics");
    }
    return g;
  }
  warned_ = false;
  const Vec3 s = glm::abs(object().lossyScale());
  const Vec3 size = glm::abs(shape->size);
  g.position = WorldCenter(shape->center + center);
  g.rotation = object().rotation();
  switch (shape->kind) {
    case Shape::Sphere:
      g.kind = ColliderGeometry::Sphere;
      // A sphere cannot stretch, so the largest scale wins: size 1 at scale (1, 2, 3) gives radius
      // 1.5.
      g.radius = size.x * 0.5f * glm::max(s.x, glm::max(s.y, s.z));
      break;
    case Shape::Cylinder:
    case Shape::Capsule:
      g.kind =
          shape->kind == Shape::Cylinder ? ColliderGeometry::Cylinder : ColliderGeometry::Capsule;
      g.axis = 1;
      g.radius = size.x * 0.5f * glm::max(s.x, s.z);
      g.height = size.y * s.y;
      // The caps count in the height: size (1, 0.5, 1) unscaled has radius 0.5, so the height
      // rises to 1.
      if (g.kind == ColliderGeometry::Capsule) g.height = glm::max(g.height, 2 * g.radius);
      break;
    case Shape::Plane:
      // A plane is a thin box, flush with the plane's surface at its middle.
      g.kind = ColliderGeometry::Box;
      g.halfExtents = Vec3(size.x * s.x, 0, size.z * s.z) * 0.5f;
      g.halfExtents.y = 0.005f;
      break;
    case Shape::Box:
    default:
      g.kind = ColliderGeometry::Box;
      g.halfExtents = size * s * 0.5f;
      break;
  }
  return g;
}

ColliderInputs MeshCollider::Inputs() const {
  ColliderInputs in = Collider::Inputs();
  const Shape* shape = object().GetComponent<Shape>();
  in.source = shape;
  if (shape) {
    // A Shape field that Geometry reads but this list misses would leave the old geometry in the
    // world after an edit.
    in.values[4] = static_cast<float>(shape->kind);
    in.values[5] = shape->size.x;
    in.values[6] = shape->size.y;
    in.values[7] = shape->size.z;
    in.values[8] = shape->center.x;
    in.values[9] = shape->center.y;
    in.values[10] = shape->center.z;
  }
  return in;
}

}  // namespace yw
