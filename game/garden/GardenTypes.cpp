#include "game/garden/GardenTypes.h"

#include "game/garden/Flower1.h"

namespace yw {

void RegisterGardenTypes(TypeRegistry& r) {
  Flower1::Register(r);
  FlowerBloom::Register(r);
}

}  // namespace yw
