#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of game/flow.
void RegisterFlowTypes(TypeRegistry& r);
}  // namespace yw
