#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every platform and game component type, platform first (game
// types may inherit platform ones). Safe to call more than once.
void RegisterAllTypes(TypeRegistry& r = Registry());
}  // namespace yw
