#pragma once
// The physics world: colliders, trigger reports, rays and character-body
// sweeps, backed by Bullet (kept out of this header).
//
// Create one right after the Engine: `PhysicsWorld world(engine);`. It makes
// itself the engine's physics service (engine.physics()); its destructor
// clears the slot. Colliders and character bodies join the world
// when they become active (object shown and component switched on) and leave
// it when they stop being active; colliders already active when the world is
// created are picked up by its constructor.
//
// Every physics step (Step):
//   1. every collider and body takes its object's current world transform
//      (one whose transform, fields and copied Shape are unchanged since the
//      last step is not read again: Collider::Inputs and transformVersion);
//   2. overlaps are found between each trigger collider and every other
//      collider or character body, other triggers included; overlap is exact
//      for spheres and capsules, and within a tenth of a millimetre at the
//      edges of boxes and cylinders; touching counts.
//      Colliders on one object never touch each other, and neither do a
//      character body and the colliders its object carries, nor two of those
//      (the player's held tools and previews touch the yard, not the player);
//   3. reports go to the components of BOTH objects: OnTriggerEnter once when
//      an overlap begins, OnTriggerStay in every step while it lasts (also the
//      step it begins, after the Enter), OnTriggerExit once when it ends.
//      Order: by the trigger's creation order, then the other collider's (of
//      two triggers the older is "the trigger"); the trigger's object is told
//      first. TriggerContact names the other object and both colliders (a
//      character body is the collider on the player's side). Only components
//      whose type overrides a hook are called for it (Component::
//      triggerHooks, found once per pair and side, and again when that
//      object's components change); a Stay no side has a hook for costs no
//      more than keeping the pair.
//
// Leaving while inside: a collider or body that overlaps a trigger and is
// hidden (its object or a parent), switched off or removed (or the trigger
// itself is) ends the overlap at once: OnTriggerExit is delivered right away,
// from within that hide / switch-off / removal, to each side whose object is
// still shown. So a hidden or removed object hears nothing, while the object
// of a switched-off collider does (its other components are still running).
// An object whose removal was asked for during a frame touches nothing from
// then on: its Exit comes with the next physics step of that frame, or when
// the removal takes effect at the frame's end, whichever is first (once).
// Showing or switching a collider on again inside a volume reports a new
// Enter in the next step. The handlers of these reports may run in the middle
// of the code that hid or switched off the collider.
//
// Rays and sweeps see the transforms of the last physics step, refreshed at
// the first query of every frame; a collider that joins is placed at the
// next query or step (so fields set right after adding it count).
// Rays never hit character bodies (a ray cast from the player starts inside
// its own body) and skip trigger colliders unless hitTriggers is set. A ray
// that starts inside a collider does not hit that collider. Hidden objects
// and switched-off colliders are not in the world, so rays never see them.
#include <cstdint>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace yw {

class Collider;
class CharacterBody;

constexpr uint32_t kAllLayers = 0xffffffff;

struct RaycastHit {
  SceneObject* object = nullptr;
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
};

// The first thing an upright capsule met along a sweep.
struct SweepHit {
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};      // the surface normal, pointing back at the capsule
  float fraction = 1;  // 0..1 of the way from `from` to `to`
};

class PhysicsWorld : public PhysicsSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world attached to an engine, or null.
  static PhysicsWorld* Of(Engine& engine);
  Engine& engine() const { return engine_; }

  // The nearest non-trigger collider (any collider with hitTriggers) on a
  // layer in layerMask along the ray, at most maxDistance away. The direction
  // need not be normalised; a zero direction or a distance <= 0 hits nothing.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

  void Step(float dt) override;
  void ScenePlaced() override;

  // Character-body support: an upright capsule (total height, caps included)
  // centred at `from`, swept to `to` against solid (non-trigger) colliders,
  // except those that `self` (the body's object) or its children carry.
  // Surfaces the capsule moves away from or along are not hits.
  bool SweepCapsule(const Vec3& from, const Vec3& to, float radius, float height, SweepHit& hit,
                    const SceneObject* self = nullptr) const;
  // How far an upright capsule at `center` must move to leave every solid
  // collider it overlaps (zero when it is free), `self`'s own left out.
  Vec3 Depenetration(const Vec3& center, float radius, float height,
                     const SceneObject* self = nullptr) const;

  // Joining and leaving (called by the components' OnShown / OnHidden).
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(CharacterBody* b);
  void Remove(CharacterBody* b);
  bool Contains(const Collider* c) const;

  // Trigger overlaps going on now (for tests and the benchmark).
  size_t overlapCount() const;
  // Exact overlap tests made so far: a pair of colliders neither of which
  // has moved or changed is not tested again.
  uint64_t exactTestCount() const;
  size_t colliderCount() const;

  struct Impl;  // Bullet's side, private to PhysicsWorld.cpp

 private:
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

// Casts a ray in the engine's physics world (false when there is none).
bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance,
             RaycastHit& hit, uint32_t layerMask = kAllLayers, bool hitTriggers = false);

}  // namespace yw
