#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/render.
void RegisterRenderTypes(TypeRegistry& r);
}  // namespace yw
