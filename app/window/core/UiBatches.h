#pragma once
// Turns the interface's ImGui draw data into the GL work of one frame: one
// vertex and index array for all lists, and batches of triangles that share
// a texture and a scissor box. Mesa's software renderer pays for each
// triangle and each draw call on the thread that records them, so:
// - triangles nothing can be seen of (clear at all three corners, or wholly
//   outside their clip box) are left out;
// - runs of triangles are put in layers: a run is drawn after every earlier
//   run it may overlap that uses another texture or box, and with the
//   earlier runs of its own kind it overlaps, in their order. Runs that
//   overlap nothing drawn differently share a draw call, so the picture is
//   what drawing every triangle in ImGui's order would give, and the HUD
//   (fills and text on the font atlas) is one draw call.
#include <imgui.h>

#include <cstdint>
#include <vector>

#include "app/window/core/UiFill.h"

namespace yw {

// A vertex as the GL side reads it: ImGui's, plus the shape of the rounded
// rectangle it belongs to (or an "inside everywhere" shape: cover 1).
struct UiVertex {
  ImVec2 pos, uv;
  ImU32 col = 0;
  ImVec2 local;  // from the shape's centre
  ImVec2 inner;  // UiShape::inner
  float radius = 1;
};

// The cover the interface's program gives a pixel at `local` of a shape: 1 inside,
// 0 half a pixel past the edge and beyond, falling evenly in between.
float ShapeCover(const ImVec2& local, const ImVec2& inner, float radius);

struct UiBatch {
  uint32_t firstIndex = 0;  // into UiDrawWork::indices
  uint32_t count = 0;       // indices, three per triangle
  ImTextureID texture = nullptr;
  // Scissor box in framebuffer pixels, GL's way up (y from the bottom).
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct UiDrawWork {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear();

  // Scratch kept between frames.
  struct Run {
    UiBatch key;
    ImVec2 min, max;
    std::vector<uint32_t> indices;
    int layer = 0;
  };
  std::vector<Run> runs;
  size_t runsUsed = 0;
};

// Plain fills sample the font atlas's white texel; with a `UiPlainFills`,
// they sample `texture`'s white texel at `uv` instead (the text cache's), so
// they share that texture's draw calls.
struct UiPlainFills {
  ImTextureID atlas = nullptr;
  ImVec2 atlasUv;
  ImTextureID texture = nullptr;
  ImVec2 uv;
};

// `shapes`: the rounded rectangles RectFilled noted this frame.
// `fbWidth`/`fbHeight` the framebuffer in pixels (the data's framebuffer scale
// turns clip boxes into them).
void BuildUiBatches(const ImDrawData& data, const UiShapes& shapes, int fbWidth, int fbHeight,
                    UiDrawWork& out, const UiPlainFills* plain = nullptr);

}  // namespace yw
