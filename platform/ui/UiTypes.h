#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/ui.
void RegisterUiTypes(TypeRegistry& r);
}  // namespace yw
