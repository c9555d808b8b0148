#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/nav.
void RegisterNavTypes(TypeRegistry& r);
}  // namespace yw
