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

namespace yw {

// Fills the draw list's current path (a convex outline, as PathRect leaves
// it) as PathFillConvex does with anti-aliasing on: the same vertices, the
// same soft edge one pixel wide, another cut of the inside. Clears the path.
void FillPathConvex(ImDrawList* dl, ImU32 col);
// AddRectFilled and AddImageRounded with their rounded shapes filled by
// FillPathConvex; square ones, or with anti-aliasing off, as ImGui draws them.
void RectFilled(ImDrawList* dl, const ImVec2& a, const ImVec2& b, ImU32 col, float rounding);
void ImageRounded(ImDrawList* dl, ImTextureID tex, const ImVec2& a, const ImVec2& b,
                  const ImVec2& uv0, const ImVec2& uv1, ImU32 col, float rounding);

}  // namespace yw
