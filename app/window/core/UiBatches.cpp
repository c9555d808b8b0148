/*
 * Flattens ImGui's draw lists into one vertex array, then regroups their triangles into batches by
 * texture and scissor box. BuildUiBatches first copies vertices and stamps the rounded shapes on
 * them, then walks the commands, sorting visible triangles into runs with bounding boxes. Those
 * boxes give each run a layer, and the layers, taken in order, fill the final index array.
 * ShapeCover stands apart from this path: it works out on the CPU how much of a pixel a shape
 * covers.
 */
#include "app/window/core/UiBatches.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace yw {

namespace {

bool Clear(const ImDrawVert& v) {
  return (v.col & IM_COL32_A_MASK) == 0;
}
bool White(const ImDrawVert& v, const ImVec2& uv) {
  return v.uv.x == uv.x && v.uv.y == uv.y;
}
bool SameKind(const UiBatch& a, const UiBatch& b) {
  return a.texture == b.texture && a.clipX == b.clipX && a.clipY == b.clipY && a.clipW == b.clipW &&
         a.clipH == b.clipH;
}
// Touching boxes count: a pixel on the shared edge may be either's.
bool Overlap(const UiDrawWork::Run& a, const UiDrawWork::Run& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

}  // namespace

// A shape with half size 50 x 20 and radius 8 has inner (42, 12). At local (50, 0) qx is 8 and qy
// -12, so d is 8 - 8 = 0 and the cover 0.5; at x = 49.5 it is 1, at 50.5 it is 0.
float ShapeCover(const ImVec2& local, const ImVec2& inner, float radius) {
  // The same sums as the plain program's fragment shader.
  const float qx = std::fabs(local.x) - inner.x, qy = std::fabs(local.y) - inner.y;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

void UiDrawWork::Clear() {
  vertices.clear();
  indices.clear();
  batches.clear();
  // The runs themselves stay, so their index vectors keep their capacity for the next frame; only
  // entries below runsUsed are current.
  runsUsed = 0;
}

void BuildUiBatches(const ImDrawData& data, const UiShapes& shapes, int fbWidth, int fbHeight,
                    UiDrawWork& out, const UiPlainFills* plain) {
  out.Clear();
  if (fbWidth <= 0 || fbHeight <= 0) return;
  const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
  auto newRun = [&](const UiBatch& key) -> UiDrawWork::Run& {
    // Growing may move the runs, so a reference from an earlier call must not be used after this
    // one.
    if (out.runsUsed == out.runs.size()) out.runs.emplace_back();
    UiDrawWork::Run& r = out.runs[out.runsUsed++];
    r.key = key;
    r.min = ImVec2(FLT_MAX, FLT_MAX);
    r.max = ImVec2(-FLT_MAX, -FLT_MAX);
    r.indices.clear();
    r.layer = 0;
    return r;
  };
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.resize(base + list.VtxBuffer.Size);
    for (int i = 0; i < list.VtxBuffer.Size; ++i) {
      const ImDrawVert& v = list.VtxBuffer[i];
      UiVertex& o = out.vertices[base + i];
      // The defaults (local and inner zero, radius 1) give d = -1 and so full cover, which leaves
      // vertices outside any shape unchanged.
      o = UiVertex{};
      o.pos = v.pos;
      o.uv = v.uv;
      o.col = v.col;
    }
    for (const UiShape& s : shapes) {
      if (s.list != &list || s.firstVertex < 0 || s.firstVertex + 4 > list.VtxBuffer.Size) continue;
      for (int k = 0; k < 4; ++k) {
        UiVertex& o = out.vertices[base + s.firstVertex + k];
        o.local = ImVec2(o.pos.x - s.centre.x, o.pos.y - s.centre.y);
        o.inner = s.inner;
        o.radius = s.radius;
      }
    }
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount < 3) continue;
      // The scissor box as ImGui's GL backend sets it, in framebuffer
      // pixels, cut to the framebuffer.
      const float fx0 = (cmd.ClipRect.x - off.x) * scale.x,
                  fy0 = (cmd.ClipRect.y - off.y) * scale.y;
      const float fx1 = (cmd.ClipRect.z - off.x) * scale.x,
                  fy1 = (cmd.ClipRect.w - off.y) * scale.y;
      // Written as a negation so that a NaN in the box is rejected too.
      if (!(fx1 > fx0 && fy1 > fy0)) continue;
      // Flips y: with fbHeight 600, a box from 100 to 150 down the screen gets y0 = 450 and y1 =
      // 500.
      int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fbHeight - fy1);
      int x1 = x0 + static_cast<int>(fx1 - fx0), y1 = y0 + static_cast<int>(fy1 - fy0);
      x0 = std::max(x0, 0);
      y0 = std::max(y0, 0);
      x1 = std::min(x1, fbWidth);
      y1 = std::min(y1, fbHeight);
      if (x1 <= x0 || y1 <= y0) continue;
      UiBatch key;
      key.clipX = x0;
      key.clipY = y0;
      key.clipW = x1 - x0;
      key.clipH = y1 - y0;
      // The same box in the vertices' units (y down).
      const ImVec2 c0(x0 / scale.x + off.x, (fbHeight - y1) / scale.y + off.y);
      const ImVec2 c1(x1 / scale.x + off.x, (fbHeight - y0) / scale.y + off.y);
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      UiDrawWork::Run* run = nullptr;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert &a = vtx[idx[i]], &b = vtx[idx[i + 1]], &c = vtx[idx[i + 2]];
        if (Clear(a) && Clear(b) && Clear(c)) continue;
        const ImVec2 lo(std::min({a.pos.x, b.pos.x, c.pos.x}),
                        std::min({a.pos.y, b.pos.y, c.pos.y}));
        const ImVec2 hi(std::max({a.pos.x, b.pos.x, c.pos.x}),
                        std::max({a.pos.y, b.pos.y, c.pos.y}));
        // Compares the triangle's bounding box, so one that only passes near a corner of the clip
        // box may be kept, but no visible one is dropped.
        if (hi.x <= c0.x || lo.x >= c1.x || hi.y <= c0.y || lo.y >= c1.y) continue;
        key.texture = cmd.TextureId;
        // Indices count from the command's VtxOffset within its list; adding this makes them count
        // from the start of the joint array.
        const uint32_t first = base + cmd.VtxOffset;
        // The test reads ImGui's own vertices, not the copies, so a corner already rewritten for
        // one triangle still passes for the next that shares it.
        if (plain && cmd.TextureId == plain->atlas && White(a, plain->atlasUv) &&
            White(b, plain->atlasUv) && White(c, plain->atlasUv)) {
          key.texture = plain->texture;
          for (unsigned k = 0; k < 3; ++k) out.vertices[first + idx[i + k]].uv = plain->uv;
        }
        if (!run || !SameKind(run->key, key)) run = &newRun(key);
        run->min = ImVec2(std::min(run->min.x, lo.x), std::min(run->min.y, lo.y));
        run->max = ImVec2(std::max(run->max.x, hi.x), std::max(run->max.y, hi.y));
        run->indices.insert(run->indices.end(),
                            {first + idx[i], first + idx[i + 1], first + idx[i + 2]});
      }
    }
  }
  // Layers: after every earlier overlapping run of another kind, and no
  // earlier than the earlier overlapping runs of the same kind.
  int layers = 0;
  for (size_t i = 0; i < out.runsUsed; ++i) {
    UiDrawWork::Run& r = out.runs[i];
    for (size_t j = 0; j < i; ++j) {
      const UiDrawWork::Run& e = out.runs[j];
      // Text, an image over it and text over that image get layers 0, 1 and 2; a second text run
      // touching neither stays in layer 0 and joins the first one's batch.
      if (Overlap(e, r)) r.layer = std::max(r.layer, e.layer + (SameKind(e.key, r.key) ? 0 : 1));
    }
    layers = std::max(layers, r.layer + 1);
  }
  // Each layer's kinds in the order they first show up in it; within a
  // kind, its runs in ImGui's order.
  for (int layer = 0; layer < layers; ++layer) {
    // The search for a known kind starts here, as joining a batch of an earlier layer would draw
    // the run too soon.
    const size_t firstBatch = out.batches.size();
    for (size_t i = 0; i < out.runsUsed; ++i) {
      const UiDrawWork::Run& r = out.runs[i];
      if (r.layer != layer) continue;
      bool known = false;
      for (size_t k = firstBatch; k < out.batches.size() && !known; ++k)
        known = SameKind(out.batches[k], r.key);
      if (known) continue;
      UiBatch b = r.key;
      b.firstIndex = static_cast<uint32_t>(out.indices.size());
      for (size_t j = i; j < out.runsUsed; ++j) {
        const UiDrawWork::Run& s = out.runs[j];
        if (s.layer == layer && SameKind(s.key, r.key))
          out.indices.insert(out.indices.end(), s.indices.begin(), s.indices.end());
      }
      b.count = static_cast<uint32_t>(out.indices.size()) - b.firstIndex;
      out.batches.push_back(b);
    }
  }
}

}  // namespace yw
