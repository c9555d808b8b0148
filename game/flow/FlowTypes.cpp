#include "game/flow/FlowTypes.h"

namespace yw {

void RegisterFlowTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace yw
