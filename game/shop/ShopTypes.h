#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/shop.
void RegisterShopTypes(TypeRegistry& r);
}  // namespace yw
