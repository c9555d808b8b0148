#if YW_HAVE_WINDOW_CORE
#include "app/window/core/UiFill.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

namespace yw {
namespace {

// A draw list as a frame starts it, without an ImGui context.
struct List {
  ImDrawListSharedData data;
  ImDrawList dl{&data};
  explicit List(bool antiAliased) {
    data.TexUvWhitePixel = ImVec2(0.01f, 0.02f);
    data.SetCircleTessellationMaxError(0.30f);
    dl._ResetForNewFrame();
    dl.Flags = antiAliased ? ImDrawListFlags_AntiAliasedFill : ImDrawListFlags_None;
    dl.PushClipRect(ImVec2(0, 0), ImVec2(4096, 4096));
    dl.PushTextureID(reinterpret_cast<ImTextureID>(intptr_t{1}));
  }
};

float Cross(const ImVec2& a, const ImVec2& b, const ImVec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
float Length(const ImVec2& a, const ImVec2& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

TEST(UiFill, RoundedShapesKeepImGuisVerticesAndEdgeAndTheirInsideIsCutWithoutGapsOrOverlaps) {
  struct Case {
    const char* what;
    ImVec2 a, b;
    float rounding;
    bool textured, antiAliased;
  };
  const Case cases[] = {
      {"HUD panel", {12.3f, 12.7f}, {552.1f, 124.4f}, 14, false, true},
      {"round button", {980, 18}, {1036, 74}, 28, false, true},
      {"bar thinner than its rounding", {132, 44}, {432, 58}, 10, false, true},
      {"picture", {40.5f, 30}, {104.5f, 94}, 8, true, true},
      {"square corners", {10, 10}, {90, 40}, 0.3f, true, true},
      {"anti-aliasing off", {10, 10}, {90, 40}, 12, false, false},
  };
  const ImTextureID tex = reinterpret_cast<ImTextureID>(intptr_t{7});
  const ImVec2 uv0(0.25f, 0.5f), uv1(0.75f, 1.0f);
  const ImU32 col = IM_COL32(40, 60, 80, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List theirs(c.antiAliased), ours(c.antiAliased);
    if (c.textured) {
      theirs.dl.AddImageRounded(tex, c.a, c.b, uv0, uv1, col, c.rounding);
      ImageRounded(&ours.dl, tex, c.a, c.b, uv0, uv1, col, c.rounding);
    } else {
      theirs.dl.AddRectFilled(c.a, c.b, col, c.rounding);
      RectFilled(&ours.dl, c.a, c.b, col, c.rounding);
    }
    const auto& tv = theirs.dl.VtxBuffer;
    const auto& ov = ours.dl.VtxBuffer;
    const auto& ti = theirs.dl.IdxBuffer;
    const auto& oi = ours.dl.IdxBuffer;
    ASSERT_EQ(ov.Size, tv.Size);
    ASSERT_EQ(oi.Size, ti.Size);
    ASSERT_GT(ov.Size, 0);
    for (int i = 0; i < ov.Size; ++i) {
      EXPECT_NEAR(ov[i].pos.x, tv[i].pos.x, 1e-3f) << "vertex " << i;
      EXPECT_NEAR(ov[i].pos.y, tv[i].pos.y, 1e-3f) << "vertex " << i;
      EXPECT_NEAR(ov[i].uv.x, tv[i].uv.x, 1e-5f) << "vertex " << i;
      EXPECT_NEAR(ov[i].uv.y, tv[i].uv.y, 1e-5f) << "vertex " << i;
      EXPECT_EQ(ov[i].col, tv[i].col) << "vertex " << i;
    }
    // Both draw with the same texture.
    EXPECT_EQ(ours.dl.CmdBuffer.back().TextureId, theirs.dl.CmdBuffer.back().TextureId);
    if (!c.antiAliased || c.rounding < 0.5f) {
      for (int i = 0; i < oi.Size; ++i) EXPECT_EQ(oi[i], ti[i]);
      continue;
    }
    // An inner and an outer ring: the edge's quads as ImGui's, then the inside.
    const int n = ov.Size / 2, fill = (n - 2) * 3;
    for (int i = fill; i < oi.Size; ++i) EXPECT_EQ(oi[i], ti[i]) << "edge index " << i;
    // The inside's triangles all turn one way and add up to the inner ring's
    // area: they cover it once, with no gap and no overlap.
    float ring = 0;
    for (int i = 0; i < n; ++i)
      ring += Cross(ImVec2(0, 0), ov[2 * i].pos, ov[2 * ((i + 1) % n)].pos);
    float sum = 0, cut = 0, fan = 0;
    for (int t = 0; t < fill; t += 3) {
      for (int k : {0, 1, 2}) EXPECT_EQ(oi[t + k] % 2, 0) << "the inside uses inner points only";
      const ImVec2 &p = ov[oi[t]].pos, &q = ov[oi[t + 1]].pos, &r = ov[oi[t + 2]].pos;
      const float area = Cross(p, q, r);
      EXPECT_GE(area * ring, -1e-3f) << "triangle " << t / 3 << " turns the other way";
      sum += area;
      cut += Length(p, q) + Length(q, r) + Length(r, p);
      const ImVec2 &fp = tv[ti[t]].pos, &fq = tv[ti[t + 1]].pos, &fr = tv[ti[t + 2]].pos;
      fan += Length(fp, fq) + Length(fq, fr) + Length(fr, fp);
    }
    EXPECT_NEAR(sum, ring, std::fabs(ring) * 1e-4f);
    // What the cut is for: far shorter inner edges than the fan's (round
    // ones have few corners to cut and gain least).
    EXPECT_LT(cut, fan * 0.6f);
  }
}

}  // namespace
}  // namespace yw
#endif
