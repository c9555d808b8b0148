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

// The first widget of an object (its order is the object's place among its
// siblings), or null.
const Widget* FirstWidget(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->removed() && c->isInterface()) return static_cast<const Widget*>(c.get());
  return nullptr;
}

struct Sibling {
  const SceneObject* object;
  const Widget* first;  // FirstWidget(*object)
};

// Appends the shown ones of `list` with a widget on them or below (the
// others add nothing: most of a yard's objects) to `out`, by order, then by
// id. Each sibling's widget is looked up once, not once per comparison.
void AppendShownSorted(const std::vector<SceneObject*>& list, std::vector<Sibling>& out) {
  const auto begin = static_cast<std::ptrdiff_t>(out.size());
  for (const SceneObject* o : list)
    if (o->interfaceBelow() > 0 && o->shownInHierarchy() && !o->removed())
      out.push_back({o, FirstWidget(*o)});
  const auto before = [](const Sibling& a, const Sibling& b) {
    const int oa = a.first ? a.first->order : 0, ob = b.first ? b.first->order : 0;
    return oa != ob ? oa < ob : a.object->id() < b.object->id();
  };
  if (!std::is_sorted(out.begin() + begin, out.end(), before))
    std::sort(out.begin() + begin, out.end(), before);
}

void VisitUi(const Sibling& s, const UiScaler& scaler, std::vector<UiItem>& out,
             std::vector<Sibling>& pending);

// Visits the shown ones of `list` in their order. `pending` is one list for
// the whole walk: each level appends its siblings to it and takes them off
// again, so a walk allocates nothing per level.
void VisitShown(const std::vector<SceneObject*>& list, const UiScaler& scaler,
                std::vector<UiItem>& out, std::vector<Sibling>& pending) {
  const size_t begin = pending.size();
  AppendShownSorted(list, pending);
  const size_t end = pending.size();
  for (size_t i = begin; i < end; ++i) {
    const Sibling k = pending[i];  // a copy: the list grows below it
    VisitUi(k, scaler, out, pending);
  }
  pending.resize(begin);
}

void VisitUi(const Sibling& s, const UiScaler& scaler, std::vector<UiItem>& out,
             std::vector<Sibling>& pending) {
  if (s.first)
    for (const auto& c : s.object->components())
      if (c->isInterface() && !c->removed() && c->enabled()) {
        const auto* w = static_cast<const Widget*>(c.get());
        out.push_back({w, scaler.Place(*w)});
      }
  VisitShown(s.object->children(), scaler, out, pending);
}

}  // namespace

void CollectUi(const Engine& engine, const UiScaler& scaler, std::vector<UiItem>& out) {
  out.clear();
  std::vector<SceneObject*> roots;
  for (SceneObject* r : engine.roots())
    if (r->inWorld()) roots.push_back(r);
  std::vector<Sibling> pending;
  pending.reserve(64);
  VisitShown(roots, scaler, out, pending);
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
