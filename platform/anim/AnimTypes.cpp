/*
 * Passes the registry on to AnimationPlayer, which adds its own entries.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationPlayer.h"

namespace yw {

void RegisterAnimTypes(TypeRegistry& r) {
  AnimationPlayer::Register(r);
}

}  // namespace yw
