#pragma once
// On-screen image: a coloured rectangle, optionally with a picture (PNG under
// assets/images, or a picture set at run time), and fill images with a fill
// amount 0..1 (horizontal, vertical or radial).
#include "platform/render/Texture.h"
#include "platform/ui/Widget.h"

namespace yw {

class Image : public Widget {
 public:
  static constexpr const char* kTypeName = "Image";
  static void Register(TypeRegistry& r);

  Color color{1, 1, 1, 1};
  std::string sprite;      // picture file under assets/images ("" = plain colour)
  float cornerRadius = 0;  // reference pixels, for rounded panels and buttons
  // A picture set at run time; drawn in place of `sprite` while set.
  Sprite runtimeSprite;
};

class FillImage : public Image {
 public:
  static constexpr const char* kTypeName = "FillImage";
  static void Register(TypeRegistry& r);

  enum Method { Horizontal = 0, Vertical = 1, Radial = 2 };
  float fillAmount = 1;  // 0..1
  int fillMethod = Horizontal;
  Color backColor{0, 0, 0, 0.35f};  // the unfilled part

  void SetFill(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

// On-screen picture that draws a texture directly (no sprite), tinted.
class RawImage : public Widget {
 public:
  static constexpr const char* kTypeName = "RawImage";
  static void Register(TypeRegistry& r);

  Color color{1, 1, 1, 1};
  std::shared_ptr<const Texture> texture;  // set at run time; none draws the colour
};

}  // namespace yw
