#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/FirstPersonController.h"

namespace yw {

void RegisterPhysicsTypes(TypeRegistry& r) {
  CharacterBody::Register(r);
  FirstPersonController::Register(r);
  MouseLook::Register(r);
}

}  // namespace yw
