/*
 * Checks how Application derives screen orientation and asset paths, and how LoadTextResource
 * reads texts through those paths. The orientation and path tests need only a bare Application.
 * The text tests share a fixture that points an Application at a temporary folder, write raw bytes
 * there, then load them back by path without extension. Failures are judged by the empty result,
 * the found flag and the log history together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/TextResources.h"

namespace yw {
namespace {

TEST(Application, OrientationFollowsTheWindowsShapeUnlessFixed) {
  Application app;
  EXPECT_EQ(app.orientation(), ScreenOrientation::Landscape);  // 1280x720
  app.SetScreenSize(720, 1280);
  EXPECT_EQ(app.orientation(), ScreenOrientation::Portrait);
  app.SetScreenSize(800, 800);
  EXPECT_EQ(app.orientation(), ScreenOrientation::Landscape);  // square counts as wide
  app.SetScreenSize(0, 500);                                   // a minimised window: kept
  EXPECT_EQ(app.screenWidth(), 800);
  app.SetOrientationOverride(ScreenOrientation::Portrait);
  app.SetScreenSize(1920, 1080);
  // The override wins over the 1920x1080 shape; clearing it below returns to that shape without
  // another resize.
  EXPECT_EQ(app.orientation(), ScreenOrientation::Portrait);
  app.SetOrientationOverride(std::nullopt);
  EXPECT_EQ(app.orientation(), ScreenOrientation::Landscape);

  ScreenOrientation o;
  EXPECT_TRUE(ParseOrientation("portrait", o));
  EXPECT_EQ(o, ScreenOrientation::Portrait);
  EXPECT_FALSE(ParseOrientation("Portrait", o));
  EXPECT_FALSE(ParseOrientation("", o));
}

TEST(Application, StreamingAssetsAreFileUrlsOffAndroid) {
  Application app;
  app.SetStreamingAssetsPath("/opt/yardwork/assets/");
  EXPECT_EQ(app.streamingAssetsPath(), "/opt/yardwork/assets");
  EXPECT_EQ(app.StreamingAssetUrl("MainBG.png"), "file:///opt/yardwork/assets/MainBG.png");
  EXPECT_EQ(app.textResourcesPath(), "/opt/yardwork/assets/texts");
}

class TextResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    root = std::filesystem::temp_directory_path() /
           ("yw_texts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "texts" / "隐私");
    app.SetStreamingAssetsPath(root.string());
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Binary mode keeps the bytes exactly as given, line ends included. The subfolder must already
  // exist, since ofstream creates none.
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root / "texts" / rel, std::ios::binary) << bytes;
  }
  std::filesystem::path root;
  Application app;
};

TEST_F(TextResourcesTest, ReadsUtf8ByPathWithoutExtensionOrByteOrderMark) {
  Write("隐私/清单.txt", "\xEF\xBB\xBF第一行\nline two\n");
  bool found = false;
  EXPECT_EQ(LoadTextResource(app, "隐私/清单", found), "第一行\nline two\n");
  EXPECT_TRUE(found);
  // An empty file and a missing one both return "", so only the found flag tells them apart.
  Write("empty.txt", "");
  EXPECT_EQ(LoadTextResource(app, "empty", found), "");
  EXPECT_TRUE(found);
}

TEST_F(TextResourcesTest, MissingRefusedOrBrokenTextsGiveEmptyAndALogLine) {
  // 0xC3 opens a two-byte sequence, but 0x28 is outside the continuation range 0x80 to 0xBF.
  Write("bad.txt", "ok \xC3\x28 no");      // a broken two-byte sequence
  // The three bytes decode to U+D800, which UTF-8 forbids although their pattern is well formed.
  Write("surrogate.txt", "\xED\xA0\x80");  // an encoded surrogate
  // A directory bearing the full file name must count as not found.
  std::filesystem::create_directories(root / "texts" / "folder.txt");
  // "../texts/bad" leads back to the existing bad.txt, so the expected message shows the path is
  // refused before its content is judged.
  struct Case {
    const char* path;
    const char* logged;
  } cases[] = {
      {"隐私/没有", "not found"},          {"bad", "not UTF-8"},
      {"surrogate", "not UTF-8"},          {"../texts/bad", "must stay inside"},
      {"/etc/passwd", "must stay inside"}, {"folder", "not found"},
  };
  for (const auto& c : cases) {
    Log::ClearHistory();
    // Starts true so that the call itself has to clear it.
    bool found = true;
    EXPECT_EQ(LoadTextResource(app, c.path, found), "") << c.path;
    EXPECT_FALSE(found) << c.path;
    ASSERT_EQ(Log::History().size(), 1u) << c.path;
    EXPECT_NE(Log::History().front().find(c.logged), std::string::npos) << Log::History().front();
    EXPECT_NE(Log::History().front().find(c.path), std::string::npos) << Log::History().front();
  }
}

}  // namespace
}  // namespace yw
