#pragma once
// Layout shared by every on-screen element: an anchor point on the screen
// (0..1 from the top-left), a pivot on the element, an offset and a size in
// pixels of the 1280x720 reference screen, scaled to the window by the renderer.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

class Widget : public Component {
 public:
  static constexpr const char* kTypeName = "Widget";
  Widget() { MarkAsInterface(); }
  static void Register(TypeRegistry& r);

  Vec2 anchor{0.5f, 0.5f};  // screen point, 0..1, y down
  Vec2 pivot{0.5f, 0.5f};   // point of the element placed at the anchor
  Vec2 offset{0, 0};        // reference pixels from the anchor
  Vec2 size{100, 40};       // reference pixels
  int order = 0;            // drawing order among siblings' trees (higher on top)

  // Rectangle in reference pixels: top-left and size.
  Vec2 TopLeft() const {
    return Vec2(anchor.x * kReferenceWidth, anchor.y * kReferenceHeight) + offset - pivot * size;
  }
};

}  // namespace yw
