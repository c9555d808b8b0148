#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/ambience.
void RegisterAmbienceTypes(TypeRegistry& r);
}  // namespace yw
