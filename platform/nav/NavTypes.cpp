/*
 * Passes the caller's TypeRegistry to NavMeshAgent, then NavMeshSurface, to register themselves.
 */
#include "platform/nav/NavTypes.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"

namespace yw {

void RegisterNavTypes(TypeRegistry& r) {
  NavMeshAgent::Register(r);
  NavMeshSurface::Register(r);
}

}  // namespace yw
