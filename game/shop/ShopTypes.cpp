/*
 * Passes one shared registry to each shop component's own Register; a new component needs its call
 * added here.
 */
#include "game/shop/ShopTypes.h"

#include "game/shop/SaveAndLoadGame.h"
#include "game/shop/ShopControll.h"
#include "game/shop/ShopInfo.h"

namespace yw {

void RegisterShopTypes(TypeRegistry& r) {
  ShopInfo::Register(r);
  ShopControll::Register(r);
  SaveAndLoadGame::Register(r);
  DeleteSaveAll::Register(r);
}

}  // namespace yw
