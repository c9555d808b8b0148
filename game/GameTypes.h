#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every platform and game component type, platform first (game
// types may inherit platform ones), into an engine's registry once; a second
// call reports every type as registered twice (see TypeRegistry::errors).
void RegisterAllTypes(TypeRegistry& r);
}  // namespace yw
