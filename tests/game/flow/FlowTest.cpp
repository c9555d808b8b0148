// The scene-flow components in small scenes of their own: delayed loads,
// loading bars and game time, the picture loader and its cache, the
// game-over object and the tinted loading picture.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "admodule/AdEmpty.h"
#include "app/session/GameSession.h"
#include "game/flow/LoadImage.h"
#include "game/flow/TimedLoader.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace yw {
namespace {

namespace fs = std::filesystem;

// Each test writes its scenes as JSON into a directory of its own, starts a GameSession on that
// directory, and steps it in frames of 1/60 s. It then reads the active scene, the components and
// the log history to see what the flow components did. A scene file has to exist before something
// loads it by name, so tests call Scene ahead of Start. Component pointers belong to the loaded
// scene and are looked up again after every load.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::SetEnabled(true);
    Log::ClearHistory();
    // The picture cache is reached through statics, so it outlives a session. Without this reset a
    // picture cached by one test would be served in the next.
    LoadImage::ResetCacheForTest();
    // Process id plus test name keeps test processes running side by side from writing into each
    // other's scenes and store.
    dir = fs::temp_directory_path() /
          ("yw_flow_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "sounds");
    Scene("Target", R"([{"name": "Here"}])");
  }
  void TearDown() override {
    // The session goes before the directory, since its store s.db lies in there. It is null here
    // when a test has already reset it.
    if (session) session->Shutdown();
    session.reset();
    Log::SetEnabled(true);
    fs::remove_all(dir);
  }
  void Scene(const std::string& name, const std::string& objects) {
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the caller goes on. A second call with the same name replaces the file.
    std::ofstream(dir / "scenes" / (name + ".json")) << "{\"objects\": " << objects << "}";
  }
  void Start(const std::string& scene, const std::string& store = "VIVO") {
    SessionOptions o;
    o.host.platformName = store;
    o.assetsDir = dir.string();
    o.storePath = (dir / "s.db").string();
    o.newStore = true;
    o.scene = scene;
    o.lockstep = true;
    // The new session is built before the assignment destroys the old one, so a test that starts
    // twice must call Shutdown first. Both use the same store path.
    session = std::make_unique<GameSession>(o);
    std::string err;
    // A failed ASSERT returns from this helper only; the calling test would carry on.
    ASSERT_TRUE(session->Start(err)) << err;
  }
  void Run(float seconds) {
    // Rounding matters because a product such as 1.95f * 60 may land just below 117, and a plain
    // cast would then lose a frame.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) session->Frame(1.0f / 60);
  }
  std::string Active() { return session->engine().activeScene(); }
  void WritePicture(const std::string& name) {
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    // Two by two pixels of 4 bytes each fill the 16 bytes, so one row is 8 bytes, the last
    // argument.
    ASSERT_TRUE(stbi_write_png((dir / (name + ".png")).c_str(), 2, 2, 4, px, 8));
  }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int LogCount(const std::string& text) {
    int n = 0;
    for (const auto& l : Log::History())
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  fs::path dir;
  std::unique_ptr<GameSession> session;
};

TEST_F(FlowTest, DelaySceneLoaderLoadsInItsFirstFrameAtDelayZeroAndAfterTwoSecondsAtTwo) {
  Scene("Zero", R"([{"name": "L", "components": [
      {"type": "DelaySceneLoader", "sceneName": "Target", "delay": 0}]}])");
  Scene("Two", R"([{"name": "L", "components": [
      {"type": "DelaySceneLoader", "sceneName": "Target", "delay": 2}]}])");
  Start("Zero");
  session->Frame(1.0f / 60);
  EXPECT_EQ(Active(), "Target");
  session->Shutdown();
  Start("Two");
  // 117 frames make 1.95 s, just short of the delay; the 6 frames after them bring it to 2.05 s.
  Run(1.95f);
  EXPECT_EQ(Active(), "Two");
  Run(0.1f);
  EXPECT_EQ(Active(), "Target");
}

TEST_F(FlowTest, ALoadAtOnceOvertakesAWaitingOneWhichEndsWithItsScene) {
  Scene("Wait", R"([{"name": "L", "components": [
      {"type": "DelaySceneLoader", "sceneName": "Target", "delay": 5}]}])");
  Start("Wait");
  auto& reg = session->engine().registry();
  SceneObject* l = session->engine().Find("L");
  ASSERT_TRUE(l);
  // This adds a wait of 1 s to the scene's own wait of 5 s, so two loads are pending when Load is
  // called.
  EXPECT_EQ(reg.Call(l, "DelaySceneLoader", "LoadDelay", 1.0), "");
  Run(0.5f);
  EXPECT_EQ(reg.Call(l, "DelaySceneLoader", "Load"), "");
  session->Frame(1.0f / 60);
  EXPECT_EQ(Active(), "Target");
  // The pending waits went with their scene: nothing loads again later.
  session->engine().LoadScene("Wait");
  Run(0.1f);
  ASSERT_EQ(Active(), "Wait");
  // Since LoadDelay about 0.5 + 0.02 + 0.1 + 0.5 = 1.12 s have now passed, so a surviving 1 s wait
  // would have fired. The reloaded scene's own wait of 5 s is still far off.
  Run(0.5f);
  EXPECT_EQ(Active(), "Wait");
}

TEST_F(FlowTest, ATimedLoaderEnteredWithGameTimeStoppedWaitsUntilMySetsItBack) {
  Scene("Bar", R"([{"name": "Bar", "components": [{"type": "FillImage"}]},
      {"name": "L", "components": [{"type": "LoadManager", "_loadingImage": "Bar"}]}])");
  // The loaders below name no target, and this is the scene they end in, so it must exist.
  Scene("Level_Menu", R"([{"name": "Levels"}])");
  Scene("BarMy", R"([{"name": "Bar", "components": [{"type": "FillImage"}]},
      {"name": "M", "components": [{"type": "My"}]},
      {"name": "L", "components": [{"type": "LoadManager", "_loadingImage": "Bar"}]}])");
  Start("Bar");
  session->engine().SetTimeScale(0);
  // Far longer than the 1.4 s in which the second half of the test gets through a whole load, so a
  // bar that ignored the stopped time would have left the scene.
  Run(3);
  auto* loader = session->engine().FindComponent<TimedLoader>();
  ASSERT_TRUE(loader);
  EXPECT_LE(loader->progress(), 0.1f);  // the first step only
  EXPECT_EQ(Active(), "Bar");
  session->engine().LoadScene("BarMy");  // game time still stopped
  Run(0.9f);
  // The earlier pointer belonged to the scene just replaced, so the loader is looked up afresh.
  loader = session->engine().FindComponent<TimedLoader>();
  ASSERT_TRUE(loader);
  EXPECT_GT(loader->progress(), 0.5f);
  auto* bar = session->engine().Find("Bar")->GetComponent<FillImage>();
  EXPECT_FLOAT_EQ(bar->fillAmount, loader->progress());
  Run(0.5f);
  EXPECT_EQ(Active(), "Level_Menu");
}

TEST_F(FlowTest, AFailedPictureLeavesItsImageBlackAndTheNextLoaderReadsTheFileAgain) {
  Scene("Pic", R"([{"name": "Bg", "components": [
      {"type": "Image", "color": [0.2, 0.4, 0.6, 1]}, {"type": "LoadImage", "imageType": 0}]}])");
  Start("Pic");
  auto* img = session->engine().Find("Bg")->GetComponent<Image>();
  EXPECT_EQ(img->color, (Color{0, 0, 0, 1}));  // black while reading
  Run(0.2f);
  EXPECT_EQ(img->color, (Color{0, 0, 0, 1}));
  EXPECT_FALSE(img->runtimeSprite);
  EXPECT_EQ(LogCount("MainBG.png: No such file"), 1);
  // A failed read leaves no entry behind, which is what makes the next loader try the file again.
  EXPECT_EQ(LoadImage::textureCache().count("MainBG"), 0u);
  // The file shows up; the next scene's loader reads it and shows it in white.
  WritePicture("MainBG");
  session->engine().LoadScene("Pic");
  Run(0.2f);
  img = session->engine().Find("Bg")->GetComponent<Image>();
  ASSERT_TRUE(img->runtimeSprite);
  EXPECT_EQ(img->runtimeSprite.texture->width, 2);
  EXPECT_EQ(img->runtimeSprite.rectSize, Vec2(2, 2));
  EXPECT_EQ(img->color, (Color{1, 1, 1, 1}));
  // One read that failed and one that succeeded.
  EXPECT_EQ(LoadImage::readsStarted(), 2);
  // A third one is served from the cache at once, with its log line, without a read.
  fs::remove(dir / "MainBG.png");
  session->engine().LoadScene("Pic");
  // A single frame is enough here, while the reads above were given 12.
  session->Frame(1.0f / 60);
  img = session->engine().Find("Bg")->GetComponent<Image>();
  ASSERT_TRUE(img->runtimeSprite);
  EXPECT_EQ(LoadImage::readsStarted(), 2);
  EXPECT_EQ(LogCount("MainBG图片已经存在, 从缓存中取"), 1);
}

TEST_F(FlowTest, PictureTargetsAreTakenInOrderAndAnObjectWithoutOneLogs) {
  WritePicture("Loading1");
  Scene("Both", R"([{"name": "Two", "components": [
      {"type": "SpriteRenderer"}, {"type": "Image"}, {"type": "LoadImage", "imageType": 1}]},
      {"name": "Raw", "components": [{"type": "RawImage"}, {"type": "LoadImage", "imageType": 1}]},
      {"name": "None", "components": [{"type": "LoadImage", "imageType": 1}]}])");
  Start("Both");
  Run(0.2f);
  SceneObject* two = session->engine().Find("Two");
  EXPECT_TRUE(two->GetComponent<Image>()->runtimeSprite);
  // The SpriteRenderer comes first in the scene file, yet the Image gets the picture: the order is
  // the loader's own, not that of the components.
  EXPECT_FALSE(two->GetComponent<SpriteRenderer>()->sprite);
  EXPECT_TRUE(session->engine().Find("Raw")->GetComponent<RawImage>()->texture);
  EXPECT_EQ(LogCount("加载插图脚本未正确挂载到游戏对象上"), 1);
}

TEST_F(FlowTest, TheGameOverObjectLogsEachTimeItIsShown) {
  Scene("Over", R"([{"name": "Over", "shown": false, "components": [{"type": "GameOver"}]}])");
  Start("Over");
  SceneObject* over = session->engine().FindByPath("Over");
  for (int i = 0; i < 2; ++i) {
    // The object starts hidden and is hidden again after each frame, so both rounds are real
    // changes from hidden to shown. A component that logged only on its first showing would give 1
    // instead of 2.
    over->SetShown(true);
    session->Frame(1.0f / 60);
    over->SetShown(false);
  }
  EXPECT_EQ(LogCount("游戏结束"), 2);
  EXPECT_EQ(LogCount("no ad facade"), 2);
}

TEST_F(FlowTest, TheLoadingPictureIsHiddenOnTheMiStoreAndShownOnTheOthers) {
  Scene("Tint", R"([{"name": "Ad", "components": [{"type": "AdEmpty"}]},
      {"name": "Pic", "components": [{"type": "Image", "color": [0.5, 0.5, 0.5, 1]},
          {"type": "HideLoadingImage", "showColor": [1, 1, 1, 0.9]}]}])");
  // The facade learns the store from the host when it is created.
  for (auto [platform, expected] :
       {std::pair{"MI", Color{0, 0, 0, 1}}, std::pair{"VIVO", Color{1, 1, 1, 0.9f}},
        std::pair{"OPPO", Color{1, 1, 1, 0.9f}}}) {
    Start("Tint", platform);
    session->Frame(1.0f / 60);
    // Hidden means painted opaque black, not taken out of the scene. The grey of the scene file
    // matches neither expected colour, so a picture left untouched fails for every store.
    EXPECT_EQ(session->engine().Find("Pic")->GetComponent<Image>()->color, expected) << platform;
    session->Shutdown();
    // Dropping the session here lets the next round open the same store path with nothing left of
    // this one.
    session.reset();
  }
}

}  // namespace
}  // namespace yw
