#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"

namespace yw {
namespace {

// A scrollbar's "size" is its handle's share of the track; the track's own
// rectangle is set as "trackSize", and both load from one scene file.
TEST(ScrollbarTest, HandleShareAndTrackSizeLoadUnderTheirOwnNames) {
  Log::SetEcho(false);
  const auto dir =
      std::filesystem::temp_directory_path() / ("yw_scrollbar_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/T.json") << R"({"objects": [{"name": "Bar", "components": [
      {"type": "Scrollbar", "value": 0.25, "size": 0.5, "trackSize": [20, 300],
       "vertical": true}]}]})";
  SceneFileLoader loader(dir.string());
  Engine engine;
  RegisterUiTypes(engine.registry());
  engine.SetSceneLoader(&loader);
  const bool loaded = engine.LoadScene("T");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(loaded) << (Log::History().empty() ? "" : Log::History().back());
  auto* bar = engine.FindComponent<Scrollbar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->value, 0.25f);
  EXPECT_FLOAT_EQ(bar->barSize, 0.5f);
  EXPECT_EQ(bar->size, Vec2(20, 300));
  EXPECT_TRUE(bar->vertical);
}

}  // namespace
}  // namespace yw
