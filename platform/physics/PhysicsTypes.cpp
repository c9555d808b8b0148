/*
 * Gathers the registration of the physics components into one call on a type registry.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/ParticleEmitter.h"
#include "platform/physics/SphereCollider.h"

namespace yw {

void RegisterPhysicsTypes(TypeRegistry& r) {
  // Collider goes first because MeshCollider inherits from it in the registry;
  // MeshCollider::Register adds it itself only when it is not there yet.
  Collider::Register(r);
  BoxCollider::Register(r);
  SphereCollider::Register(r);
  CapsuleCollider::Register(r);
  MeshCollider::Register(r);
  CharacterBody::Register(r);
  FirstPersonController::Register(r);
  MouseLook::Register(r);
  ParticleEmitter::Register(r);
}

}  // namespace yw
