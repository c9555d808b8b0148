#pragma once
// Where the shown interface lies on a screen and what a click at a point
// reaches: the rules the window's pointer and the runner's "click" share.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace yw {

struct UiRect {
  Vec2 min{0}, max{0};  // window pixels, y down
  bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
  Vec2 size() const { return max - min; }
};

// Maps the 1280x720 reference screen to a window: anchors follow the window's
// edges, sizes and offsets scale by the smaller of the two ratios so that
// nothing leaves the screen, but never below 0.6 so that texts stay legible.
struct UiScaler {
  Vec2 window{kReferenceWidth, kReferenceHeight};
  float scale() const;
  UiRect Place(const Widget& w) const;
};

struct UiItem {
  const Widget* widget = nullptr;
  UiRect rect;
};

// Shown, enabled widgets in drawing order: siblings' trees by `order`, then by
// creation; an object's own widgets before its children's.
void CollectUi(const Engine& engine, const UiScaler& scaler, std::vector<UiItem>& out);

// What takes a click at a point: the topmost item that catches the pointer,
// a shown button (or an icon or label inside one) or a visible picture.
// Texts and clear pictures let it through. `button` is the button the item
// belongs to, greyed out or not; null for a picture or when nothing is hit.
struct UiHit {
  const UiItem* item = nullptr;
  Button* button = nullptr;
};
UiHit HitAt(const std::vector<UiItem>& items, const Vec2& point);

// The topmost shown, interactable button under a point, or null (a greyed-out
// button still covers what lies below).
Button* ButtonAt(const std::vector<UiItem>& items, const Vec2& point);

}  // namespace yw
