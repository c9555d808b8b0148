/*
 * The registration body leaves the registry untouched, so it adds no types.
 */
#include "platform/host/HostTypes.h"

namespace yw {

void RegisterHostTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace yw
