/*
 * Passes one registry through each garden type's own Register; a new component type needs its line
 * in this list.
 */
#include "game/garden/GardenTypes.h"

#include "game/garden/Flower1.h"
#include "game/garden/LeikaParent.h"
#include "game/garden/Shovel.h"

namespace yw {

void RegisterGardenTypes(TypeRegistry& r) {
  Flower1::Register(r);
  FlowerBloom::Register(r);
  Shovel::Register(r);
  Girds::Register(r);
  GridPos::Register(r);
  LeikaParent::Register(r);
  Leika::Register(r);
}

}  // namespace yw
