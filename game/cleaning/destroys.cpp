/*
 * Requests the removal of its own object once; contacts that arrive while removal is pending are
 * skipped.
 */
#include "game/cleaning/destroys.h"

#include "platform/core/Engine.h"

namespace yw {

void destroys::Register(TypeRegistry& r) {
  r.Add<destroys>();
}

void destroys::OnTriggerStay(const TriggerContact& c) {
  if (c.other && c.other->name() == "House5" && !object().removalPending())
    engine().Destroy(&object());
}

}  // namespace yw
