#include "game/player/PlayerTypes.h"

namespace yw {

void RegisterPlayerTypes(TypeRegistry& r) { (void)r; }

}  // namespace yw
