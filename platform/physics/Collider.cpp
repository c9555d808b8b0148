/*
 * Gives colliders their creation order, change-detection inputs and entry into the physics world,
 * and answers shape questions about the geometry they resolve to. Showing a collider adds it to
 * the engine's PhysicsWorld, if there is one; hiding or removing it takes it out. The Geometry
 * functions below work on a plain ColliderGeometry and touch no collider: containment and rays are
 * solved in the shape's own frame, bounds in world axes.
 */
#include "platform/physics/Collider.h"

#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {
// Atomic, so colliders constructed on different threads still get distinct numbers.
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
  // The default kind is None, which has point-sized bounds, contains nothing and is missed by
  // rays.
  return {};
}

ColliderInputs Collider::Inputs() const {
  ColliderInputs in;
  // The slots not listed become zero, which matters because the comparison covers all twelve.
  in.values = {center.x, center.y, center.z, isTrigger ? 1.0f : 0.0f};
  return in;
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

void Collider::OnRemoved() {
  if (auto* w = PhysicsWorld::Of(engine())) w->Remove(this);
}

Bounds GeometryBounds(const ColliderGeometry& g) {
  Bounds b;
  b.min = b.max = g.position;
  Vec3 half(0);
  const glm::mat3 m = glm::mat3_cast(g.rotation);
  // Absolute rotation columns turn local half extents into world ones: a box with half extents (2,
  // 1, 1) turned 90 degrees about y gets (1, 1, 2).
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
      // Half the inner segment, between the cap centres, as seen along each world axis; the radius
      // is then added equally on all sides. Radius 0.5 and height 2 give a segment half of 0.5
      // and, upright, a vertical half extent of 1.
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
      // The nearest point of the inner segment; the capsule is everything within one radius of it.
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

namespace {

// Keeps the nearest hit of several surface pieces.
struct Nearest {
  float maxT;
  float t = INFINITY;
  Vec3 normal{0};
  void Offer(float candidate, const Vec3& n) {
    // A negative distance lies behind the origin, so a ray starting inside a sphere gets no hit
    // from it. On a tie the earlier offer stays.
    if (candidate >= 0 && candidate <= maxT && candidate < t) {
      t = candidate;
      normal = n;
    }
  }
};

// Ray against a sphere at c: the entry point only.
void RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, Nearest& best) {
  const Vec3 m = o - c;
  const float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
  const float disc = b * b - cc;
  if (disc < 0) return;
  // The smaller root of the quadratic, whose leading term is 1 only because d has unit length.
  const float t = -b - std::sqrt(disc);
  best.Offer(t, glm::normalize(m + d * t));
}

// Ray against the side of a cylinder of radius r round the segment
// axis * [-half, half] (local frame, axis a unit basis vector).
void RayTube(const Vec3& o, const Vec3& d, int axis, float half, float r, Nearest& best) {
  Vec3 op = o, dp = d;
  op[axis] = 0;
  dp[axis] = 0;
  // The part of d across the axis is shorter than 1 for a slanted ray, so unlike the sphere this
  // quadratic keeps its leading term.
  const float a = glm::dot(dp, dp);
  if (a < 1e-12f) return;  // parallel to the axis: only caps can be met
  const float b = glm::dot(op, dp), c = glm::dot(op, op) - r * r;
  const float disc = b * b - a * c;
  if (disc < 0) return;
  const float t = (-b - std::sqrt(disc)) / a;
  const Vec3 p = o + d * t;
  // Past the ends the endless cylinder is not part of the shape; the caps are tested separately.
  if (std::abs(p[axis]) > half) return;
  Vec3 n = p;
  n[axis] = 0;
  best.Offer(t, glm::normalize(n));
}

}  // namespace

bool GeometryRaycast(const ColliderGeometry& g, const Vec3& origin, const Vec3& dir, float maxT,
                     float& t, Vec3& normal) {
  const Quat inv = glm::inverse(g.rotation);
  const Vec3 o = inv * (origin - g.position);
  const Vec3 d = inv * dir;
  Nearest best{maxT};
  switch (g.kind) {
    case ColliderGeometry::None:
      return false;
    case ColliderGeometry::Box: {
      // Slabs: the ray enters the box where it has entered all three.
      float enter = -INFINITY, exit = INFINITY;
      int enterAxis = -1;
      for (int i = 0; i < 3; ++i) {
        const float h = g.halfExtents[i];
        // A ray parallel to this pair of faces never crosses them: it misses when it runs outside
        // them, otherwise the other axes decide. This also avoids dividing by zero.
        if (std::abs(d[i]) < 1e-12f) {
          if (std::abs(o[i]) > h) return false;
          continue;
        }
        float t0 = (-h - o[i]) / d[i], t1 = (h - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        // The last slab entered is the face that is hit. With entries at 2, 5 and 3 and the
        // earliest exit at 6, the hit is at 5; an exit at 4 would be a miss.
        if (t0 > enter) {
          enter = t0;
          enterAxis = i;
        }
        exit = glm::min(exit, t1);
      }
      if (enterAxis < 0 || enter > exit) return false;
      Vec3 n(0);
      n[enterAxis] = d[enterAxis] > 0 ? -1.f : 1.f;
      best.Offer(enter, n);
      break;
    }
    case ColliderGeometry::Sphere:
      RaySphere(o, d, Vec3(0), g.radius, best);
      break;
    case ColliderGeometry::Capsule: {
      const float half = glm::max(0.f, g.height * 0.5f - g.radius);
      Vec3 tip(0);
      tip[g.axis] = half;
      // From outside the capsule, the sphere halves buried in the tube are met later than its
      // outer surface, so the nearest offer is the right one.
      RayTube(o, d, g.axis, half, g.radius, best);
      RaySphere(o, d, tip, g.radius, best);
      RaySphere(o, d, -tip, g.radius, best);
      break;
    }
    case ColliderGeometry::Cylinder: {
      const float half = g.height * 0.5f;
      RayTube(o, d, g.axis, half, g.radius, best);
      if (std::abs(d[g.axis]) > 1e-12f)
        for (float side : {-1.f, 1.f}) {
          const float tc = (side * half - o[g.axis]) / d[g.axis];
          Vec3 p = o + d * tc;
          p[g.axis] = 0;
          Vec3 n(0);
          n[g.axis] = side;
          // The point must lie within the disc, and the ray must run against the cap's normal, so
          // a cap is not hit from within.
          if (glm::dot(p, p) <= g.radius * g.radius && glm::dot(d, n) < 0) best.Offer(tc, n);
        }
      break;
    }
  }
  // On a miss t and normal keep the caller's values.
  if (!std::isfinite(best.t)) return false;
  t = best.t;
  // Rotation keeps lengths, so t holds in world space as it is and only the normal is turned back.
  normal = g.rotation * best.normal;
  return true;
}

}  // namespace yw
