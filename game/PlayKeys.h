#pragma once
// The yard's action keys (take, use and put back, throw in, release, place,
// cancel, dig, pour, the shop, the flowers' blossoms) do nothing while the
// game is held: while the pause panel or a rewarded video keeps the
// game-time scale at 0, a key pressed behind the pause panel acts no more
// than a click on a button under it.
#include "platform/core/Component.h"

namespace yw {

inline bool PlayKeyDown(const Component& c, const char* key) {
  return c.time().timeScale > 0 && c.input().GetKeyDown(key);
}

}  // namespace yw
