#pragma once
// The on-screen interface of one frame, gathered from the engine without any
// drawing library: what a click reaches (platform/ui/UiHitTest.h), the panels
// that want the pointer, scrolled texts, fills, and the text characters the
// font must hold.
#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/UiHitTest.h"

namespace yw {

// A shown panel with buttons: a nearly opaque picture (not a button itself)
// covering at least 4 % of the window, and the shown, interactable buttons
// drawn after it whose centres lie on it. The HUD's strips and hint bars
// carry no buttons and so are no panels.
struct UiPanel {
  const Image* picture = nullptr;
  UiRect rect;
  std::vector<Button*> buttons;
};
// The open panels, bottom first (the last one is drawn on top).
std::vector<UiPanel> PanelsWithButtons(const std::vector<UiItem>& items, const Vec2& window);

// A panel that needs the pointer is open (see PanelsWithButtons).
bool PanelWantsPointer(const std::vector<UiItem>& items, const Vec2& window);

// The button of the topmost panel when that panel has exactly one (a page's
// "Got it"): Enter or Space presses it. Null otherwise.
Button* TopPanelOnlyButton(const std::vector<UiItem>& items, const Vec2& window);

// --- Scrollbars and the texts they move (Text::scrollbar) ---------------------

// The handle's rectangle on the bar's track.
UiRect ScrollbarHandle(const UiRect& track, const Scrollbar& bar);
// The value that puts the point `grab` of the handle (0 its top or left
// edge, 1 the other) under `point`: dragging the handle, or a press on the
// track, which centres the handle there (grab 0.5).
float ScrollbarValueAt(const UiRect& track, const Scrollbar& bar, const Vec2& point, float grab);
// How far a scrolled text's lines move up, in pixels: none at value 1, all
// that does not fit at 0.
float ScrolledOffset(float value, float contentHeight, float viewHeight);
// The value after a scrolled text's lines move up by `pixels` (negative:
// down, towards the first line) in a view `viewHeight` high, the bar's size
// being the share that fits. Unchanged when everything fits.
float ScrollbarAfterMove(const Scrollbar& bar, float pixels, float viewHeight);

// What a press or the wheel at a point scrolls: a vertical scrollbar, or a
// scrolled text (its bar), when no button or picture is drawn over it.
struct ScrollHit {
  Scrollbar* bar = nullptr;
  bool onText = false;  // the text itself (dragged as a touch would), not the bar
  UiRect rect;          // the bar's track, or the text's box
};
ScrollHit ScrollAt(const std::vector<UiItem>& items, const Vec2& point);

// The filled part of a horizontal (from the left) or vertical (from the
// bottom) fill image, with the picture's texture coordinates for that part.
UiRect LinearFillPart(const UiRect& r, int fillMethod, float amount, Vec2& uv0, Vec2& uv1);
// Points on a rectangle's edge from the top centre, clockwise, over `amount`
// (0..1) of a turn, corners included: the rim of a radial fill's fan.
std::vector<Vec2> RadialFillRim(const UiRect& r, float amount);

// The length in bytes of a closing mark at `p` that must not begin a line
// (Chinese full stops and commas, closing brackets and quotes): wrapping
// hangs it at the end of the line before. 0 for anything else.
size_t ClosingMarkLength(const char* p, const char* end);

// Appends the code points of UTF-8 text (invalid bytes are skipped).
void AppendCodePoints(const std::string& utf8, std::vector<uint32_t>& out);

// Every text and button label on any object of the scene, shown or not, so a
// panel opened later already has its glyphs.
void CollectSceneText(const Engine& engine, std::vector<uint32_t>& codePoints);

}  // namespace yw
