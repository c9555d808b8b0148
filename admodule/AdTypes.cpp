#include "admodule/AdTypes.h"

namespace yw {

void RegisterAdTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace yw
