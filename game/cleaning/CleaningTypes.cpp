#include "game/cleaning/CleaningTypes.h"

namespace yw {

void RegisterCleaningTypes(TypeRegistry& r) { (void)r; }

}  // namespace yw
