#include "game/creatures/CreaturesTypes.h"

namespace yw {

void RegisterCreaturesTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace yw
