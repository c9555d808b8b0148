#include "game/shop/ShopTypes.h"

#include "game/shop/ShopInfo.h"

namespace yw {

void RegisterShopTypes(TypeRegistry& r) {
  ShopInfo::Register(r);
}

}  // namespace yw
