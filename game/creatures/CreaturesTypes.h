#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/creatures.
void RegisterCreaturesTypes(TypeRegistry& r);
}  // namespace yw
