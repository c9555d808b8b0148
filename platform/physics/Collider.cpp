#include "platform/physics/Collider.h"

#include <atomic>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {
std::atomic<uint64_t> gNextOrder{1};
}  // namespace

uint64_t NextPhysicsOrder() {
  return gNextOrder.fetch_add(1);
}

Collider::Collider() : order_(NextPhysicsOrder()) {}

void Collider::Register(TypeRegistry& r) {
  r.Add<Collider>().Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

ColliderGeometry Collider::Geometry() const {
  if (!warned_) {
    warned_ = true;
    Log::Write("Collider on \"" + object().Path() +
               "\" has no shape and takes no part in physics; use BoxCollider, SphereCollider, "
               "CapsuleCollider or MeshCollider");
  }
  return {};
}

Vec3 Collider::WorldCenter(const Vec3& local) const {
  return object().TransformPoint(local);
}

int Collider::layer() const {
  return glm::clamp(object().layer(), 0, 31);
}

Bounds Collider::bounds() const {
  return GeometryBounds(Geometry());
}

void Collider::OnShown() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Add(this);
}

void Collider::OnHidden() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Remove(this);
}

Bounds GeometryBounds(const ColliderGeometry& g) {
  Bounds b;
  b.min = b.max = g.position;
  Vec3 half(0);
  const glm::mat3 m = glm::mat3_cast(g.rotation);
  const glm::mat3 am(glm::abs(m[0]), glm::abs(m[1]), glm::abs(m[2]));
  switch (g.kind) {
    case ColliderGeometry::None:
      return b;
    case ColliderGeometry::Box:
      half = am * g.halfExtents;
      break;
    case ColliderGeometry::Sphere:
      half = Vec3(g.radius);
      break;
    case ColliderGeometry::Capsule: {
      Vec3 axis(0);
      axis[g.axis] = 1;
      const Vec3 seg = glm::abs(m * axis) * glm::max(0.f, g.height * 0.5f - g.radius);
      half = seg + Vec3(g.radius);
      break;
    }
    case ColliderGeometry::Cylinder: {
      Vec3 local(g.radius);
      local[g.axis] = g.height * 0.5f;
      // Bounds of the enclosing box: conservative for a turned cylinder.
      half = am * local;
      break;
    }
  }
  b.min = g.position - half;
  b.max = g.position + half;
  return b;
}

bool GeometryContains(const ColliderGeometry& g, const Vec3& p) {
  const Vec3 local = glm::inverse(g.rotation) * (p - g.position);
  switch (g.kind) {
    case ColliderGeometry::None:
      return false;
    case ColliderGeometry::Box:
      return glm::all(glm::lessThanEqual(glm::abs(local), g.halfExtents));
    case ColliderGeometry::Sphere:
      return glm::dot(local, local) <= g.radius * g.radius;
    case ColliderGeometry::Capsule: {
      const float half = glm::max(0.f, g.height * 0.5f - g.radius);
      Vec3 onAxis(0);
      onAxis[g.axis] = glm::clamp(local[g.axis], -half, half);
      const Vec3 d = local - onAxis;
      return glm::dot(d, d) <= g.radius * g.radius;
    }
    case ColliderGeometry::Cylinder: {
      if (std::abs(local[g.axis]) > g.height * 0.5f) return false;
      Vec3 radial = local;
      radial[g.axis] = 0;
      return glm::dot(radial, radial) <= g.radius * g.radius;
    }
  }
  return false;
}

}  // namespace yw
