#include "game/shop/ShopTypes.h"

#include "game/shop/ShopControll.h"
#include "game/shop/ShopInfo.h"

namespace yw {

void RegisterShopTypes(TypeRegistry& r) {
  ShopInfo::Register(r);
  ShopControll::Register(r);
}

}  // namespace yw
