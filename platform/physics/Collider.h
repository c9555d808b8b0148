#pragma once
// Colliders: static or kinematic volumes that follow their object's world
// transform (position, rotation, lossy scale). A collider takes part in rays
// and trigger reports while it is switched on and its object is shown; the
// object's layer (0..31) is the collider's layer. A trigger collider does not
// block rays (unless asked) or character bodies; it reports what overlaps it.
//
// Concrete kinds: BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
// A plain "Collider" has no geometry and takes no part (it logs why).
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

// The geometry a collider resolves to, in world space.
struct ColliderGeometry {
  enum Kind { None, Box, Sphere, Capsule, Cylinder };
  Kind kind = None;
  Vec3 position{0};  // world centre of the volume
  Quat rotation{1, 0, 0, 0};
  Vec3 halfExtents{0};  // Box
  float radius = 0;     // Sphere, Capsule, Cylinder
  float height = 0;     // Capsule (total, caps included) and Cylinder
  int axis = 1;         // Capsule and Cylinder: 0 x, 1 y, 2 z in the rotation's frame
};

// What a collider's volume is made of besides its object's world transform,
// packed to be compared byte for byte: while these and the object's
// transformVersion() stay the same, Geometry() gives the same volume.
struct ColliderInputs {
  std::array<float, 12> values{};
  const void* source = nullptr;  // another component the volume is read from
  bool operator==(const ColliderInputs& o) const {
    return std::memcmp(values.data(), o.values.data(), sizeof(float) * values.size()) == 0 &&
           source == o.source;
  }
};

class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";
  static void Register(TypeRegistry& r);

  Collider();

  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // local offset of the volume from the object's origin

  // The volume as it stands now in the world (computed from the transform).
  virtual ColliderGeometry Geometry() const;
  // What Geometry() reads besides the transform (a kind adds its own fields
  // from values[4] on; the base fills 0..3).
  virtual ColliderInputs Inputs() const;
  // World-space bounds of the volume as it stands now.
  Bounds bounds() const;
  // The object's layer, clamped to 0..31.
  int layer() const;
  // Unique and increasing in creation order; trigger reports are ordered by it.
  uint64_t creationOrder() const { return order_; }

  void OnShown() override;
  void OnHidden() override;
  // Also leaves on removal, in case a hook showed it again while its tree was
  // being taken down.
  void OnRemoved() override;

 protected:
  // Local-space centre turned into world space with the object's transform.
  Vec3 WorldCenter(const Vec3& local) const;
  mutable bool warned_ = false;  // the "no shape" line is written once

 private:
  uint64_t order_;
};

// Bounds of a geometry, and whether it contains a world point.
Bounds GeometryBounds(const ColliderGeometry& g);
bool GeometryContains(const ColliderGeometry& g, const Vec3& p);
// Where a ray from outside first meets a geometry's surface: the distance t
// along the unit direction `dir` (at most maxT) and the outward normal there.
bool GeometryRaycast(const ColliderGeometry& g, const Vec3& origin, const Vec3& dir, float maxT,
                     float& t, Vec3& normal);

// Creation-order numbers shared by colliders and character bodies.
uint64_t NextPhysicsOrder();

}  // namespace yw
