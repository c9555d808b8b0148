#include "platform/ui/UiHitTest.h"

#include <algorithm>

namespace yw {

float UiScaler::scale() const {
  // Below 0.6 of the reference the HUD's captions (14-17 px) fall under 10 px
  // and stop being readable; a window that small lets the edges crowd instead
  // (the 1040x600 shop panel still fits a 640x360 window).
  constexpr float kLegibleMinimum = 0.6f;
  return std::max(kLegibleMinimum,
                  std::min(window.x / kReferenceWidth, window.y / kReferenceHeight));
}

UiRect UiScaler::Place(const Widget& w) const {
  const float s = scale();
  const Vec2 size = w.size * s;
  const Vec2 topLeft = w.anchor * window + w.offset * s - w.pivot * size;
  return {topLeft, topLeft + size};
}

namespace {

int SortOrder(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* w = dynamic_cast<const Widget*>(c.get()); w && !c->removed()) return w->order;
  return 0;
}

void SortSiblings(std::vector<const SceneObject*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const SceneObject* a, const SceneObject* b) {
    const int oa = SortOrder(*a), ob = SortOrder(*b);
    return oa != ob ? oa < ob : a->id() < b->id();
  });
}

void VisitUi(const SceneObject& o, const UiScaler& scaler, std::vector<UiItem>& out) {
  if (!o.shownInHierarchy() || o.removed()) return;
  for (const auto& c : o.components())
    if (auto* w = dynamic_cast<const Widget*>(c.get()); w && !c->removed() && c->enabled())
      out.push_back({w, scaler.Place(*w)});
  std::vector<const SceneObject*> kids(o.children().begin(), o.children().end());
  SortSiblings(kids);
  for (const SceneObject* k : kids) VisitUi(*k, scaler, out);
}

}  // namespace

void CollectUi(const Engine& engine, const UiScaler& scaler, std::vector<UiItem>& out) {
  out.clear();
  std::vector<const SceneObject*> roots;
  for (const SceneObject* r : engine.roots())
    if (r->inWorld()) roots.push_back(r);
  SortSiblings(roots);
  for (const SceneObject* r : roots) VisitUi(*r, scaler, out);
}

UiHit HitAt(const std::vector<UiItem>& items, const Vec2& point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->rect.Contains(point)) continue;
    // A hit on a button, or on an icon or label inside one, is that button's.
    if (auto* b = it->widget->object().GetComponentInParent<Button>(); b && b->isShownAndEnabled())
      return {&*it, b};
    // Any other visible picture on top (a panel) catches the pointer.
    if (auto* img = dynamic_cast<const Image*>(it->widget); img && img->color.a > 0.01f)
      return {&*it, nullptr};
  }
  return {};
}

Button* ButtonAt(const std::vector<UiItem>& items, const Vec2& point) {
  const UiHit hit = HitAt(items, point);
  return hit.button && hit.button->interactable ? hit.button : nullptr;
}

}  // namespace yw
