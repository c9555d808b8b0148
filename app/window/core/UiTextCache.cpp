/*
 * Decides which texts get a place in the cache texture and computes their pixels on the CPU. In a
 * frame BeginFrame comes first, then Find for each text, then Place for one that Find reports as
 * wanted. Slots are packed on shelves and are not freed singly; only Reset gives space back, all
 * at once. RasterGlyphs then blends the glyph quads into floats, and Unmultiply turns those into
 * bytes for upload.
 */
#include "app/window/core/UiTextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

namespace yw {

namespace {

// Texts not drawn for this many frames are forgotten.
constexpr uint64_t kForgetAfter = 600;

}  // namespace

bool UiTextCache::Key::operator==(const Key& o) const {
  // The box is compared bit by bit, so a text moved by a fraction of a pixel is a different entry.
  return text == o.text && font == o.font && px == o.px &&
         std::memcmp(box, o.box, sizeof box) == 0 && align == o.align && color == o.color &&
         shadow == o.shadow && shadowOffset == o.shadowOffset;
}

size_t UiTextCache::KeyHash::operator()(const Key& k) const {
  // shadowOffset is left out: keys differing only there share a hash, and operator== tells them
  // apart.
  size_t h = std::hash<std::string>()(k.text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<const void*>()(k.font));
  for (float f : k.box) mix(std::hash<float>()(f));
  mix(std::hash<float>()(k.px));
  mix(static_cast<size_t>(k.color) << 32 | k.shadow);
  mix(static_cast<size_t>(k.align));
  return h;
}

void UiTextCache::BeginFrame() {
  ++frame_;
  // The sweep runs on every 600th frame, so an unused entry can last almost 1200. Erasing it does
  // not free its part of the shelf.
  if (frame_ % kForgetAfter) return;
  for (auto it = entries_.begin(); it != entries_.end();)
    it = frame_ - it->second.lastFrame > kForgetAfter ? entries_.erase(it) : std::next(it);
}

const UiTextCache::Slot* UiTextCache::Find(const Key& key, bool& wanted) {
  wanted = false;
  auto [it, fresh] = entries_.try_emplace(key);
  Entry& e = it->second;
  // A text first drawn in frame 10 is wanted in frame 11, as 10 + 1 >= 11. The test for fresh
  // matters in frame 1, where a new entry's lastFrame of 0 would pass too.
  const bool lastFrame = !fresh && e.lastFrame + 1 >= frame_;
  e.lastFrame = frame_;
  if (e.placed) return &e.slot;
  wanted = lastFrame;
  return nullptr;
}

const UiTextCache::Slot* UiTextCache::Place(const Key& key, int w, int h, int screenX, int screenY,
                                            float height) {
  auto it = entries_.find(key);
  if (it == entries_.end() || w <= 0 || h <= 0 || w > width_ || h > height_) return nullptr;
  // What was placed before the texture filled up this frame is still drawn
  // from it this frame: nothing may go over it until the next.
  if (fullFrame_ == frame_) return nullptr;
  if (shelfX_ + w > width_) {  // the next shelf
    shelfY_ += shelfH_;
    shelfX_ = shelfH_ = 0;
  }
  if (shelfY_ + h > height_) {
    // The text that did not fit gets no slot this frame; if drawn again in the next, Find will
    // want it again.
    Reset();
    return nullptr;
  }
  Entry& e = it->second;
  e.placed = true;
  e.slot = Slot{shelfX_, shelfY_, w, h, screenX, screenY, height};
  shelfX_ += w;
  // The shelf may still grow taller, since nothing has been placed below it yet.
  shelfH_ = std::max(shelfH_, h);
  return &e.slot;
}

void UiTextCache::Reset() {
  ++resets_;
  fullFrame_ = frame_;
  // Entries keep their lastFrame, so texts still on screen are wanted again in the next frame
  // without a second wait.
  for (auto& [key, e] : entries_) e.placed = false;
  // Starting the first shelf past the white block, and at least as high, keeps slots off it.
  shelfX_ = shelfH_ = kWhite;
  shelfY_ = 0;
}

}  // namespace yw

namespace yw {

namespace {

// The atlas's alpha at texel (x, y), wrapping as GL_REPEAT does.
float AtlasAlpha(const UiAtlasPixels& a, int x, int y) {
  // The remainder of a negative number is negative in C++, so the width is added: with width 512,
  // x = -1 becomes 511.
  x = ((x % a.width) + a.width) % a.width;
  y = ((y % a.height) + a.height) % a.height;
  return a.rgba[(static_cast<size_t>(y) * a.width + x) * 4 + 3] / 255.0f;
}

// GL_LINEAR at texture coordinates (u, v).
float Sample(const UiAtlasPixels& a, float u, float v) {
  // Texel centres lie at halves, so u = 0.5 / width must land exactly on texel 0.
  const float x = u * a.width - 0.5f, y = v * a.height - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  const float top = AtlasAlpha(a, x0, y0) * (1 - tx) + AtlasAlpha(a, x0 + 1, y0) * tx;
  const float bottom = AtlasAlpha(a, x0, y0 + 1) * (1 - tx) + AtlasAlpha(a, x0 + 1, y0 + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

}  // namespace

void RasterGlyphs(const ImDrawVert* quads, int vertexCount, const ImVec2& offset,
                  const UiAtlasPixels& atlas, int w, int h, float* out) {
  if (!atlas.rgba || atlas.width <= 0 || atlas.height <= 0) return;
  for (int q = 0; q + 3 < vertexCount; q += 4) {
    // Two opposite corners describe the whole quad, which must be upright, and the first vertex's
    // colour serves for all of it.
    const ImDrawVert &tl = quads[q], &br = quads[q + 2];
    const float x0 = tl.pos.x + offset.x, x1 = br.pos.x + offset.x;
    const float y0 = tl.pos.y + offset.y, y1 = br.pos.y + offset.y;
    if (!(x1 > x0 && y1 > y0)) continue;
    // The pixels whose centres lie inside; a centre on an edge is in on the
    // left and the bottom (GL's window is the screen upside down).
    const int i0 = std::max(static_cast<int>(std::ceil(x0 - 0.5f)), 0);
    const int i1 = std::min(static_cast<int>(std::ceil(x1 - 0.5f)), w);
    const int j0 = std::max(static_cast<int>(std::floor(y0 - 0.5f)) + 1, 0);
    const int j1 = std::min(static_cast<int>(std::floor(y1 - 0.5f)) + 1, h);
    const ImVec4 col = ImGui::ColorConvertU32ToFloat4(tl.col);
    for (int j = j0; j < j1; ++j) {
      const float v = tl.uv.y + (j + 0.5f - y0) / (y1 - y0) * (br.uv.y - tl.uv.y);
      for (int i = i0; i < i1; ++i) {
        const float u = tl.uv.x + (i + 0.5f - x0) / (x1 - x0) * (br.uv.x - tl.uv.x);
        const float a = col.w * Sample(atlas, u, v);
        float* d = out + (static_cast<size_t>(j) * w + i) * 4;
        // Two layers of cover 0.5 add up to 0.5 + 0.5 * 0.5 = 0.75. Colours are weighted the same
        // way, so a shadow and the glyph over it mix in drawing order.
        d[0] = col.x * a + d[0] * (1 - a);
        d[1] = col.y * a + d[1] * (1 - a);
        d[2] = col.z * a + d[2] * (1 - a);
        d[3] = a + d[3] * (1 - a);
      }
    }
  }
}

void Unmultiply(const float* in, size_t count, unsigned char* out) {
  auto byte = [](float v) {
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
    const float a = in[3];
    // A colour of 0.25 at cover 0.5 becomes 0.5, stored as 128. Pixels without cover get black
    // instead of a division by zero.
    for (int c = 0; c < 3; ++c) out[c] = a > 0 ? byte(in[c] / a) : 0;
    out[3] = byte(a);
  }
}

}  // namespace yw
