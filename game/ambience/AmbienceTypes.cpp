#include "game/ambience/AmbienceTypes.h"

namespace yw {

void RegisterAmbienceTypes(TypeRegistry& r) { (void)r; }

}  // namespace yw
