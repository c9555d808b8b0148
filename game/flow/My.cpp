/*
 * Acts once, in Start, and keeps no state.
 */
#include "game/flow/My.h"

#include "platform/core/Engine.h"

namespace yw {

void My::Register(TypeRegistry& r) {
  r.Add<My>();
}

void My::Start() {
  engine().SetTimeScale(1);
}

}  // namespace yw
