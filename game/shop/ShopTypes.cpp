#include "game/shop/ShopTypes.h"

namespace yw {

void RegisterShopTypes(TypeRegistry& r) { (void)r; }

}  // namespace yw
