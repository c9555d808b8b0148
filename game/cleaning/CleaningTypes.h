#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/cleaning.
void RegisterCleaningTypes(TypeRegistry& r);
}  // namespace yw
