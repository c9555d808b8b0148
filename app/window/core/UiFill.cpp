#include "app/window/core/UiFill.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace yw {

void FillPathConvex(ImDrawList* dl, ImU32 col) {
  const int n = dl->_Path.Size;
  if (n < 3 || (col & IM_COL32_A_MASK) == 0) {
    dl->_Path.Size = 0;
    return;
  }
  const ImVec2* pts = dl->_Path.Data;
  const ImVec2 uv = dl->_Data->TexUvWhitePixel;
  const ImU32 clear = col & ~IM_COL32_A_MASK;
  dl->PrimReserve((n - 2) * 3 + n * 6, n * 2);
  const unsigned base = dl->_VtxCurrentIdx;
  auto inner = [&](int i) { return static_cast<ImDrawIdx>(base + 2 * i); };
  auto outer = [&](int i) { return static_cast<ImDrawIdx>(base + 2 * i + 1); };
  // The inside: of the corners left, the one whose neighbours lie nearest
  // each other is cut off, until one triangle remains.
  std::vector<int> prev(n), next(n);
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  int first = 0;
  for (int left = n; left > 3; --left) {
    int best = first;
    float bestLen = FLT_MAX;
    int i = first;
    do {
      const ImVec2 d(pts[next[i]].x - pts[prev[i]].x, pts[next[i]].y - pts[prev[i]].y);
      const float len = d.x * d.x + d.y * d.y;
      if (len < bestLen) {
        bestLen = len;
        best = i;
      }
      i = next[i];
    } while (i != first);
    dl->PrimWriteIdx(inner(prev[best]));
    dl->PrimWriteIdx(inner(best));
    dl->PrimWriteIdx(inner(next[best]));
    next[prev[best]] = next[best];
    prev[next[best]] = prev[best];
    if (best == first) first = next[best];
  }
  dl->PrimWriteIdx(inner(prev[first]));
  dl->PrimWriteIdx(inner(first));
  dl->PrimWriteIdx(inner(next[first]));
  // The edge, as ImGui makes it: each point moved half a pixel in and out
  // along its edges' mean normal, the outer ring clear.
  std::vector<ImVec2> normals(n);
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    float dx = pts[i1].x - pts[i0].x, dy = pts[i1].y - pts[i0].y;
    const float d2 = dx * dx + dy * dy;
    if (d2 > 0.0f) {
      const float inv = ImRsqrt(d2);
      dx *= inv;
      dy *= inv;
    }
    normals[i0] = ImVec2(dy, -dx);
  }
  const float half = dl->_FringeScale * 0.5f;
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    float mx = (normals[i0].x + normals[i1].x) * 0.5f, my = (normals[i0].y + normals[i1].y) * 0.5f;
    const float d2 = mx * mx + my * my;
    if (d2 > 0.000001f) {
      const float inv2 = std::min(1.0f / d2, 100.0f);
      mx *= inv2;
      my *= inv2;
    }
    mx *= half;
    my *= half;
    dl->PrimWriteVtx(ImVec2(pts[i1].x - mx, pts[i1].y - my), uv, col);
    dl->PrimWriteVtx(ImVec2(pts[i1].x + mx, pts[i1].y + my), uv, clear);
    dl->PrimWriteIdx(inner(i1));
    dl->PrimWriteIdx(inner(i0));
    dl->PrimWriteIdx(outer(i0));
    dl->PrimWriteIdx(outer(i0));
    dl->PrimWriteIdx(outer(i1));
    dl->PrimWriteIdx(inner(i1));
  }
  dl->_Path.Size = 0;
}

namespace {

// The path PathRect left as a shape quad reaching half a pixel past the
// rectangle, its texture coordinates running on linearly from uv0-uv1 over
// the rectangle. ImGui cuts the rounding down to fit the rectangle; its path
// starts at the top-left corner's arc, level with the arc's centre.
void ShapeQuad(ImDrawList* dl, const ImVec2& a, const ImVec2& b, const ImVec2& uv0,
               const ImVec2& uv1, ImU32 col, UiShapes& shapes) {
  const float radius = dl->_Path.Size > 4 ? std::max(dl->_Path.Data[0].y - a.y, 0.0f) : 0;
  dl->_Path.Size = 0;
  const float reach = dl->_FringeScale * 0.5f;
  const ImVec2 du((uv1.x - uv0.x) * reach / std::max(b.x - a.x, 1e-6f),
                  (uv1.y - uv0.y) * reach / std::max(b.y - a.y, 1e-6f));
  dl->PrimReserve(6, 4);
  const int firstVertex = dl->VtxBuffer.Size - 4;
  dl->PrimRectUV(ImVec2(a.x - reach, a.y - reach), ImVec2(b.x + reach, b.y + reach),
                 ImVec2(uv0.x - du.x, uv0.y - du.y), ImVec2(uv1.x + du.x, uv1.y + du.y), col);
  const ImVec2 half((b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f);
  shapes.push_back({dl, firstVertex, ImVec2(a.x + half.x, a.y + half.y),
                    ImVec2(std::max(half.x - radius, 0.0f), std::max(half.y - radius, 0.0f)),
                    radius});
}

}  // namespace

void RectFilled(ImDrawList* dl, const ImVec2& a, const ImVec2& b, ImU32 col, float rounding,
                UiShapes* shapes) {
  if (rounding < 0.5f || !(dl->Flags & ImDrawListFlags_AntiAliasedFill))
    return dl->AddRectFilled(a, b, col, rounding);
  if ((col & IM_COL32_A_MASK) == 0) return;
  dl->PathRect(a, b, rounding);
  if (!shapes || b.x < a.x || b.y < a.y) return FillPathConvex(dl, col);
  const ImVec2 white = dl->_Data->TexUvWhitePixel;
  ShapeQuad(dl, a, b, white, white, col, *shapes);
}
void ImageRounded(ImDrawList* dl, ImTextureID tex, const ImVec2& a, const ImVec2& b,
                  const ImVec2& uv0, const ImVec2& uv1, ImU32 col, float rounding,
                  UiShapes* shapes) {
  if (rounding < 0.5f || !(dl->Flags & ImDrawListFlags_AntiAliasedFill))
    return dl->AddImageRounded(tex, a, b, uv0, uv1, col, rounding);
  if ((col & IM_COL32_A_MASK) == 0) return;
  const bool push = tex != dl->_CmdHeader.TextureId;
  if (push) dl->PushTextureID(tex);
  const int start = dl->VtxBuffer.Size;
  dl->PathRect(a, b, rounding);
  if (shapes && b.x >= a.x && b.y >= a.y) {
    // Past the rectangle the coordinates run on beyond uv0-uv1, where ImGui
    // holds them at the edge: the same for a whole picture (its texture
    // clamps to the edge), half a pixel of its neighbours for part of one.
    ShapeQuad(dl, a, b, uv0, uv1, col, *shapes);
  } else {
    FillPathConvex(dl, col);
    ImGui::ShadeVertsLinearUV(dl, start, dl->VtxBuffer.Size, a, b, uv0, uv1, true);
  }
  if (push) dl->PopTextureID();
}

}  // namespace yw
