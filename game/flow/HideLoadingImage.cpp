/*
 * Picks one of two colours from the reported store, once, in Start; a later change of platform
 * does not recolour the image.
 */
#include "game/flow/HideLoadingImage.h"

#include "admodule/AdEmpty.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace yw {

void HideLoadingImage::Register(TypeRegistry& r) {
  r.Add<HideLoadingImage>()
      .Property<Color>(
          "hideColor", [](const HideLoadingImage& h) { return h.hideColor; },
          [](HideLoadingImage& h, const Color& c) { h.hideColor = c; })
      .Property<Color>(
          "showColor", [](const HideLoadingImage& h) { return h.showColor; },
          [](HideLoadingImage& h, const Color& c) { h.showColor = c; });
}

void HideLoadingImage::Start() {
  Image* image = object().GetComponent<Image>();
  if (!image) {
    Log::Write("HideLoadingImage \"" + object().Path() + "\": no image on its object");
    return;
  }
  // Checked before the platform is asked for, so a missing facade is logged instead of being taken
  // for one of the stores.
  if (!AdEmpty::Instance()) {
    Log::Write("HideLoadingImage \"" + object().Path() + "\": no ad facade; the colour stays");
    return;
  }
  // Any value other than MI takes showColor.
  image->color = AdEmpty::CurrentPlatform() == platformName::MI ? hideColor : showColor;
}

}  // namespace yw
