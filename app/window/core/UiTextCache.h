#pragma once
// Which interface texts are drawn from a picture of themselves. Mesa's
// software renderer pays on the recording thread for every triangle, and a
// text is two per glyph (four with its shadow), so a text drawn the same way,
// at the same place, two frames running is drawn once into a cache texture
// and from then on as one quad taken from there. A text that changes or
// moves every frame is never cached; when the texture is full it starts over
// empty.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace yw {

class UiTextCache {
 public:
  // Everything that decides a text's pixels.
  struct Key {
    std::string text;
    const void* font = nullptr;
    float px = 0;
    float box[4] = {};  // min x, min y, max x, max y
    int align = 0;
    uint32_t color = 0, shadow = 0;  // shadow 0: none
    float shadowOffset = 0;
    bool operator==(const Key& o) const;
  };
  // A text's place in the cache texture, and on the screen (whole pixels).
  struct Slot {
    int x = 0, y = 0, w = 0, h = 0;
    int screenX = 0, screenY = 0;
    float height = 0;  // of the text's lines, as drawn
  };

  // The slots' top-left corner holds a white block of kWhite x kWhite
  // pixels: plain fills sample it, so they and cached texts share a texture.
  static constexpr int kWhite = 2;
  explicit UiTextCache(int width = 1024, int height = 512) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }

  void BeginFrame();
  // The slot a text is drawn from this frame, or null: draw it directly.
  // `wanted`: set when the text was drawn the same way last frame too and
  // would be cached now; call Place with its pixels' bounds then.
  const Slot* Find(const Key& key, bool& wanted);
  // A slot of `w` x `h` pixels for the text Find wanted; null when the
  // texture is full (it is emptied: every text is placed anew).
  const Slot* Place(const Key& key, int w, int h, int screenX, int screenY, float height);
  // Times the texture was emptied because it was full.
  int resets() const { return resets_; }
  size_t size() const { return entries_.size(); }

 private:
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    uint64_t lastFrame = 0;
    bool placed = false;
    Slot slot;
  };
  void Reset();

  int width_, height_;
  uint64_t frame_ = 0;
  uint64_t fullFrame_ = 0;  // emptied this frame: no more places until the next
  int resets_ = 0;
  // The shelves: rows of slots, filled left to right, top to bottom.
  int shelfX_ = kWhite, shelfY_ = 0, shelfH_ = kWhite;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace yw

namespace yw {

// The atlas's pixels, as ImGui builds them (RGBA, white with the glyphs'
// cover in alpha), for drawing texts into the cache without GL.
struct UiAtlasPixels {
  const unsigned char* rgba = nullptr;
  int width = 0, height = 0;
};

// Draws text glyphs, quads as ImDrawList::AddText leaves them (four
// vertices each: top left, top right, bottom right, bottom left), in order
// into `out` (`w` x `h` RGBA, top row first, cleared by the caller), the
// quads moved by `offset` first: what GL draws with the interface's program
// and ImGui's blending over nothing, sampling the atlas linearly with
// wrapping. The colours come out multiplied by their cover (see Unmultiply).
void RasterGlyphs(const ImDrawVert* quads, int vertexCount, const ImVec2& offset,
                  const UiAtlasPixels& atlas, int w, int h, float* out);
// RasterGlyphs' pixels (`count` of them) as 8-bit RGBA with their colours no
// longer multiplied by their cover, for drawing with ImGui's blending: the
// same sums as drawing the glyphs, within half a level.
void Unmultiply(const float* in, size_t count, unsigned char* out);

}  // namespace yw
