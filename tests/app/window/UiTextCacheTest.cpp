#include "app/window/core/UiTextCache.h"

#include <gtest/gtest.h>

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
    EXPECT_LE(a.x + a.w, 320);
    EXPECT_LE(a.y + a.h, 90);
    for (size_t j = i + 1; j < slots.size(); ++j) {
      const auto& b = slots[j];
      EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y)
          << "slots " << i << " and " << j << " overlap";
    }
  }
  // Next frame every text is placed anew, from the top.
  cache.BeginFrame();
  drawn.clear();
  for (int i = 0; i < 3; ++i) drawn += Draw(cache, key(i), 100, 40);
  EXPECT_EQ(drawn, "nnn");
  bool wanted = false;
  const UiTextCache::Slot* first = cache.Find(key(0), wanted);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 0);
  EXPECT_EQ(first->y, 0);
  // A text larger than the texture is drawn directly.
  cache.BeginFrame();
  Draw(cache, Text("huge"), 400, 20);
  cache.BeginFrame();
  EXPECT_EQ(Draw(cache, Text("huge"), 400, 20), 'd');
}

}  // namespace
}  // namespace yw
