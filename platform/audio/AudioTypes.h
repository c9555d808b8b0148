#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
// Registers every component type of platform/audio.
void RegisterAudioTypes(TypeRegistry& r);
}  // namespace yw
