// Reads back the window smoke test's picture (YW_SCREENSHOT names it) and
// checks that it shows a game: sky above, ground below and the interface.
#if YW_HAVE_WINDOW_CORE
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

namespace yw {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
  const unsigned char* at(int x, int y) const {
    return px.get() + (static_cast<size_t>(y) * w + x) * 3;
  }
};

bool SkyLike(const unsigned char* p) {
  return p[2] > p[0] + 20 && p[2] >= p[1];
}
float Luma(const unsigned char* p) {
  return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255;
}

// Share of the pixels in a box for which `pred` holds.
template <class F>
float Share(const Picture& pic, int x0, int y0, int x1, int y1, F pred) {
  int n = 0, hits = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2, ++n) hits += pred(pic.at(x, y)) ? 1 : 0;
  return n ? static_cast<float>(hits) / n : 0;
}

TEST(WindowScreenshot, ShowsSkyGroundAndTheInterface) {
  const char* path = std::getenv("YW_SCREENSHOT");
  if (!path) GTEST_SKIP() << "YW_SCREENSHOT is not set (run through ctest -R window)";
  Picture pic;
  int n = 0;
  pic.px.reset(stbi_load(path, &pic.w, &pic.h, &n, 3));
  ASSERT_TRUE(pic.px) << path << ": " << stbi_failure_reason();
  EXPECT_EQ(pic.w, 1280);
  EXPECT_EQ(pic.h, 720);

  std::set<uint32_t> colours;
  for (int y = 0; y < pic.h; y += 4)
    for (int x = 0; x < pic.w; x += 4) {
      const unsigned char* p = pic.at(x, y);
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  EXPECT_GT(colours.size(), 200u) << "the picture is (nearly) one colour";

  const float sky = Share(pic, 0, 0, pic.w, pic.h * 45 / 100, SkyLike);
  const float ground = Share(pic, 0, pic.h * 65 / 100, pic.w, pic.h,
                             [](const unsigned char* p) { return !SkyLike(p); });
  EXPECT_GT(sky, 0.15f) << "no sky in the upper part";
  EXPECT_GT(ground, 0.5f) << "no ground in the lower part";

  // The HUD's top-left corner: panels and text make sharp steps in brightness
  // along a row, which a smooth sky never has.
  int edges = 0;
  for (int y = 0; y < pic.h * 15 / 100; y += 2)
    for (int x = 0; x + 1 < pic.w / 3; ++x)
      edges += std::fabs(Luma(pic.at(x, y)) - Luma(pic.at(x + 1, y))) > 0.35f ? 1 : 0;
  EXPECT_GE(edges, 40) << "no interface in the top-left corner";
}

}  // namespace
}  // namespace yw
#endif
