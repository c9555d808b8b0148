/*
 * Checks that a URL request finishes only while the engine runs frames, delivers either the exact
 * bytes or an error text, and can pass its bytes to a PNG decoder. The fixture gives each test its
 * own temporary folder and builds file URLs into it. A test writes a file there, sends a request
 * through the fixture's engine, runs frames until it is done and then reads the result, bytes,
 * error or decoded object.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/UrlRequest.h"
#include "platform/render/Texture.h"

namespace yw {
namespace {

class UrlRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests run at the same time in separate
    // processes do not remove each other's files.
    dir =
        std::filesystem::temp_directory_path() /
        ("yw_url_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Url(const std::string& name) const { return "file://" + (dir / name).string(); }
  // Runs frames until the request is done; returns how many it took.
  int RunUntilDone(const UrlRequest& r, int limit = 2000) {
    int frames = 0;
    // The limit turns a request that never finishes into a failed check in the caller instead of a
    // hang. The sleep gives the worker real time, which the 0.01 passed to RunFrame does not.
    while (!r.isDone() && frames < limit) {
      engine.RunFrame(0.01f);
      ++frames;
      if (!r.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }
  void WritePng(const std::string& name, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
    // Red counts the pixels row by row and wraps after 255, so a decoded byte tells which pixel it
    // came from.
    for (int i = 0; i < w * h; ++i) {
      px[i * 4] = static_cast<unsigned char>(i % 256);
      px[i * 4 + 1] = 40;
      px[i * 4 + 2] = 200;
      px[i * 4 + 3] = 255;
    }
    // The last argument is the row length in bytes: rows are packed, four bytes a pixel.
    ASSERT_TRUE(stbi_write_png((dir / name).c_str(), w, h, 4, px.data(), w * 4));
  }
  std::filesystem::path dir;
  Engine engine;
};

TEST_F(UrlRequestTest, AFileArrivesWithItsBytesOnALaterFrameNeverTheOneThatSentIt) {
  std::ofstream(dir / "a.txt", std::ios::binary) << "hello\nbytes";
  engine.RunFrame(0.01f);
  auto r = UrlRequest::Get(engine, Url("a.txt"));
  // Even once the worker is surely done, the sending frame sees it in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(r->isDone());
  EXPECT_EQ(r->result(), UrlRequest::Result::InProgress);
  EXPECT_GE(RunUntilDone(*r), 1);
  ASSERT_TRUE(r->succeeded()) << r->error();
  EXPECT_EQ(r->bytes(), "hello\nbytes");
  EXPECT_EQ(r->error(), "");
}

TEST_F(UrlRequestTest, FailuresCompleteWithAnErrorTextAndNothingElse) {
  std::filesystem::create_directories(dir / "folder.png");
  // These bytes start with the eight-byte PNG signature, so the file gets past "not a PNG" and
  // fails in decoding; text.png lacks the signature.
  std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  std::ofstream(dir / "text.png", std::ios::binary) << "just text";
  struct Case {
    std::string url;
    UrlRequest::Result result;
    const char* says;
    bool texture;
  } cases[] = {
      {Url("missing.png"), UrlRequest::Result::ConnectionError, "No such file", false},
      {Url("folder.png"), UrlRequest::Result::ConnectionError, "not a file", false},
      {"https://example.com/a.png", UrlRequest::Result::ConnectionError, "no network", false},
      {"ftp://host/a.png", UrlRequest::Result::ProtocolError, "Unsupported URL", false},
      {"jar:file:///a.apk!/a.png", UrlRequest::Result::ProtocolError, "Unsupported URL", false},
      {Url("broken.png"), UrlRequest::Result::DataProcessingError, "cannot decode PNG", true},
      {Url("text.png"), UrlRequest::Result::DataProcessingError, "not a PNG", true},
  };
  for (const auto& c : cases) {
    // Only the rows whose file reads well need a decoder, as they must fail in decoding.
    auto r = UrlRequest::Get(engine, c.url, c.texture ? TextureDecoder() : nullptr);
    RunUntilDone(*r);
    ASSERT_TRUE(r->isDone()) << c.url;
    EXPECT_EQ(r->result(), c.result) << c.url;
    EXPECT_NE(r->error().find(c.says), std::string::npos) << c.url << ": " << r->error();
    EXPECT_EQ(r->bytes(), "") << c.url;
    EXPECT_EQ(r->decoded(), nullptr) << c.url;
  }
}

TEST_F(UrlRequestTest, APngDecodesIntoATextureAndASpriteOfTheWholePicture) {
  WritePng("pic.png", 32, 16);
  auto r = UrlRequest::Get(engine, Url("pic.png"), TextureDecoder());
  RunUntilDone(*r);
  ASSERT_TRUE(r->succeeded()) << r->error();
  auto tex = r->decodedAs<Texture>();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width, 32);
  EXPECT_EQ(tex->height, 16);
  ASSERT_EQ(tex->rgba.size(), 32u * 16 * 4);
  // Four bytes a pixel put pixel 5 at byte 20, and WritePng gave it red 5.
  EXPECT_EQ(tex->rgba[4 * 5], 5);  // the sixth pixel's red
  EXPECT_EQ(tex->rgba[2], 200);
  const Sprite s = Sprite::Whole(tex);
  EXPECT_EQ(s.rectMin, Vec2(0, 0));
  EXPECT_EQ(s.rectSize, Vec2(32, 16));
  EXPECT_EQ(s.pivot, Vec2(0.5f, 0.5f));
  // Every texture has its own id, so the window can tell uploads apart.
  EXPECT_NE(Texture::Solid(2, 2, Color{0, 0, 0, 1})->id, tex->id);
}

}  // namespace
}  // namespace yw
