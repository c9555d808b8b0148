#include "platform/audio/AudioTypes.h"

namespace yw {

void RegisterAudioTypes(TypeRegistry& r) { (void)r; }

}  // namespace yw
