#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/anim.
void RegisterAnimTypes(TypeRegistry& r);
}  // namespace yw
