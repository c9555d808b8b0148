/*
 * Works on plain rectangles and the frame's item list, with no state kept between calls. The list
 * runs from the bottom of the drawing order to the top: the panel search walks it forwards, so
 * that later items lie above earlier ones, and ScrollAt walks it backwards, so that the topmost
 * item answers first. The scrollbar functions share one convention, in which value 1 is the top of
 * a vertical list, and ScrollbarValueAt undoes the placement ScrollbarHandle makes. The fill
 * helpers cut rectangles for the renderer, and the code point functions turn UTF-8 into numbers.
 */
#include "app/window/core/UiLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace yw {

namespace {

// Goes depth first and keeps duplicates, so a character used in ten labels is appended ten times.
void VisitText(const SceneObject& o, std::vector<uint32_t>& cps) {
  for (const auto& c : o.components()) {
    if (auto* t = dynamic_cast<const Text*>(c.get())) AppendCodePoints(t->text, cps);
    if (auto* b = dynamic_cast<const Button*>(c.get())) AppendCodePoints(b->label, cps);
  }
  for (const SceneObject* k : o.children()) VisitText(*k, cps);
}

}  // namespace

std::vector<UiPanel> PanelsWithButtons(const std::vector<UiItem>& items, const Vec2& window) {
  constexpr float kMinShareOfWindow = 0.04f;
  // The HUD's see-through strips (alpha about 0.55) never count, even with a
  // button laid over them; dialogs and pages are nearly opaque.
  constexpr float kMinAlpha = 0.75f;
  const float screen = window.x * window.y;
  std::vector<UiPanel> panels;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto* picture = dynamic_cast<const Image*>(items[i].widget);
    if (!picture || dynamic_cast<const Button*>(picture) || picture->color.a < kMinAlpha) continue;
    // A picture inside a button (its icon) is part of that button.
    if (picture->object().GetComponentInParent<Button>()) continue;
    const Vec2 size = items[i].rect.size();
    // In a 1000 x 500 window a picture needs about 20000 square units, such as 200 x 100, to count
    // as a panel.
    if (size.x * size.y < kMinShareOfWindow * screen) continue;
    UiPanel panel{picture, items[i].rect, {}};
    // Starting after the picture leaves out buttons drawn beneath it. Where panels overlap, one
    // button can be listed under several of them.
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (!dynamic_cast<const Button*>(items[j].widget)) continue;
      Button* b = items[j].widget->object().GetComponent<Button>();
      // The centre decides, so a button overhanging the panel's edge still belongs to it.
      if (b && b->interactable &&
          panel.rect.Contains((items[j].rect.min + items[j].rect.max) * 0.5f))
        panel.buttons.push_back(b);
    }
    if (!panel.buttons.empty()) panels.push_back(std::move(panel));
  }
  return panels;
}

bool PanelWantsPointer(const std::vector<UiItem>& items, const Vec2& window) {
  return !PanelsWithButtons(items, window).empty();
}

Button* TopPanelOnlyButton(const std::vector<UiItem>& items, const Vec2& window) {
  const auto panels = PanelsWithButtons(items, window);
  // Only the top panel is asked: if it has two buttons, a single button on a panel below is not
  // returned.
  if (panels.empty() || panels.back().buttons.size() != 1) return nullptr;
  return panels.back().buttons.front();
}

UiRect ScrollbarHandle(const UiRect& track, const Scrollbar& bar) {
  const float value = glm::clamp(bar.value, 0.0f, 1.0f);
  // The lower bound keeps the handle at 5 % of the track or more however long the content is; the
  // upper one keeps it inside the track.
  const float share = glm::clamp(bar.barSize, 0.05f, 1.0f);
  UiRect h = track;
  if (bar.vertical) {
    const float len = track.size().y * share;
    // On a track from 0 to 200 with share 0.25 the handle is 50 long and starts at 0 for value 1,
    // at 150 for value 0.
    h.min.y = track.min.y + (1 - value) * (track.size().y - len);  // 1 = top, as a list starts
    h.max.y = h.min.y + len;
  } else {
    const float len = track.size().x * share;
    h.min.x = track.min.x + value * (track.size().x - len);
    h.max.x = h.min.x + len;
  }
  return h;
}

float ScrollbarValueAt(const UiRect& track, const Scrollbar& bar, const Vec2& point, float grab) {
  const UiRect h = ScrollbarHandle(track, bar);
  const int axis = bar.vertical ? 1 : 0;
  const float len = h.size()[axis];
  const float free = track.size()[axis] - len;
  // The handle fills the track, so no position means another value, and the division below would
  // be by zero.
  if (free <= 0) return bar.value;
  // With a track from 0 to 200, a handle of 50 and grab 0.5, a point at 55 gives (55 - 25) / 150 =
  // 0.2, which is value 0.8 on a vertical bar.
  const float start = (point[axis] - grab * len - track.min[axis]) / free;
  return glm::clamp(bar.vertical ? 1 - start : start, 0.0f, 1.0f);
}

float ScrolledOffset(float value, float contentHeight, float viewHeight) {
  // Content 300 high in a view of 100 at value 0.25 moves up 0.75 * 200 = 150. The max keeps
  // content shorter than the view at offset 0.
  return (1 - glm::clamp(value, 0.0f, 1.0f)) * std::max(0.0f, contentHeight - viewHeight);
}

float ScrollbarAfterMove(const Scrollbar& bar, float pixels, float viewHeight) {
  // The size is view / content, so what does not fit is view * (1 / size - 1).
  const float share = glm::clamp(bar.barSize, 0.0f, 1.0f);
  // Keeps the divisions below away from zero: a share of 0 has no inverse, and near 1 almost
  // nothing is hidden.
  if (share >= 0.999f || share <= 0 || viewHeight <= 0) return bar.value;
  // A view of 100 with share 0.25 hides 300, so moving the lines up by 30 lowers the value by 0.1.
  const float hidden = viewHeight * (1 / share - 1);
  return glm::clamp(bar.value - pixels / hidden, 0.0f, 1.0f);
}

ScrollHit ScrollAt(const std::vector<UiItem>& items, const Vec2& point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->rect.Contains(point)) continue;
    if (auto* bar = dynamic_cast<const Scrollbar*>(it->widget)) {
      // A horizontal bar still stops the search, so nothing underneath it scrolls.
      if (!bar->vertical) return {};
      return {const_cast<Scrollbar*>(bar), false, it->rect};
    }
    if (auto* text = dynamic_cast<const Text*>(it->widget)) {
      if (Scrollbar* bar = text->scrollbar.get(); bar && bar->vertical && bar->isShownAndEnabled())
        return {bar, true, it->rect};
      continue;  // a plain caption lets the pointer through
    }
    // A button's caption was passed over above, so the search reaches the button itself here and
    // ends. Nearly invisible pictures, with alpha up to 0.01, let it go on.
    if (it->widget->object().GetComponentInParent<Button>()) return {};
    if (auto* img = dynamic_cast<const Image*>(it->widget); img && img->color.a > 0.01f) return {};
  }
  return {};
}

UiRect LinearFillPart(const UiRect& r, int fillMethod, float amount, Vec2& uv0, Vec2& uv1) {
  amount = glm::clamp(amount, 0.0f, 1.0f);
  UiRect part = r;
  uv0 = Vec2(0, 0);
  uv1 = Vec2(1, 1);
  if (fillMethod == FillImage::Vertical) {
    // Y grows downwards, so filling from the bottom moves the top edge: at amount 0.25 a box from
    // 0 to 100 keeps 75 to 100 and texture rows from 0.75. Both must move together or the picture
    // would be squeezed.
    part.min.y = r.max.y - r.size().y * amount;
    uv0.y = 1 - amount;
  } else {
    part.max.x = r.min.x + r.size().x * amount;
    uv1.x = amount;
  }
  return part;
}

std::vector<Vec2> RadialFillRim(const UiRect& r, float amount) {
  constexpr float kTurn = 6.28318530718f;
  amount = glm::clamp(amount, 0.0f, 1.0f);
  const Vec2 c = (r.min + r.max) * 0.5f, h = r.size() * 0.5f;
  std::vector<float> angles;
  // A full turn takes 64 steps. At amount 0 the three points all fall on the top centre, which
  // gives a fan without area.
  const int steps = std::max(2, static_cast<int>(64 * amount));
  for (int i = 0; i <= steps; ++i) angles.push_back(kTurn * amount * i / steps);
  // The corners, so the fan reaches them exactly.
  const float corner = std::atan2(h.x, h.y);
  for (float a : {corner, kTurn / 2 - corner, kTurn / 2 + corner, kTurn - corner})
    if (a < kTurn * amount) angles.push_back(a);
  // The corners were appended last; the fan needs its points in turning order.
  std::sort(angles.begin(), angles.end());
  std::vector<Vec2> rim;
  for (float a : angles) {
    const Vec2 d(std::sin(a), -std::cos(a));
    // Distance along the ray to the vertical sides, and below to the horizontal ones; the nearer
    // is where it leaves the rectangle. A ray parallel to a side never meets it, so FLT_MAX leaves
    // the choice to the other.
    const float tx = std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : FLT_MAX;
    const float ty = std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : FLT_MAX;
    rim.push_back(c + d * std::min(tx, ty));
  }
  return rim;
}

size_t ClosingMarkLength(const char* p, const char* end) {
  // 、。〉》」』】〕 ，．：；！？）］｝
  static constexpr uint32_t kMarks[] = {0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F,
                                        0x3011, 0x3015, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B,
                                        0xFF01, 0xFF1F, 0xFF09, 0xFF3D, 0xFF5D};
  if (end - p < 3) return 0;
  const auto b = [&](int i) { return static_cast<unsigned char>(p[i]); };
  if ((b(0) >> 4) != 0xE || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return 0;
  // Each listed mark takes three bytes in UTF-8: E3 80 82 gives 3 << 12 | 0 << 6 | 2 = 0x3002.
  const uint32_t cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
  return std::find(std::begin(kMarks), std::end(kMarks), cp) != std::end(kMarks) ? 3 : 0;
}

void AppendCodePoints(const std::string& s, std::vector<uint32_t>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0 || i + extra >= s.size()) {
      ++i;  // stray continuation byte or truncated sequence
      continue;
    }
    // The mask strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Only the lead byte is dropped, so the bytes after it are read afresh: E3 41 42 still
      // yields A and B.
      ++i;
      continue;
    }
    i += extra + 1;
    // Four bytes can encode numbers past the last Unicode code point; those are consumed but not
    // passed on.
    if (cp <= 0x10FFFF) out.push_back(cp);
  }
}

void CollectSceneText(const Engine& engine, std::vector<uint32_t>& cps) {
  for (const SceneObject* r : engine.roots()) VisitText(*r, cps);
}

}  // namespace yw
