#include "app/window/core/UiTextCache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace yw {
namespace {

UiTextCache::Key Text(const std::string& s) {
  UiTextCache::Key k;
  k.text = s;
  k.px = 16;
  k.box[0] = 10, k.box[1] = 20, k.box[2] = 200, k.box[3] = 50;
  k.color = 0xffffffff;
  return k;
}

// Draws `key` in the cache's current frame as the interface would: placed
// (w x h) when wanted. Returns what the text is drawn from: 'c' the cache,
// 'n' newly placed there, 'd' directly.
char Draw(UiTextCache& cache, const UiTextCache::Key& key, int w = 100, int h = 20) {
  bool wanted = false;
  if (cache.Find(key, wanted)) return 'c';
  if (wanted && cache.Place(key, w, h, 10, 20, 18)) return 'n';
  return 'd';
}

TEST(UiTextCache, ATextIsCachedOnItsSecondFrameRunningAndDrawnFromThereAfter) {
  struct Case {
    const char* what;
    std::vector<std::string> frames;  // the text drawn each frame ("" none)
    std::string drawn;                // what each frame's text was drawn from
  };
  const Case cases[] = {
      {"a steady text", {"Level 1", "Level 1", "Level 1", "Level 1"}, "dncc"},
      {"a text that changes every frame is never cached", {"0:01", "0:02", "0:03", "0:04"}, "dddd"},
      {"a change starts over", {"8:01", "8:01", "8:02", "8:02", "8:02"}, "dndnc"},
      {"two frames running: a gap starts over", {"Zz", "", "Zz", "Zz"}, "d-dn"},
      {"a cached text stays cached across a gap", {"Zz", "Zz", "", "", "Zz"}, "dn--c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiTextCache cache;
    std::string drawn;
    for (const std::string& t : c.frames) {
      cache.BeginFrame();
      drawn += t.empty() ? '-' : Draw(cache, Text(t));
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST(UiTextCache, EverythingThatChangesTheTextsPixelsMakesAnotherEntry) {
  std::vector<UiTextCache::Key> keys(8, Text("SHOP"));
  keys[1].text = "SHOP!";
  keys[2].font = &keys;
  keys[3].px = 17;
  keys[4].box[0] = 10.5f;  // moved by half a pixel: other glyph edges
  keys[5].align = 1;
  keys[6].color = 0xff00ffff;
  keys[7].shadow = 0x6e000000;
  UiTextCache cache;
  for (int frame = 0; frame < 2; ++frame) {
    cache.BeginFrame();
    for (const auto& k : keys) Draw(cache, k);
  }
  EXPECT_EQ(cache.size(), keys.size());
  cache.BeginFrame();
  for (const auto& k : keys) EXPECT_EQ(Draw(cache, k), 'c');
}

TEST(UiTextCache, SlotsDoNotOverlapAndAFullTextureStartsOverOnTheNextFrame) {
  // Room for two shelves of three 100 x 40 slots.
  UiTextCache cache(320, 90);
  auto key = [](int i) { return Text("text " + std::to_string(i)); };
  cache.BeginFrame();
  for (int i = 0; i < 7; ++i) Draw(cache, key(i), 100, 40);
  cache.BeginFrame();
  std::vector<UiTextCache::Slot> slots;
  std::string drawn;
  for (int i = 0; i < 7; ++i) {
    bool wanted = false;
    ASSERT_EQ(cache.Find(key(i), wanted), nullptr);
    ASSERT_TRUE(wanted);
    const UiTextCache::Slot* s = cache.Place(key(i), 100, 40, 0, 0, 0);
    drawn += s ? 'n' : 'd';
    if (s) slots.push_back(*s);
  }
  // The seventh does not fit: the texture is emptied, but the six drawn
  // from it this frame keep their pixels until the frame ends.
  EXPECT_EQ(drawn, "nnnnnnd");
  EXPECT_EQ(cache.resets(), 1);
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& a = slots[i];
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_TRUE(a.x >= UiTextCache::kWhite || a.y >= UiTextCache::kWhite)
        << "slot " << i << " over the white block";
    EXPECT_LE(a.x + a.w, 320);
    EXPECT_LE(a.y + a.h, 90);
    for (size_t j = i + 1; j < slots.size(); ++j) {
      const auto& b = slots[j];
      EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y)
          << "slots " << i << " and " << j << " overlap";
    }
  }
  // Next frame every text is placed anew, from the top, beside the white block.
  cache.BeginFrame();
  drawn.clear();
  for (int i = 0; i < 3; ++i) drawn += Draw(cache, key(i), 100, 40);
  EXPECT_EQ(drawn, "nnn");
  bool wanted = false;
  const UiTextCache::Slot* first = cache.Find(key(0), wanted);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, UiTextCache::kWhite);
  EXPECT_EQ(first->y, 0);
  // A text larger than the texture is drawn directly.
  cache.BeginFrame();
  Draw(cache, Text("huge"), 400, 20);
  cache.BeginFrame();
  EXPECT_EQ(Draw(cache, Text("huge"), 400, 20), 'd');
}

}  // namespace
}  // namespace yw

namespace yw {
namespace {

// A glyph quad as AddText leaves it: top left, top right, bottom right, bottom left.
void Glyph(std::vector<ImDrawVert>& out, ImVec2 a, ImVec2 b, ImVec2 uv0, ImVec2 uv1, ImU32 col) {
  out.push_back({a, uv0, col});
  out.push_back({ImVec2(b.x, a.y), ImVec2(uv1.x, uv0.y), col});
  out.push_back({b, uv1, col});
  out.push_back({ImVec2(a.x, b.y), ImVec2(uv0.x, uv1.y), col});
}

TEST(UiTextCache, GlyphsAreDrawnAsGlWouldDrawThemOverNothing) {
  // A 4 x 4 atlas, white, its cover rising by 1/15 texel by texel.
  std::vector<unsigned char> rgba(4 * 4 * 4, 255);
  for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = static_cast<unsigned char>(i * 17);
  const UiAtlasPixels atlas{rgba.data(), 4, 4};
  auto cover = [](int x, int y) { return (y * 4 + x) * 17 / 255.0f; };

  // Texel for pixel: the quad's corners on pixel corners, its texture
  // coordinates on texel corners, moved by (-10, -20) into a 6 x 6 picture.
  std::vector<ImDrawVert> quads;
  Glyph(quads, ImVec2(11, 21), ImVec2(15, 25), ImVec2(0, 0), ImVec2(1, 1),
        IM_COL32(255, 128, 0, 255));
  std::vector<float> px(6 * 6 * 4, 0.0f);
  RasterGlyphs(quads.data(), static_cast<int>(quads.size()), ImVec2(-10, -20), atlas, 6, 6,
               px.data());
  auto at = [&](int x, int y, int c) { return px[(y * 6 + x) * 4 + c]; };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      const float a = inside ? cover(x - 1, y - 1) : 0;
      EXPECT_NEAR(at(x, y, 3), a, 1e-5f);
      EXPECT_NEAR(at(x, y, 0), a, 1e-5f);  // red 1, multiplied by the cover
      EXPECT_NEAR(at(x, y, 1), a * 128 / 255.0f, 1e-5f);
      EXPECT_NEAR(at(x, y, 2), 0, 1e-5f);
    }

  // A half-transparent black shadow, then the text over it: ImGui's blending
  // (colour by alpha over what is there, alpha added to what is left).
  for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = 255;
  quads.clear();
  Glyph(quads, ImVec2(11, 21), ImVec2(15, 25), ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 0, 128));
  Glyph(quads, ImVec2(11, 21), ImVec2(15, 25), ImVec2(0, 0), ImVec2(1, 1),
        IM_COL32(255, 255, 255, 64));
  std::fill(px.begin(), px.end(), 0.0f);
  RasterGlyphs(quads.data(), static_cast<int>(quads.size()), ImVec2(-10, -20), atlas, 6, 6,
               px.data());
  const float s = 128 / 255.0f, t = 64 / 255.0f;
  EXPECT_NEAR(at(2, 2, 3), t + s * (1 - t), 1e-5f);
  EXPECT_NEAR(at(2, 2, 0), t, 1e-5f);
  EXPECT_EQ(at(5, 5, 3), 0.0f);
}

}  // namespace
}  // namespace yw
