#pragma once
// Rounded rectangles and pictures for the interface's ImGui draw lists, the
// same shapes and anti-aliased edges as ImGui's AddRectFilled and
// AddImageRounded draw, with their insides cut into triangles differently.
// Mesa's software renderer shades every 4x4 block of pixels a triangle
// touches; ImGui fans a rounded panel out from its first point, dozens of
// slivers reaching across the whole panel, each touching blocks all along
// its length. Cut along the shortest diagonals, each corner takes small
// triangles and the middle a few big ones.
#include <imgui.h>

#include <vector>

namespace yw {

// A rounded rectangle the interface's GL side fills with its shape program:
// the draw list holds one quad reaching half a pixel past the rectangle
// (four vertices from `firstVertex`), and each pixel's cover comes from its
// distance to the rounded edge, the same soft edge one pixel wide that
// ImGui's fringe draws, without the dozens of edge and corner triangles.
struct UiShape {
  const ImDrawList* list = nullptr;
  int firstVertex = 0;
  ImVec2 centre;
  ImVec2 inner;  // half the size less the corner radius: where the corners' circles are centred
  float radius = 0;
};
using UiShapes = std::vector<UiShape>;

// Fills the draw list's current path (a convex outline, as PathRect leaves
// it) as PathFillConvex does with anti-aliasing on: the same vertices, the
// same soft edge one pixel wide, another cut of the inside. Clears the path.
void FillPathConvex(ImDrawList* dl, ImU32 col);
// AddRectFilled and AddImageRounded with their rounded shapes filled by
// FillPathConvex, or given `shapes`, as a shape quad noted there; square
// ones, or with anti-aliasing off, as ImGui draws them.
void RectFilled(ImDrawList* dl, const ImVec2& a, const ImVec2& b, ImU32 col, float rounding,
                UiShapes* shapes = nullptr);
void ImageRounded(ImDrawList* dl, ImTextureID tex, const ImVec2& a, const ImVec2& b,
                  const ImVec2& uv0, const ImVec2& uv1, ImU32 col, float rounding,
                  UiShapes* shapes = nullptr);

}  // namespace yw
