#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/physics.
void RegisterPhysicsTypes(TypeRegistry& r);
}  // namespace yw
