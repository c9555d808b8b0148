#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of the advertising module.
void RegisterAdTypes(TypeRegistry& r);
}  // namespace yw
