#include "game/shop/ShopInfo.h"

#include "game/PlayKeys.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace yw {

void ShopInfo::Register(TypeRegistry& r) {
  r.Add<ShopInfo>()
      .Field("ShopParent", &ShopInfo::ShopParent)
      .Field("TextLvl2", &ShopInfo::TextLvl2)
      .Field("sleepPlayer", &ShopInfo::sleepPlayer, Required)
      .Field("image", &ShopInfo::image)
      .Field("ImagePush", &ShopInfo::ImagePush)
      .Field("TextNum", &ShopInfo::TextNum)
      .Op("OnOpenMagaz", &ShopInfo::OnOpenMagaz);
}

void ShopInfo::Update() {
  // Below level 2 the icon keeps the colour the scene gives it.
  auto* player = sleepPlayer.get();
  auto* icon = image.get();
  if (player && icon && player->Level + 1 > 1) icon->color = Color{1, 1, 1, 1};
  // B (the controller's right shoulder) presses the shop button.
  if (PlayKeyDown(*this, "B")) OnOpenMagaz();
}

void ShopInfo::OnOpenMagaz() {
  auto* player = sleepPlayer.get();
  if (!player) return;
  if (player->Level + 1 <= 1) {
    SetShown(TextLvl2, true);
    return;
  }
  SetShown(TextLvl2, false);
  SetShown(ImagePush, false);
  SetShown(ShopParent, true);
}

}  // namespace yw
