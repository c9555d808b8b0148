#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/player.
void RegisterPlayerTypes(TypeRegistry& r);
}  // namespace yw
