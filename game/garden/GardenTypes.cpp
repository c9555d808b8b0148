#include "game/garden/GardenTypes.h"

namespace yw {

void RegisterGardenTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace yw
