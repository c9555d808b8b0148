#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/host.
void RegisterHostTypes(TypeRegistry& r);
}  // namespace yw
