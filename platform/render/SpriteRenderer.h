#pragma once
// A sprite placed in the world: an upright rectangle in the object's x-y
// plane, centred on the sprite's pivot, `pixelsPerUnit` sprite pixels to a
// metre, tinted by `color`. It holds what a picture loader gives it; the
// window's 3D renderer does not draw sprites yet (no scene uses one).
#include "platform/render/Texture.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SpriteRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  static void Register(TypeRegistry& r);

  Color color{1, 1, 1, 1};
  float pixelsPerUnit = 100;
  Sprite sprite;  // set at run time
};

}  // namespace yw
