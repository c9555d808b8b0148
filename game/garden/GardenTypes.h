#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/garden.
void RegisterGardenTypes(TypeRegistry& r);
}  // namespace yw
