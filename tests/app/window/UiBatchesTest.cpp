#if YW_HAVE_WINDOW_CORE
#include "app/window/core/UiBatches.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace yw {
namespace {

const ImTextureID kAtlas = reinterpret_cast<ImTextureID>(intptr_t{1});
const ImTextureID kPicture = reinterpret_cast<ImTextureID>(intptr_t{7});
const ImTextureID kOther = reinterpret_cast<ImTextureID>(intptr_t{8});

// A draw list as a frame starts it, without an ImGui context, on a
// 1280x720 window.
struct List {
  ImDrawListSharedData shared;
  ImDrawList dl{&shared};
  ImDrawList* lists[1] = {&dl};
  ImDrawData data;
  UiShapes shapes;
  List() {
    shared.TexUvWhitePixel = ImVec2(0.01f, 0.02f);
    shared.SetCircleTessellationMaxError(0.30f);
    dl._ResetForNewFrame();
    dl.Flags = ImDrawListFlags_AntiAliasedFill;
    dl.PushClipRect(ImVec2(0, 0), ImVec2(1280, 720));
    dl.PushTextureID(kAtlas);
  }
  // A plain fill (f) or glyph-like texels (t) on the atlas, or a picture (p, q).
  void Quad(ImVec2 a, ImVec2 b, char kind, ImU32 col = IM_COL32(255, 255, 255, 255)) {
    const bool picture = kind == 'p' || kind == 'q';
    if (picture) dl.PushTextureID(kind == 'p' ? kPicture : kOther);
    if (kind == 'f') {
      dl.PrimReserve(6, 4);  // as AddRectFilled, which would leave a clear one out itself
      dl.PrimRect(a, b, col);
    } else {
      dl.AddImage(dl._CmdHeader.TextureId, a, b, ImVec2(0.2f, 0.3f), ImVec2(0.4f, 0.5f), col);
    }
    if (picture) dl.PopTextureID();
  }
  UiDrawWork Build() {
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = dl.VtxBuffer.Size;
    data.TotalIdxCount = dl.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(1280, 720);
    data.FramebufferScale = ImVec2(1, 1);
    UiDrawWork w;
    BuildUiBatches(data, shapes, 1280, 720, w);
    return w;
  }
};

// What the batches hand to GL, as a string of their textures: a the atlas, p and q pictures.
std::string Kinds(const UiDrawWork& w) {
  std::string s;
  for (const UiBatch& b : w.batches)
    s += b.texture == kAtlas ? 'a' : b.texture == kPicture ? 'p' : b.texture == kOther ? 'q' : '?';
  return s;
}

// Every triangle's place in ImGui's order, found by its first vertex.
std::vector<int> DrawnOrder(const UiDrawWork& w, const ImDrawList& dl) {
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, int> rank;
  for (int i = 0; i < dl.IdxBuffer.Size; i += 3)
    rank.emplace(std::tuple<uint32_t, uint32_t, uint32_t>(dl.IdxBuffer[i], dl.IdxBuffer[i + 1],
                                                          dl.IdxBuffer[i + 2]),
                 i / 3);
  std::vector<int> order;
  for (const UiBatch& b : w.batches)
    for (uint32_t i = b.firstIndex; i < b.firstIndex + b.count; i += 3)
      order.push_back(rank.at({w.indices[i], w.indices[i + 1], w.indices[i + 2]}));
  return order;
}

TEST(UiBatches, OverlappingTrianglesKeepImGuisOrderAndTheRestShareDrawCalls) {
  struct Quad {
    float x0, y0, x1, y1;
    char kind;
  };
  struct Case {
    const char* what;
    std::vector<Quad> quads;
    std::string kinds;  // the batches, in order
  };
  const Case cases[] = {
      {"HUD: panels, texts on them, a bar: fills and text share the atlas and one draw",
       {{10, 10, 500, 120, 'f'},
        {20, 20, 80, 40, 't'},
        {600, 10, 700, 60, 'f'},
        {610, 20, 690, 40, 't'},
        {130, 80, 430, 100, 'f'}},
       "a"},
      {"a picture on a panel, text on the picture",
       {{10, 10, 500, 120, 'f'}, {20, 20, 80, 80, 'p'}, {30, 40, 70, 60, 't'}},
       "apa"},
      {"pictures side by side share a draw, text over one comes after both",
       {{10, 10, 500, 120, 'f'},
        {20, 20, 80, 80, 'p'},
        {100, 20, 160, 80, 'p'},
        {30, 40, 70, 60, 't'}},
       "apa"},
      {"a fill over a picture drawn before it comes after it",
       {{20, 20, 80, 40, 'p'}, {10, 10, 500, 120, 'f'}},
       "pa"},
      {"overlapping pictures keep their order",
       {{10, 10, 50, 50, 'p'}, {30, 10, 70, 50, 'q'}, {40, 10, 80, 50, 'p'}},
       "pqp"},
      {"boxes that only touch count as overlapping",
       {{10, 10, 50, 50, 'p'}, {50, 10, 90, 50, 'q'}, {90, 10, 130, 50, 'p'}},
       "pqp"},
      {"a dialog over the HUD: its dim after the HUD's picture, its picture last",
       {{10, 10, 500, 120, 'f'},
        {20, 20, 80, 80, 'p'},
        {0, 0, 1280, 720, 'f'},
        {320, 200, 600, 240, 'p'}},
       "apap"},
      {"one kind stays one draw however it overlaps itself",
       {{10, 10, 500, 120, 'f'}, {20, 20, 480, 100, 't'}, {30, 30, 470, 90, 'f'}},
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List l;
    for (const Quad& q : c.quads) l.Quad(ImVec2(q.x0, q.y0), ImVec2(q.x1, q.y1), q.kind);
    const UiDrawWork w = l.Build();
    EXPECT_EQ(Kinds(w), c.kinds);
    // Nothing lost or drawn twice, and any two triangles whose boxes meet
    // are drawn in ImGui's order.
    const std::vector<int> order = DrawnOrder(w, l.dl);
    ASSERT_EQ(order.size(), c.quads.size() * 2);
    std::vector<int> at(order.size());
    for (size_t i = 0; i < order.size(); ++i) at[order[i]] = static_cast<int>(i);
    for (size_t i = 0; i < c.quads.size(); ++i)
      for (size_t j = i + 1; j < c.quads.size(); ++j) {
        const Quad &a = c.quads[i], &b = c.quads[j];
        if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
          EXPECT_LT(at[2 * i + 1], at[2 * j]) << "quad " << i << " must come before quad " << j;
        }
      }
    for (const UiBatch& b : w.batches) {
      EXPECT_EQ(b.clipX, 0);
      EXPECT_EQ(b.clipY, 0);
      EXPECT_EQ(b.clipW, 1280);
      EXPECT_EQ(b.clipH, 720);
    }
  }
}

TEST(UiBatches, InvisibleTrianglesAreLeftOutAndClipBoxesTurnGlsWayUp) {
  List l;
  l.Quad(ImVec2(10, 10), ImVec2(50, 50), 'f', IM_COL32(255, 0, 0, 0));  // clear
  l.dl.PushClipRect(ImVec2(100, 100), ImVec2(300, 200));
  l.Quad(ImVec2(400, 120), ImVec2(450, 150), 't');  // beside the box
  l.Quad(ImVec2(120, 190), ImVec2(150, 260), 't');  // reaching into it
  l.Quad(ImVec2(120, 200), ImVec2(150, 260), 't');  // below, touching its edge
  l.dl.PopClipRect();
  l.dl.PushClipRect(ImVec2(1200, 700), ImVec2(1400, 900));  // past the window's corner
  l.Quad(ImVec2(1210, 705), ImVec2(1250, 715), 'f');
  l.dl.PopClipRect();
  l.dl.PushClipRect(ImVec2(300, 300), ImVec2(300, 400));  // empty
  l.Quad(ImVec2(290, 310), ImVec2(310, 390), 'f');
  l.dl.PopClipRect();
  const UiDrawWork w = l.Build();
  ASSERT_EQ(Kinds(w), "aa");
  EXPECT_EQ(w.batches[0].count, 6u);
  EXPECT_EQ(w.batches[0].clipX, 100);
  EXPECT_EQ(w.batches[0].clipY, 720 - 200);
  EXPECT_EQ(w.batches[0].clipW, 200);
  EXPECT_EQ(w.batches[0].clipH, 100);
  EXPECT_EQ(w.batches[1].clipX, 1200);
  EXPECT_EQ(w.batches[1].clipY, 0);
  EXPECT_EQ(w.batches[1].clipW, 80);
  EXPECT_EQ(w.batches[1].clipH, 20);
}

TEST(UiBatches, PlainFillsCanTakeAnotherTexturesWhiteAndShareItsDrawCalls) {
  // The HUD with its texts cached: panels and bars, each text a quad from
  // the cache (p), and a text still drawn glyph by glyph (t) on a panel.
  List l;
  l.Quad(ImVec2(10, 10), ImVec2(500, 120), 'f');
  l.Quad(ImVec2(20, 20), ImVec2(80, 40), 'p');
  l.Quad(ImVec2(130, 80), ImVec2(430, 100), 'f');
  l.Quad(ImVec2(600, 10), ImVec2(700, 60), 'f');
  l.Quad(ImVec2(610, 20), ImVec2(690, 40), 't');
  UiPlainFills plain;
  plain.atlas = kAtlas;
  plain.atlasUv = l.shared.TexUvWhitePixel;
  plain.texture = kPicture;
  plain.uv = ImVec2(0.001f, 0.999f);
  UiDrawWork w;
  l.Build();
  BuildUiBatches(l.data, l.shapes, 1280, 720, w, &plain);
  ASSERT_EQ(Kinds(w), "pa");
  EXPECT_EQ(w.batches[0].count, 4u * 6);
  for (uint32_t i = 0; i < w.batches[0].count; ++i) {
    const UiVertex& v = w.vertices[w.indices[i]];
    if (v.uv.x != 0.2f && v.uv.x != 0.4f) {  // not the cached text's own coordinates
      EXPECT_EQ(v.uv.x, plain.uv.x);
      EXPECT_EQ(v.uv.y, plain.uv.y);
    }
  }
  for (uint32_t i = w.batches[1].firstIndex; i < w.batches[1].firstIndex + w.batches[1].count; ++i)
    EXPECT_NE(w.vertices[w.indices[i]].uv.x, plain.uv.x) << "the glyphs keep the atlas";
}

TEST(UiBatches, RoundedFillsBecomeOneShapeQuadWithImGuisEdge) {
  struct Case {
    const char* what;
    ImVec2 a, b;
    float rounding;
    float radius;  // as ImGui cuts it down to fit
  };
  const Case cases[] = {
      {"HUD panel", {12.3f, 12.7f}, {552.1f, 124.4f}, 14, 14},
      {"round button: the rounding is cut a pixel short of half", {980, 18}, {1036, 74}, 28, 27},
      {"bar thinner than its rounding", {132, 44}, {432, 58}, 10, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List ours, theirs;
    const ImU32 col = IM_COL32(40, 60, 80, 200);
    RectFilled(&ours.dl, c.a, c.b, col, c.rounding, &ours.shapes);
    ASSERT_EQ(ours.shapes.size(), 1u);
    EXPECT_NEAR(ours.shapes[0].radius, c.radius, 1e-3f);
    const UiDrawWork w = ours.Build();
    ASSERT_EQ(Kinds(w), "a");
    ASSERT_EQ(w.vertices.size(), 4u);
    EXPECT_EQ(w.batches[0].count, 6u);
    for (const UiVertex& v : w.vertices) {
      EXPECT_EQ(v.col, col);
      // The quad reaches half a pixel past the rectangle: there the cover is 0.
      EXPECT_TRUE(v.pos.x == c.a.x - 0.5f || v.pos.x == c.b.x + 0.5f);
      EXPECT_TRUE(v.pos.y == c.a.y - 0.5f || v.pos.y == c.b.y + 0.5f);
      EXPECT_EQ(ShapeCover(v.local, v.inner, v.radius), 0.0f);
    }
    // Against ImGui's own fill: its outline's points lie on the edge (half
    // cover, as its fringe gives them), its inner ring inside, its outer
    // ring outside; its arcs' chords cut the corners by at most 0.3 pixels.
    theirs.dl.AddRectFilled(c.a, c.b, col, c.rounding);
    ours.dl.PathRect(c.a, c.b, c.rounding);
    const UiVertex& v = w.vertices[0];
    const ImVec2 centre(v.pos.x - v.local.x, v.pos.y - v.local.y);
    auto cover = [&](const ImVec2& p) {
      return ShapeCover(ImVec2(p.x - centre.x, p.y - centre.y), v.inner, v.radius);
    };
    ASSERT_EQ(theirs.dl.VtxBuffer.Size, ours.dl._Path.Size * 2);
    for (int i = 0; i < ours.dl._Path.Size; ++i) {
      EXPECT_NEAR(cover(ours.dl._Path[i]), 0.5f, 0.02f) << "outline point " << i;
      EXPECT_GT(cover(theirs.dl.VtxBuffer[2 * i].pos), 0.95f) << "inner point " << i;
      EXPECT_LT(cover(theirs.dl.VtxBuffer[2 * i + 1].pos), 0.05f) << "outer point " << i;
    }
    for (int i = 0; i < ours.dl._Path.Size; ++i) {
      const ImVec2 p = ours.dl._Path[i], q = ours.dl._Path[(i + 1) % ours.dl._Path.Size];
      const ImVec2 mid((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f);
      EXPECT_GE(cover(mid), 0.5f - 0.02f) << "chord " << i;
      EXPECT_LE(cover(mid), 0.5f + 0.31f) << "chord " << i;
    }
    ours.dl._Path.Size = 0;
  }
  // A rounded picture: the same quad, its picture's coordinates running on
  // past the edge so that they are uv0 and uv1 at the rectangle's corners.
  {
    List l;
    const ImVec2 a(40.5f, 30), b(104.5f, 94), uv0(0, 0), uv1(1, 1);
    ImageRounded(&l.dl, kPicture, a, b, uv0, uv1, IM_COL32_WHITE, 8, &l.shapes);
    const UiDrawWork w = l.Build();
    ASSERT_EQ(Kinds(w), "p");
    ASSERT_EQ(w.vertices.size(), 4u);
    EXPECT_NEAR(l.shapes[0].radius, 8, 1e-3f);
    for (const UiVertex& v : w.vertices) {
      const float u = (v.uv.x - uv0.x) / (uv1.x - uv0.x), t = (v.uv.y - uv0.y) / (uv1.y - uv0.y);
      EXPECT_NEAR(a.x + u * (b.x - a.x), v.pos.x, 1e-3f);
      EXPECT_NEAR(a.y + t * (b.y - a.y), v.pos.y, 1e-3f);
    }
  }
  // Plain triangles that are no shape are covered everywhere.
  List l;
  l.Quad(ImVec2(10, 10), ImVec2(20, 20), 'f');
  const UiDrawWork w = l.Build();
  for (const UiVertex& v : w.vertices) EXPECT_EQ(ShapeCover(v.local, v.inner, v.radius), 1.0f);
}

}  // namespace
}  // namespace yw
#endif
